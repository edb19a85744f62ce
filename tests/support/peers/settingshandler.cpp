/*
 * Holds the 124-byte settings record, shaped as the read reply, under a mutex. Handle, on the peer
 * thread, answers a read with a copy, copies address, host bits and gateway from a write into it,
 * and changes the address on an IP set whose MAC bytes match; the accessors let tests read or
 * preset the same record.
 */
#include "support/peers/settingshandler.h"

#include "support/peers/fakecontroller.h"

#include <QMutexLocker>

namespace {

constexpr int kSettingsSize = 124;
constexpr int kIpOffset = 4;
constexpr int kHostBitsOffset = 10;
constexpr int kGatewayOffset = 16;
// The IP set is 20 bytes: a 4-byte header and the 8 bytes of "IP-SETUP", then two bytes not read,
// two MAC bytes at 14 and 15, and the new address at 16 to 19.
constexpr int kIpSetSize = 20;
constexpr int kIpSetMacOffset = 14;
constexpr int kIpSetAddressOffset = 16;

// The caller must ensure offset + 3 lies inside data.
std::array<quint8, 4> bytesAt(const QByteArray& data, int offset)
{
    return {quint8(data[offset]), quint8(data[offset + 1]), quint8(data[offset + 2]),
            quint8(data[offset + 3])};
}

void writeAt(QByteArray& data, int offset, const std::array<quint8, 4>& bytes)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = char(bytes[i]);
}

} // namespace

TSettingsHandler::TSettingsHandler(quint16 port, const std::array<quint8, 4>& ownAddress)
    : TFakeHandler(port), m_reply(kSettingsSize, '\0')
{
    // Bytes 4 to 123 get 0x40 + i % 0x40, byte 70 thus 0x46; bytes 0 to 2 stay zero. The fields
    // written next overwrite the pattern.
    for (int i = 4; i < kSettingsSize; ++i)
        m_reply[i] = char(0x40 + i % 0x40);
    m_reply[3] = char(0xD0);
    writeAt(m_reply, kIpOffset, ownAddress);
    m_reply[kHostBitsOffset] = 8;
    writeAt(m_reply, kGatewayOffset, {ownAddress[0], ownAddress[1], ownAddress[2], 1});
}

bool TSettingsHandler::Handle(TFakeController& fake, const TFakeDatagram& request)
{
    const QByteArray& data = request.Data;
    if (data == QByteArray::fromHex("000100E0")) {
        fake.Reply(request, SettingsReply());
        return true;
    }
    if (data.startsWith(QByteArray::fromHex("000000C0"))) {
        // A write shorter than the record is acknowledged but changes nothing; a full one changes
        // only address, host bits and gateway.
        if (data.size() >= kSettingsSize) {
            QMutexLocker lock(&m_mutex);
            writeAt(m_reply, kIpOffset, bytesAt(data, kIpOffset));
            m_reply[kHostBitsOffset] = data[kHostBitsOffset];
            writeAt(m_reply, kGatewayOffset, bytesAt(data, kGatewayOffset));
        }
        fake.Reply(request, QByteArray::fromHex("000000B0"));
        return true;
    }
    if (data.size() == kIpSetSize && data.startsWith(QByteArray::fromHex("000000FC") + "IP-SETUP")) {
        const std::array<quint8, 6> mac = fake.Mac();
        // Only the last two MAC bytes are compared; matched or not, the datagram is taken and
        // never answered.
        if (quint8(data[kIpSetMacOffset]) == mac[4] && quint8(data[kIpSetMacOffset + 1]) == mac[5])
            SetReportedIp(bytesAt(data, kIpSetAddressOffset));
        return true;
    }
    return false;
}

QByteArray TSettingsHandler::SettingsReply() const
{
    QMutexLocker lock(&m_mutex);
    // The reply is copied under the lock, so a caller never sees a write half applied.
    return m_reply;
}

void TSettingsHandler::SetReportedIp(const std::array<quint8, 4>& ip)
{
    QMutexLocker lock(&m_mutex);
    writeAt(m_reply, kIpOffset, ip);
}

std::array<quint8, 4> TSettingsHandler::ReportedIp() const
{
    QMutexLocker lock(&m_mutex);
    return bytesAt(m_reply, kIpOffset);
}

void TSettingsHandler::SetHostBits(quint8 bits)
{
    QMutexLocker lock(&m_mutex);
    m_reply[kHostBitsOffset] = char(bits);
}

quint8 TSettingsHandler::HostBits() const
{
    QMutexLocker lock(&m_mutex);
    return quint8(m_reply[kHostBitsOffset]);
}

std::array<quint8, 4> TSettingsHandler::Gateway() const
{
    QMutexLocker lock(&m_mutex);
    return bytesAt(m_reply, kGatewayOffset);
}
