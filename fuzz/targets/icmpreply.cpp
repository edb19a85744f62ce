// The pinger's filter of received ICMP packets: the first byte says whether the packet starts with its
// IPv4 header (a raw socket) or not (a datagram socket), the rest is the packet.
#include "fuzz/fuzzsupport.h"

#include "net/icmppinger.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray packet(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const TIcmpMatch match = ClassifyIcmpPacket(packet, data[0] & 1, 0x1234, 7);
    if (match != TIcmpMatch::NotOurs && packet.size() < 8)
        Finding("a packet shorter than an ICMP header matched our request");
    return 0;
}
