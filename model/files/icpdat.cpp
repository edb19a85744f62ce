// icp.dat: the I-7017 analog input modules. Every module is written; the firmware reads only the first.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
// Format version of icp.dat; ReadIcpDat requires the file's version to be at least this before it
// reads the record and at most this after it has read it.
constexpr quint16 kIcpDatVersion = 1;
} // namespace

void TTervix::WriteIcpDat(TBinaryWriter& stream) const
{
    stream.writeU16(kIcpDatVersion);
    // The module count is stored as a 16-bit word, so more modules than kMaxUInt16 are refused
    // here instead of wrapping; the version word is already in the stream by then.
    requireFieldRange(m_icpDevices.Count(), 0, kMaxUInt16, "Число модулей I-7017");
    stream.writeU16(quint16(m_icpDevices.Count()));
    for (int i = 0; i < m_icpDevices.Count(); ++i) {
        const TIcpDevice& device = *m_icpDevices.Items(i);
        // RecvTimeout is narrowed to 16 bits two lines below, so it is range-checked first.
        requireFieldRange(device.RecvTimeout(), kRecvTimeoutRange, "RecvTimeout");
        stream.writeU32(device.Header());
        stream.writeU16(quint16(device.RecvTimeout()));
        stream.writeU32(device.LinkTimeout());
        // An unset link-state address is stored as 0, which ReadIcpDat turns back into "not set".
        stream.writeU32(device.LinkStateIecAddrIsSet() ? device.LinkStateIecAddr() : 0);
        stream.writeU32(device.TitIecAddr());
        // All eight scales first, then all eight apertures.
        for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel)
            stream.writeU32(
                singleBits(device.GetTitScale(channel), QStringLiteral("TitScale%1").arg(channel)));
        for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel)
            stream.writeU32(singleBits(device.GetTitAp(channel), QStringLiteral("TitAp%1").arg(channel)));
    }
}

void TTervix::ReadIcpDat(TDataFile& file)
{
    // Cleared first, so a file with a module count of 0 leaves no modules at all.
    m_icpDevices.Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kIcpDatVersion);

    // Only the first module's record is read, as the firmware does.
    if (file.ReadWord() != 0) {
        // At most one module results, whatever the count word says; the records after the first
        // are left unread.
        TIcpDevice& device = *m_icpDevices.Add();
        device.SetHeader(file.ReadDWord());
        device.SetRecvTimeout(file.ReadWord());
        device.SetLinkTimeout(file.ReadDWord());
        const quint32 linkStateAddress = file.ReadDWord();
        // Zero means "not published"; the module keeps its default address for the page.
        device.SetLinkStateIecAddrIsSet(linkStateAddress != 0);
        if (linkStateAddress != 0)
            device.SetLinkStateIecAddr(linkStateAddress);
        device.SetTitIecAddr(file.ReadDWord());
        for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel)
            device.SetTitScale(channel, finiteFromSingleBits(file.ReadDWord(), [channel] {
                                   return QStringLiteral("TitScale%1").arg(channel);
                               }));
        for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel)
            device.SetTitAp(channel, finiteFromSingleBits(file.ReadDWord(), [channel] {
                                return QStringLiteral("TitAp%1").arg(channel);
                            }));
    }

    // Checked last, so a newer file is refused only after its first record has been added to
    // m_icpDevices.
    requireMaxVersion(version, kIcpDatVersion);
}
