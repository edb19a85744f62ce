/*
 * Builds the property tables of the Kompas driver model and implements its rules: block arithmetic
 * for devices, a unique name and a free block for each new device, lookups over the device
 * collection, and the driver defaults. Block use flows from group counts through
 * GetRequiredBlockCount into ReachedBlockCount, and TKompasDevices::Add uses that to find taken
 * blocks. Each staticClassInfo builds its table once, on first call, as a function-local static
 * chained to the base class's table. ListenMode and ListenOnIec104 are getter and setter views
 * over Mode and the Options word.
 */
#include "model/kompas.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <algorithm>

namespace {
// Names are listed in enum order, so the name at index i stands for the enumerator with value i;
// reordering either side changes the mapping.
const TEnumInfo kModeNames{{"KompasModePoll", "KompasModeListen", "KompasModeSimulate"}};
const TEnumInfo kFlagNames{{"KompasFlagNoTsArray", "KompasFlagPunu", "KompasFlagKpPuNu"}};

// Device names are "D" and a number; the search gives up at this number and
// leaves the constructor's name.
constexpr int kMaxDeviceNumber = 65500;
// Blocks a new device may take; 0 is where the constructor puts it.
constexpr int kLastBlock = 8;

// Ceiling division: 17 groups at 16 per block gives (17 + 15) / 16 = 2, 16 gives 1 and 0 gives 0;
// groupsPerBlock must be positive.
int groupsToBlocks(int groups, int groupsPerBlock)
{
    return (groups + groupsPerBlock - 1) / groupsPerBlock;
}
} // namespace

const TClassInfo& TKompasControl::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TKompasControl>(QStringLiteral("TKompasControl"),
                                                                     TCollectionItem::staticClassInfo())
                                       .integer("Address", &TKompasControl::m_address)
                                       .integer("Bit", &TKompasControl::m_bit)
                                       .integer("TU", &TKompasControl::m_tu)
                                       .itemFactory()
                                       .build();
    return info;
}

const TClassInfo& TKompasControls::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasControls>(QStringLiteral("TKompasControls"), TCollection::staticClassInfo())
            .build();
    return info;
}

const TClassInfo& TKompasKPNUInfoItem::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasKPNUInfoItem>(QStringLiteral("TKompasKPNUInfoItem"),
                                               TCollectionItem::staticClassInfo())
            .integer("TUChannel", &TKompasKPNUInfoItem::m_tuChannel)
            .integer("ChannelCount", &TKompasKPNUInfoItem::m_channelCount)
            .integer("Host1", &TKompasKPNUInfoItem::m_host1)
            .integer("Host2", &TKompasKPNUInfoItem::m_host2)
            .integer("Host3", &TKompasKPNUInfoItem::m_host3)
            .integer("Dir1", &TKompasKPNUInfoItem::m_dir1)
            .integer("Dir2", &TKompasKPNUInfoItem::m_dir2)
            .integer("Dir3", &TKompasKPNUInfoItem::m_dir3)
            .integer("KPAddress", &TKompasKPNUInfoItem::m_kpAddress)
            .integer("KPTUChannel", &TKompasKPNUInfoItem::m_kpTuChannel)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TKompasKPNUInfo::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasKPNUInfo>(QStringLiteral("TKompasKPNUInfo"), TCollection::staticClassInfo())
            .build();
    return info;
}

// The base Add makes the item with every field at its initializer of 0; the four channel and
// address fields are then set to 1, while hosts and directions stay 0.
TKompasKPNUInfoItem* TKompasKPNUInfo::Add()
{
    TKompasKPNUInfoItem* item = TCollectionOf::Add();
    item->SetTUChannel(1);
    item->SetChannelCount(1);
    item->SetKPAddress(1);
    item->SetKPTUChannel(1);
    return item;
}

const TClassInfo& TKompasDevice::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasDevice>(QStringLiteral("TKompasDevice"), TCollectionItem::staticClassInfo())
            .string("Name", &TKompasDevice::m_name)
            .integer("Address", &TKompasDevice::m_address)
            .integer("NumGroupTS", &TKompasDevice::m_numGroupTS)
            .integer("NumGroupTIT", &TKompasDevice::m_numGroupTIT)
            .integer("NumGroupTII", &TKompasDevice::m_numGroupTII)
            .integer("NumGroupsTu", &TKompasDevice::m_numGroupsTu)
            .integer("StartingAddressTS", &TKompasDevice::m_startingAddressTS)
            .integer("StartingAddressTIT", &TKompasDevice::m_startingAddressTIT)
            .integer("StartingAddressTII", &TKompasDevice::m_startingAddressTII)
            .integer("TimeoutTS", &TKompasDevice::m_timeoutTS)
            .integer("TimeoutTIT", &TKompasDevice::m_timeoutTIT)
            .integer("TimeoutTII", &TKompasDevice::m_timeoutTII)
            .integer("SuspendCount", &TKompasDevice::m_suspendCount)
            .integer("SuspendPeriod", &TKompasDevice::m_suspendPeriod)
            .integer("ConnectAddress", &TKompasDevice::m_connectAddress)
            .integer("SuccessAddress", &TKompasDevice::m_successAddress)
            .integer("FailAddress", &TKompasDevice::m_failAddress)
            .boolean("Disabled", &TKompasDevice::m_disabled)
            .withDefault(0)
            .integer("DiagPeriod", &TKompasDevice::m_diagPeriod)
            .integer("DiagAddress", &TKompasDevice::m_diagAddress)
            .object("TSInversions", &TKompasDevice::m_tsInversions)
            .object("Controls", &TKompasDevice::m_controls)
            .integer("Deadband", &TKompasDevice::m_deadband)
            .integer("OnlineTime", &TKompasDevice::m_onlineTime)
            .integer("WriteTimeout", &TKompasDevice::m_writeTimeout)
            .set("Flags", &TKompasDevice::m_flags, kFlagNames)
            .integer("Block", &TKompasDevice::m_block)
            .integer("BlockCount", &TKompasDevice::m_blockCount)
            .object("KPNUInfo", &TKompasDevice::m_kpnuInfo)
            .boolean("EnableMtsAfterTu", &TKompasDevice::m_enableMtsAfterTu)
            .integer("MtsAfterTuPause", &TKompasDevice::m_mtsAfterTuPause)
            .itemFactory()
            .build();
    return info;
}

int TKompasDevice::GetRequiredBlockCount() const
{
    // A disabled device needs no blocks, which lets ReachedBlockCount fall back to its stored
    // BlockCount alone. With the defaults (8 TS, 4 TIT, 0 TII) the result is max(1, 1, 0) = 1; 20
    // TS, 4 TIT and 10 TII give max(2, 1, 3) = 3.
    if (m_disabled)
        return 0;
    // One block holds 16 TS groups, 8 TIT groups and 4 TII groups.
    return std::max({groupsToBlocks(m_numGroupTS, 16), groupsToBlocks(m_numGroupTIT, 8),
                     groupsToBlocks(m_numGroupTII, 4)});
}

qint32 TKompasDevice::ReachedBlockCount() const
{
    // BlockCount 1 with 40 TS groups (3 blocks required) reaches 3; BlockCount 5 with the same
    // groups stays 5; a disabled device reports its BlockCount unchanged.
    return std::max(m_blockCount, qint32(GetRequiredBlockCount()));
}

const TClassInfo& TKompasDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TKompasDevices>(QStringLiteral("TKompasDevices"), TCollection::staticClassInfo())
            .build();
    return info;
}

TKompasDevice* TKompasDevices::Add()
{
    // The device comes back already in the collection with the constructor's values: name D1,
    // Block 0, BlockCount 1, enabled.
    TKompasDevice* device = TCollectionOf::Add();

    // The new device is still named D1 while the names are searched, so it
    // never keeps that name.
    for (int n = 1; n <= kMaxDeviceNumber; ++n) {
        // With D1, D2 and d4 already present, the search passes 1 and 2 and picks D3; because the
        // comparison ignores case, d4 would also block D4.
        const QString name = QStringLiteral("D%1").arg(n);
        if (!FindByName(name)) {
            device->SetName(name);
            break;
        }
    }

    // The new device holds block 0 during the search, so the result is 1 to 8.
    // Ranges are summed in 64 bits: Block and BlockCount come from files and pages.
    for (int block = 0; block <= kLastBlock; ++block) {
        // A block is taken when it lies in [Block, Block + ReachedBlockCount) of any enabled
        // device, the new one included; the blocks of disabled devices count as free.
        const bool taken = std::any_of(begin(), end(), [block](const auto& item) {
            const auto* d = static_cast<const TKompasDevice*>(item.get());
            return !d->Disabled() && block >= d->Block() &&
                   block < qint64(d->Block()) + d->ReachedBlockCount();
        });
        // With the new device at 0 and an enabled device at Block 1 that has 20 TS groups (2
        // blocks), blocks 0 to 2 are taken and block 3 is chosen.
        if (!taken) {
            device->SetBlock(block);
            // BlockCount is set only on success; when blocks 1 to 8 are all taken, the device
            // keeps Block 0 and its constructor count.
            device->SetBlockCount(1);
            break;
        }
    }
    return device;
}

TKompasDevice* TKompasDevices::FindByName(const QString& name) const
{
    // Scans in index order, so when two names differ only in case the one at the lower index is
    // returned.
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return Items(i);
    return nullptr;
}

int TKompasDevices::EnabledCount() const
{
    int count = 0;
    // Counts each device whose Disabled is false; an empty collection gives 0.
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->Disabled())
            ++count;
    return count;
}

const TClassInfo& TKompasProps::staticClassInfo()
{
    // ListenMode is registered only so that older documents can be read, DiagnosticPeriod is
    // stored only while Diagnostic is set, and Options is registered through held beside its
    // ListenOnIec104 view.
    static const TClassInfo info =
        TClassInfoBuilder<TKompasProps>(QStringLiteral("TKompasProps"), TPersistent::staticClassInfo())
            .boolean("ListenMode", &TKompasProps::ListenMode, &TKompasProps::SetListenMode)
            .neverWritten()
            .enumeration("Mode", &TKompasProps::m_mode, kModeNames)
            .object("Devices", &TKompasProps::m_devices)
            .boolean("Diagnostic", &TKompasProps::m_diagnostic)
            .integer("DiagnosticPeriod", &TKompasProps::m_diagnosticPeriod)
            .storedWhen(&TKompasProps::m_diagnostic)
            .integer("NumGroupTS", &TKompasProps::m_numGroupTS)
            .integer("NumGroupTIT", &TKompasProps::m_numGroupTIT)
            .integer("NumGroupTII", &TKompasProps::m_numGroupTII)
            .object("Controls", &TKompasProps::m_controls)
            .integer("QueryStatePeriod", &TKompasProps::m_queryStatePeriod)
            .boolean("ListenOnIec104", &TKompasProps::ListenOnIec104, &TKompasProps::SetListenOnIec104)
            .held("Options", &TKompasProps::m_options)
            .build();
    return info;
}

void TKompasProps::SetDefaults()
{
    // The constructor calls this to give these scalar fields their first values, because they have
    // no initializers; without that call they would be indeterminate.
    m_mode = KompasModePoll;
    m_diagnostic = false;
    m_diagnosticPeriod = 0;
    m_numGroupTS = 0;
    m_numGroupTIT = 0;
    m_numGroupTII = 0;
    m_queryStatePeriod = 0;
    m_options = 0;
}

void TKompasProps::SetListenMode(bool v)
{
    // True always selects Listen; false only moves Listen back to Poll, so Simulate survives
    // SetListenMode(false) and Poll stays Poll.
    if (v)
        m_mode = KompasModeListen;
    else if (m_mode == KompasModeListen)
        m_mode = KompasModePoll;
}

void TKompasProps::SetListenOnIec104(bool v)
{
    // Only the kListenOnIec104 bit changes; the other bits of the options word, for example 0x06,
    // are kept either way.
    if (v)
        m_options |= kListenOnIec104;
    else
        m_options &= ~kListenOnIec104;
}
