// kompas.dat: the KOMPAS TM 1.1 driver and every enabled device with its tables. Old firmware reads
// version 8, which ends after the device records; later versions append one section each.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <array>
#include <set>

namespace {
const QString kNameMissing = QStringLiteral("Имя устройства %d не указано");
const QString kNameTooLong = QStringLiteral("Имя устройства %s длинее 8 символов");
const QString kInvalidBlock = QStringLiteral("Недопустимый номер блока устройства %s");
const QString kBlockInUse = QStringLiteral("Устройство %s: блок %d уже используется");
const QString kDeviceField = QStringLiteral("Устройство %s: %s");

constexpr quint16 kKompasDatVersionMin = 8;
// The versions that brought each section after the device records.
constexpr quint16 kQueryPeriodVersion = 9;
constexpr quint16 kKpnuVersion = 10;
constexpr quint16 kMtsVersion = 11;
constexpr quint16 kOptionsVersion = 12;
static_assert(kKompasDatVersionOld == kKompasDatVersionMin);
static_assert(kKompasDatVersion == kOptionsVersion);

constexpr int kNameSize = 8;
constexpr int kFirstBlock = 1;
constexpr int kLastBlock = 9;
// The controller builds a device's tables in buffers of 256 entries: 32 groups of 8 objects.
constexpr int kObjectsPerGroup = 8;
constexpr int kMaxGroups = int(kKompasGroupsRange.Max);
constexpr int kTableEntries = kMaxGroups * kObjectsPerGroup;
constexpr int kKpnuRecordSize = 15;

// The file's flag bits are not the model's set bits.
struct TFlagBit
{
    TKompasFlag flag;
    quint16 bit;
};
constexpr TFlagBit kFlagBits[] = {
    {KompasFlagNoTsArray, 0x04},
    {KompasFlagPunu, 0x08},
    {KompasFlagKpPuNu, 0x10},
};

quint16 flagsToFile(const TKompasDevice& device)
{
    quint16 bits = 0;
    for (const TFlagBit& f : kFlagBits)
        if (device.HasFlag(f.flag))
            bits |= f.bit;
    return bits;
}

TKompasFlags flagsFromFile(quint16 bits)
{
    TKompasFlags flags = 0;
    for (const TFlagBit& f : kFlagBits)
        if (bits & f.bit)
            flags |= TKompasFlags(1u << f.flag);
    return flags;
}

// A device's own field and the length of one of its lists; the messages name the device.
void requireDeviceField(const TKompasDevice& device, const char* field, qint64 value, TFieldRange range)
{
    requireFieldRange(value, range, [&] { return Format(kDeviceField, QuotedText(device.Name()), field); });
}

void requireDeviceCount(const TKompasDevice& device, const char* list, qint64 count, qint64 max)
{
    requireFieldRange(count, 0, max, [&] {
        return Format(kDeviceField, QuotedText(device.Name()), countField(QString::fromUtf8(list)));
    });
}

// The set holds the blocks taken by the devices written before this one.
void validateKompasDevice(const TKompasDevice& device, TKompasMode mode, std::set<qint64>& usedBlocks)
{
    const QString& name = device.Name();
    if (name.isEmpty())
        throw Exception(Format(kNameMissing, device.Address()));
    if (name.size() > kNameSize)
        throw Exception(Format(kNameTooLong, QuotedText(name)));
    // Only a polling or listening driver places its devices in blocks.
    if (mode != KompasModeSimulate) {
        if (device.Block() < kFirstBlock || device.Block() > kLastBlock)
            throw Exception(Format(kInvalidBlock, QuotedText(name)));
    }
    requireDeviceField(device, "Block", device.Block(), kKompasBlockRange);
    requireDeviceField(device, "BlockCount", device.BlockCount(), kKompasBlockCountRange);
    requireDeviceField(device, "NumGroupTS", device.NumGroupTS(), kKompasNumGroupTSRange);
    requireDeviceField(device, "NumGroupTIT", device.NumGroupTIT(), kKompasNumGroupTITRange);
    requireDeviceField(device, "NumGroupTII", device.NumGroupTII(), kKompasNumGroupTIIRange);
    requireDeviceField(device, "NumGroupsTu", device.NumGroupsTu(), kKompasNumGroupsTuRange);
    // The blocks the device's groups reach count as taken, also where the count it holds is smaller.
    if (mode != KompasModeSimulate) {
        const qint64 end = qint64(device.Block()) + device.ReachedBlockCount();
        for (qint64 block = device.Block(); block < end; ++block) {
            if (!usedBlocks.insert(block).second)
                throw Exception(Format(kBlockInUse, QuotedText(name), block));
        }
    }

    const int tsCount = device.NumGroupTS() * kObjectsPerGroup;
    for (const qint32 ts : device.TSInversions().Values())
        requireDeviceField(device, "TSInversions", ts, {0, tsCount - 1});
    const auto& controls = device.Controls().Values();
    requireDeviceCount(device, "Controls", qint64(controls.size()), kTableEntries);
    // A control names a TS object counted from 1; 0 links nothing.
    for (const qint32 ts : controls)
        requireDeviceField(device, "Controls", ts, {0, tsCount});
}

void writeKompasDevice(TBinaryWriter& stream, const TKompasDevice& device)
{
    stream.writeU8(device.Address());
    stream.writeU8(quint8(device.NumGroupTS()));
    stream.writeU8(quint8(device.NumGroupTIT()));
    stream.writeU8(quint8(device.NumGroupTII()));
    stream.writeU8(quint8(device.NumGroupsTu()));
    stream.writeU8(quint8(device.Block()));
    stream.writeU8(quint8(device.BlockCount()));
    stream.writeFixedString(device.Name(), kNameSize);
    stream.writeU32(device.TimeoutTS());
    stream.writeU32(device.TimeoutTIT());
    stream.writeU32(device.TimeoutTII());
    stream.writeU8(device.SuspendCount());
    stream.writeU32(device.SuspendPeriod());
    stream.writeU32(device.DiagPeriod());
    stream.writeU16(device.Deadband());
    stream.writeU32(device.OnlineTime());
    stream.writeU16(device.WriteTimeout());
    stream.writeU16(flagsToFile(device));

    const int tsCount = device.NumGroupTS() * kObjectsPerGroup;
    std::array<quint8, kMaxGroups> inversions{};
    for (const qint32 ts : device.TSInversions().Values())
        inversions[ts / kObjectsPerGroup] |= quint8(1u << (ts % kObjectsPerGroup));
    for (int i = 0; i < device.NumGroupTS(); ++i)
        stream.writeU8(inversions[i]);

    const auto& controls = device.Controls().Values();
    const int tuCount = device.NumGroupsTu() * kObjectsPerGroup;
    for (int j = 0; j < tuCount; ++j)
        stream.writeU16(j < int(controls.size()) ? quint16(controls[j]) : 0);

    // The reverse table: for each TS object, the TU channel (from 1) linked to it. When two channels
    // name the same object, the later one wins.
    std::array<quint16, kTableEntries> tsToControl{};
    for (std::size_t j = 0; j < controls.size(); ++j)
        if (controls[j] != 0)
            tsToControl[controls[j] - 1] = quint16(j + 1);
    for (int i = 0; i < tsCount; ++i)
        stream.writeU16(tsToControl[i]);
}

void readKompasDevice(TDataFile& file, TKompasDevice& device)
{
    device.SetAddress(quint8(file.ReadByte()));
    const quint8 numGroupTS = quint8(file.ReadByte());
    device.SetNumGroupTS(numGroupTS);
    device.SetNumGroupTIT(quint8(file.ReadByte()));
    device.SetNumGroupTII(quint8(file.ReadByte()));
    const quint8 numGroupsTu = quint8(file.ReadByte());
    device.SetNumGroupsTu(numGroupsTu);
    device.SetBlock(quint8(file.ReadByte()));
    device.SetBlockCount(quint8(file.ReadByte()));
    device.SetName(Trim(file.readFixedString(kNameSize)));
    device.SetTimeoutTS(file.ReadDWord());
    device.SetTimeoutTIT(file.ReadDWord());
    device.SetTimeoutTII(file.ReadDWord());
    device.SetSuspendCount(quint8(file.ReadByte()));
    device.SetSuspendPeriod(file.ReadDWord());
    device.SetDiagPeriod(file.ReadDWord());
    device.SetDeadband(quint16(file.ReadWord()));
    device.SetOnlineTime(file.ReadDWord());
    device.SetWriteTimeout(quint16(file.ReadWord()));
    device.SetFlags(flagsFromFile(quint16(file.ReadWord())));
    requireDeviceField(device, "NumGroupTS", numGroupTS, kKompasNumGroupTSRange);
    requireDeviceField(device, "NumGroupsTu", numGroupsTu, kKompasNumGroupsTuRange);

    std::vector<qint32> inversions;
    for (int group = 0; group < numGroupTS; ++group) {
        const quint8 bits = quint8(file.ReadByte());
        for (int bit = 0; bit < kObjectsPerGroup; ++bit)
            if (bits & (1u << bit))
                inversions.push_back(group * kObjectsPerGroup + bit);
    }
    device.TSInversions().SetValues(inversions);
    // Every entry of the control table, zeros included: the list is indexed by TU channel. A link to a TS
    // object the device does not poll is the writer's to refuse; one beyond the controller's table is not
    // a link at all.
    std::vector<qint32> controls;
    for (int j = 0; j < numGroupsTu * kObjectsPerGroup; ++j) {
        const qint32 ts = qint32(file.ReadWord());
        requireDeviceField(device, "Controls", ts, {0, kTableEntries});
        controls.push_back(ts);
    }
    device.Controls().SetValues(controls);
    // The reverse table follows from the control table.
    file.skip(numGroupTS * kObjectsPerGroup * 2);
}

void readKpnuSection(TDataFile& file, TKompasDevice& device)
{
    const int count = int(file.ReadWord());
    file.require(qint64(count) * kKpnuRecordSize);
    TKompasKPNUInfo& info = device.KPNUInfo();
    for (int i = 0; i < count; ++i) {
        TKompasKPNUInfoItem& item = *info.TCollectionOf::Add();
        item.SetTUChannel(quint16(file.ReadWord()));
        item.SetChannelCount(quint16(file.ReadWord()));
        item.SetHost1(file.readS16());
        item.SetDir1(quint8(file.ReadByte()));
        item.SetHost2(file.readS16());
        item.SetDir2(quint8(file.ReadByte()));
        item.SetHost3(file.readS16());
        item.SetDir3(quint8(file.ReadByte()));
        item.SetKPAddress(quint8(file.ReadByte()));
        item.SetKPTUChannel(quint8(file.ReadByte()));
    }
}
} // namespace

void TTervix::WriteKompasDat(TBinaryWriter& stream, quint16 version) const
{
    const TKompasProps& kompas = m_kompas;
    const TKompasDevices& devices = kompas.Devices();
    const int enabled = devices.EnabledCount();
    requireFieldRange(enabled, 0, kMaxUInt8, "EnabledCount");
    stream.writeU16(version);
    stream.writeU8(quint8(kompas.Mode()));
    stream.writeU8(quint8(enabled));

    // Each device is checked just before its record: a failure keeps the records of the earlier ones.
    std::set<qint64> usedBlocks;
    for (const auto& item : devices) {
        const auto& device = static_cast<const TKompasDevice&>(*item);
        if (device.Disabled())
            continue;
        validateKompasDevice(device, kompas.Mode(), usedBlocks);
        writeKompasDevice(stream, device);
    }

    if (version >= kQueryPeriodVersion)
        WriteKompasQueryPeriod(stream);
    if (version >= kKpnuVersion)
        WriteKompasKpnuSection(stream);
    if (version >= kMtsVersion)
        WriteKompasMtsSection(stream);
    if (version >= kOptionsVersion)
        stream.writeU32(kompas.Options());
}

void TTervix::WriteKompasQueryPeriod(TBinaryWriter& stream) const
{
    stream.writeU32(m_kompas.QueryStatePeriod());
}

void TTervix::WriteKompasKpnuSection(TBinaryWriter& stream) const
{
    for (const auto& item : m_kompas.Devices()) {
        const auto& device = static_cast<const TKompasDevice&>(*item);
        if (device.Disabled() || !device.HasFlag(KompasFlagKpPuNu))
            continue;
        const TKompasKPNUInfo& info = device.KPNUInfo();
        requireDeviceCount(device, "KPNUInfo", info.Count(), kMaxUInt16);
        stream.writeU16(quint16(info.Count()));
        for (const auto& entry : info) {
            const auto& kpnu = static_cast<const TKompasKPNUInfoItem&>(*entry);
            requireDeviceField(device, "KPTUChannel", kpnu.KPTUChannel(), kKompasKPTUChannelRange);
            stream.writeU16(kpnu.TUChannel());
            stream.writeU16(kpnu.ChannelCount());
            stream.writeS16(kpnu.Host1());
            stream.writeU8(kpnu.Dir1());
            stream.writeS16(kpnu.Host2());
            stream.writeU8(kpnu.Dir2());
            stream.writeS16(kpnu.Host3());
            stream.writeU8(kpnu.Dir3());
            stream.writeU8(kpnu.KPAddress());
            stream.writeU8(quint8(kpnu.KPTUChannel()));
        }
    }
}

void TTervix::WriteKompasMtsSection(TBinaryWriter& stream) const
{
    for (const auto& item : m_kompas.Devices()) {
        const auto& device = static_cast<const TKompasDevice&>(*item);
        if (!device.Disabled())
            stream.writeU32(device.EnableMtsAfterTu() ? device.MtsAfterTuPause() : 0);
    }
}

void TTervix::ReadKompasDat(TDataFile& file)
{
    // The driver-level controls are not in the file and stay as they are.
    m_kompas.Devices().Clear();
    m_kompas.SetDefaults();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kKompasDatVersionMin);

    // Read whole before anything is applied: a damaged file leaves the part as reset above.
    const quint8 mode = quint8(file.ReadByte());
    requireFieldRange(mode, 0, KompasModeSimulate, "Mode");
    const int count = int(file.ReadByte());
    TKompasDevices devices(&m_kompas);
    for (int i = 0; i < count; ++i)
        readKompasDevice(file, *devices.TCollectionOf::Add());

    quint32 queryStatePeriod = 0;
    if (version >= kQueryPeriodVersion)
        queryStatePeriod = file.ReadDWord();
    if (version >= kKpnuVersion) {
        // Only the devices whose flags say so have a block here.
        for (const auto& item : devices) {
            auto& device = static_cast<TKompasDevice&>(*item);
            if (device.HasFlag(KompasFlagKpPuNu))
                readKpnuSection(file, device);
        }
    }
    if (version >= kMtsVersion) {
        for (const auto& item : devices) {
            auto& device = static_cast<TKompasDevice&>(*item);
            const quint32 pause = file.ReadDWord();
            device.SetEnableMtsAfterTu(pause != 0);
            if (pause != 0)
                device.SetMtsAfterTuPause(pause);
        }
    }
    quint32 options = 0;
    if (version >= kOptionsVersion)
        options = file.ReadDWord();

    m_kompas.SetMode(TKompasMode(mode));
    m_kompas.Devices().Assign(devices);
    m_kompas.SetQueryStatePeriod(queryStatePeriod);
    m_kompas.SetOptions(options);

    requireMaxVersion(version, kKompasDatVersion);
}
