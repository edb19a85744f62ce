/*
 * Answers the device server's query and test datagrams for a fake controller; any other datagram
 * returns false, so the fake offers it to its next handler on the port.
 */
#include "support/peers/devicequeryhandler.h"

#include "support/peers/fakecontroller.h"

namespace {

constexpr int kQueryReplySize = 30;
constexpr int kTestReplySize = 124;

} // namespace

bool TDeviceQueryHandler::Handle(TFakeController& fake, const TFakeDatagram& request)
{
    const QByteArray& data = request.Data;
    if (data == QByteArray::fromHex("000100F6") || data == QByteArray::fromHex("000000F6")) {
        QByteArray reply(kQueryReplySize, '\0');
        reply[3] = char(0xF7);
        // Truncation plus zero padding make the code exactly two bytes: "X" becomes X and a zero
        // byte, "X5A" becomes "X5".
        reply.replace(8, 2, fake.ModelCode().leftJustified(2, '\0', true));
        const std::array<quint8, 6> mac = fake.Mac();
        for (int i = 0; i < 6; ++i)
            reply[24 + i] = char(mac[i]);
        fake.Reply(request, reply);
        return true;
    }
    if (data == QByteArray::fromHex("000000F8")) {
        QByteArray reply(kTestReplySize, '\0');
        reply[3] = char(0xF9);
        fake.Reply(request, reply);
        return true;
    }
    return false;
}
