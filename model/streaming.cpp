#include "model/streaming.h"

#include "model/streamingshared.h"

#include <QFile>

#include <exception>
#include <system_error>
#include <thread>

using namespace streaming_detail;

namespace {

const char kLineError[] = "%s on line %d";
const char kCannotOpen[] = "Cannot open file \"%s\". %s";

TStreamFormat detectFormat(const QByteArray& bytes)
{
    if (bytes.startsWith(kSignature))
        return TStreamFormat::Binary;
    if (bytes.isEmpty())
        return TStreamFormat::Auto;
    switch (bytes[0]) {
    case '\xFF':
        return TStreamFormat::Binary;
    case '\t':
    case '\v':
    case '\r':
    case ' ':
    case 'O':
    case 'o':
    case 'I':
    case 'i':
        return TStreamFormat::Text;
    default:
        return TStreamFormat::Auto;
    }
}

// Reads the file's text, whose first block is `start`, converting it on a second thread while this one
// applies it. False where the binary form outgrew its buffer: `root` is then restored and nothing raised.
bool readConvertingBeside(TPersistent& root, QFile& file, const QByteArray& start,
                          const std::function<void()>& restore, const TReaderErrorHandler& onError)
{
    const TPipelineSettings& settings = pipelineSettings();
    const qsizetype capacity =
        settings.capacity >= 0 ? settings.capacity : qsizetype(file.size() / 4 * 3) + 64;
    // The converter writes through `out` while the reader reads the same bytes: it never grows or moves.
    QByteArray binary(capacity, Qt::Uninitialized);
    char* const out = binary.data();
    TConversionProgress progress;
    bool full = false;
    std::exception_ptr convertError;
    std::thread converter;
    try {
        converter = std::thread([&] {
            try {
                convertTextToBinary(file, start, out, capacity, progress);
            } catch (const TSinkFull&) {
                full = true;
            } catch (...) {
                convertError = std::current_exception();
            }
            progress.finish();
        });
    } catch (const std::system_error&) {
        return false; // no thread to spare: read the usual way
    }
    std::exception_ptr applyError;
    try {
        ComponentReader(binary, progress, onError).readRoot(root);
    } catch (...) {
        applyError = std::current_exception();
    }
    converter.join();
    // Read in turn, the whole text is converted before anything is applied: an error of the conversion
    // wins, and leaves the document as it was.
    if (full || convertError)
        restore();
    if (convertError)
        std::rethrow_exception(convertError);
    if (full)
        return false;
    if (applyError)
        std::rethrow_exception(applyError);
    return true;
}

} // namespace

namespace streaming_detail {

TPipelineSettings& pipelineSettings()
{
    static TPipelineSettings settings;
    return settings;
}

} // namespace streaming_detail

EParserError::EParserError(const QString& message, int line)
    : EReadError(Format(QString::fromLatin1(kLineError), message, line)), m_line(line)
{
}

void ReadComponentBytes(TPersistent& root, const QByteArray& bytes, TStreamFormat format,
                        const TReaderErrorHandler& onError)
{
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    switch (format) {
    case TStreamFormat::Binary:
        ComponentReader(bytes, onError).readRoot(root);
        return;
    case TStreamFormat::Text:
        ComponentReader(convertTextToBinary(bytes), onError).readRoot(root);
        return;
    default:
        throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
    }
}

TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QString::fromLatin1(kCannotOpen), fileName, file.errorString()));
    // The first block tells the form. A text is converted as it is read; the binary form, which we never
    // write, is read whole.
    QByteArray bytes = file.read(kReadBlock);
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    if (format == TStreamFormat::Text) {
        const QByteArray binary = convertTextToBinary(file, bytes, file.size());
        bytes.clear();
        file.close();
        ComponentReader(binary, onError).readRoot(root);
        return root;
    }
    bytes += file.readAll();
    file.close();
    ReadComponentBytes(root, bytes, format, onError);
    return root;
}

void ReadDocumentFile(TPersistent& root, const QString& fileName, const std::function<void()>& restore,
                      const TReaderErrorHandler& onError)
{
    {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly) && file.size() >= pipelineSettings().minTextSize) {
            const QByteArray start = file.read(kReadBlock);
            if (detectFormat(start) == TStreamFormat::Text &&
                readConvertingBeside(root, file, start, restore, onError))
                return;
        }
    }
    ReadComponentFile(root, fileName, TStreamFormat::Auto, onError);
}
