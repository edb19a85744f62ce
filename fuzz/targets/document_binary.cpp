// The document reader on binary input, with the document's own handler (which skips what it cannot apply)
// and with none (the first such property ends the load); whatever loads is written again.
#include "fuzz/fuzzsupport.h"

#include "model/streaming.h"
#include "model/sysutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool lenient : {true, false}) {
        TTervixDoc doc;
        TReaderErrorHandler handler;
        if (lenient)
            handler = [&doc](const QString& message, bool& handled) { doc.ReaderError(message, handled); };
        try {
            ReadComponentBytes(doc, bytes, TStreamFormat::Binary, handler);
        } catch (const Exception&) {
            continue;
        }
        WriteEverything(doc);
    }
    return 0;
}
