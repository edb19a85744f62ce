// A datagram taken as a reply of a controller's device server: every check and field the program reads,
// then what it writes from an accepted reply (the settings write built on a stored reply, the MAC text
// and the IP set).
#include "fuzz/fuzzsupport.h"

#include "net/deviceserver.h"
#include "net/ipaddress.h"
#include "net/ipsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply(reinterpret_cast<const char*>(data), qsizetype(size));
    IsTestReply(reply);
    IsSearchReply(reply);
    IsSettingsWriteReply(reply);
    if (const std::optional<QString> code = ReplyModelCode(reply)) {
        if (ReplyModel(reply) != ModelOfCode(*code))
            Finding("the model differs from the model of its code");
    }
    if (IsMacReply(reply)) {
        const TMacBytes mac = ReplyMac(reply);
        if (MacToText(mac).size() != 17)
            Finding("MAC text of the wrong length");
        if (IPSetRequest(mac, {127, 0, 0, 2}).size() != kIPSetMessageSize)
            Finding("IP set of the wrong length");
    }
    if (IsSettingsReply(reply)) {
        const TDeviceSettings settings = ReadSettingsReply(reply);
        IP4ToStr(settings.IP);
        IP4ToStr(settings.Gateway);
        HostBitsToMask(settings.HostBits);
        if (IsStorableSettingsReply(reply)) {
            const QByteArray write =
                SettingsWriteRequest(reply, {127, 0, 0, 2}, {255, 0, 0, 0}, {127, 0, 0, 1});
            if (write.size() != reply.size() || !write.startsWith(QByteArray::fromHex("000000C0")))
                Finding("settings write does not follow the stored reply");
        }
    }
    return 0;
}
