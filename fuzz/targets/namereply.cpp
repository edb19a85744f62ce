// A data supplier's reply to a name query: two bytes of sequence number, one of name length and the name
// make the request the program sends; the rest is the reply.
#include "fuzz/fuzzsupport.h"

#include "model/codepage.h"
#include "net/namequery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const quint16 sequence = quint16(data[0] | data[1] << 8);
    const size_t nameLength = std::min<size_t>(data[2], size - 3);
    const QString name =
        FromCp1251(QByteArray(reinterpret_cast<const char*>(data + 3), qsizetype(nameLength)));
    const QByteArray request = BuildResolveRequest(sequence, name);
    const QByteArray reply(reinterpret_cast<const char*>(data + 3 + nameLength),
                           qsizetype(size - 3 - nameLength));
    TResolveAnswer answer;
    int errorCode = 0;
    if (CheckResolveReply(request, reply, &answer, &errorCode) == TResolveReplyCheck::Accepted) {
        if (answer.Count == 0 || int(answer.Address) + int(answer.Count) - 1 > 0xFFFF)
            Finding("an accepted answer no address range fits");
    }
    HexDump(reply);
    return 0;
}
