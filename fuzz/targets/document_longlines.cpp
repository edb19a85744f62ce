// The document reader on a text read from a file a block at a time, against the same text read in memory.
// A long run (blanks, letters, digits, character codes, quoted letters) is put into the input where its
// first bytes say, so that tokens fall across blocks and lines run longer than a block; the file is read in
// turn and converted beside its reader. All three must end alike: the same document or the same error.

#include "fuzz/fuzzsupport.h"
#include "model/streamingshared.h"

#include <QTemporaryDir>

#include <limits>

namespace {

struct Outcome
{
    QString error;
    QByteArray text;
    bool operator==(const Outcome&) const = default;
};

template <class Read> Outcome outcomeOf(Read&& read)
{
    TTervixDoc doc;
    Outcome outcome;
    try {
        read(doc);
        outcome.text = ComponentToText(doc);
    } catch (const Exception& e) {
        outcome.error = e.Message();
    }
    return outcome;
}

TReaderErrorHandler handlerOf(TTervixDoc& doc)
{
    return [&doc](const QString& message, bool& handled) { doc.ReaderError(message, handled); };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const QByteArray pieces[] = {" ", "a", "0", "#1050", "'ab''c'", " \t", "x1"};
    const QByteArray& piece = pieces[data[0] % std::size(pieces)];
    // From a quarter of a block to over a block.
    const qsizetype runLength = streaming_detail::kReadBlock / 4 + qsizetype(data[1]) * 1024;
    QByteArray text(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    text.insert(text.size() * data[2] / 256, piece.repeated(runLength / piece.size()));

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("document.tvx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        Finding("cannot write the file");
    file.close();

    const Outcome inMemory = outcomeOf(
        [&](TTervixDoc& doc) { ReadComponentBytes(doc, text, TStreamFormat::Auto, handlerOf(doc)); });
    const Outcome inTurn = outcomeOf(
        [&](TTervixDoc& doc) { ReadComponentFile(doc, path, TStreamFormat::Auto, handlerOf(doc)); });
    streaming_detail::pipelineSettings().minTextSize = 0;
    const Outcome beside = outcomeOf([&](TTervixDoc& doc) { doc.Open(path); });
    streaming_detail::pipelineSettings() = {};
    if (!(inTurn == inMemory))
        Finding("the file read in turn differs from the text in memory",
                inTurn.error + " / " + inMemory.error);
    if (!(beside == inMemory))
        Finding("the file converted beside differs from the text in memory",
                beside.error + " / " + inMemory.error);
    return 0;
}
