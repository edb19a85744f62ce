// The reply check of the network settings dialog: the first byte is the least length, the next four the
// header, the rest the reply; an accepted settings or MAC reply is read as the dialog reads it.
#include "fuzz/fuzzsupport.h"

#include "net/deviceserver.h"
#include "net/ipaddress.h"
#include "net/ipsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int minLength = data[0];
    const QByteArray header(reinterpret_cast<const char*>(data + 1), 4);
    const QByteArray reply(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));
    const TReplyCheck check = CheckReply(reply, minLength, header);
    if (check != TReplyCheck::Accepted)
        return 0;
    if (reply.size() < minLength || !reply.startsWith(header))
        Finding("a reply accepted without its length and header");
    if (reply.size() >= kSettingsMessageSize && header == QByteArray::fromHex("000000D0")) {
        const TDeviceSettings settings = ReadSettingsReply(reply);
        IP4ToStr(settings.IP);
        HostBitsToMask(settings.HostBits);
    }
    if (reply.size() >= kMacReplyMinSize && header == QByteArray::fromHex("000000F7"))
        MacToText(ReplyMac(reply));
    return 0;
}
