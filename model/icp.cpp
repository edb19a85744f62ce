/*
 * Describes the I-7017 device for the document's property system, together with its defaults and
 * its TIT settings for each channel. The TitApN and TitScaleN properties go through accessors that
 * take channel N. channelIndex turns that 1-based number into an array index and throws EListError
 * for a number out of range. TIcpDevices adds no properties of its own to those of the collection.
 */
#include "model/icp.h"

#include "model/proptable.h"
#include "model/sysutils.h"

namespace {
const char kDisplayName[] = "I-7017";
const char kChannelError[] = "List index out of bounds (%d)";

// Channel 1 maps to index 0 and kChannelCount to the last index; 0, a negative number or a larger
// one throws, e.g. channel 0 gives "List index out of bounds (0)".
size_t channelIndex(int channel)
{
    if (channel < 1 || channel > TIcpDevice::kChannelCount)
        throw EListError(Format(QString::fromLatin1(kChannelError), channel));
    return size_t(channel - 1);
}
} // namespace

const TClassInfo& TIcpDevice::staticClassInfo()
{
    using C = TIcpDevice;
    // Each numbered TitAp and TitScale property reads and writes one array element through its
    // accessor, while Header is held as a whole word.
    static const TClassInfo info =
        TClassInfoBuilder<C>(QStringLiteral("TIcpDevice"), TCollectionItem::staticClassInfo())
            .integer("RecvTimeout", &C::m_recvTimeout)
            .integer("LinkTimeout", &C::m_linkTimeout)
            .integer("LinkStateIecAddr", &C::m_linkStateIecAddr)
            .boolean("LinkStateIecAddrIsSet", &C::m_linkStateIecAddrIsSet)
            .integer("TitIecAddr", &C::m_titIecAddr)
            .real("TitAp1", &C::TitAp1, &C::SetTitAp1)
            .real("TitAp2", &C::TitAp2, &C::SetTitAp2)
            .real("TitAp3", &C::TitAp3, &C::SetTitAp3)
            .real("TitAp4", &C::TitAp4, &C::SetTitAp4)
            .real("TitAp5", &C::TitAp5, &C::SetTitAp5)
            .real("TitAp6", &C::TitAp6, &C::SetTitAp6)
            .real("TitAp7", &C::TitAp7, &C::SetTitAp7)
            .real("TitAp8", &C::TitAp8, &C::SetTitAp8)
            .real("TitScale1", &C::TitScale1, &C::SetTitScale1)
            .real("TitScale2", &C::TitScale2, &C::SetTitScale2)
            .real("TitScale3", &C::TitScale3, &C::SetTitScale3)
            .real("TitScale4", &C::TitScale4, &C::SetTitScale4)
            .real("TitScale5", &C::TitScale5, &C::SetTitScale5)
            .real("TitScale6", &C::TitScale6, &C::SetTitScale6)
            .real("TitScale7", &C::TitScale7, &C::SetTitScale7)
            .real("TitScale8", &C::TitScale8, &C::SetTitScale8)
            .held("Header", &C::m_header)
            .itemFactory()
            .build();
    return info;
}

void TIcpDevice::SetDefaults()
{
    // Every channel starts with TitAp and TitScale at 0; the link state address 3001 is marked as
    // set, and TIT addresses start at 1001.
    m_header = 0;
    m_recvTimeout = 1000;
    m_linkTimeout = 5000;
    m_linkStateIecAddr = 3001;
    m_linkStateIecAddrIsSet = true;
    m_titIecAddr = 1001;
    m_titAp.fill(0.0);
    m_titScale.fill(0.0);
}

QString TIcpDevice::DisplayName() const
{
    // The same text for every device, whatever its settings.
    return QString::fromLatin1(kDisplayName);
}

double TIcpDevice::GetTitAp(int channel) const
{
    // channelIndex checks the channel before the array is indexed, so a bad channel throws instead
    // of reading outside the array; the other three accessors work the same way.
    return m_titAp[channelIndex(channel)];
}

void TIcpDevice::SetTitAp(int channel, double v)
{
    m_titAp[channelIndex(channel)] = v;
}

double TIcpDevice::GetTitScale(int channel) const
{
    return m_titScale[channelIndex(channel)];
}

void TIcpDevice::SetTitScale(int channel, double v)
{
    m_titScale[channelIndex(channel)] = v;
}

const TClassInfo& TIcpDevices::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIcpDevices>(QStringLiteral("TIcpDevices"), TCollection::staticClassInfo()).build();
    return info;
}
