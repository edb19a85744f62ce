#include "model/streaming.h"

#include "model/streamingshared.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <system_error>
#include <thread>

using namespace streaming_detail;

namespace {

const char kLineError[] = "%s on line %d";
const char kCannotOpen[] = "Cannot open file \"%s\". %s";

TStreamFormat detectFormat(QByteArrayView bytes)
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

// The form of a stored object whose first bytes are `start`. Those already decide whether it can be one:
// what cannot is refused before anything more is read.
TStreamFormat checkedFormat(QByteArrayView start, TStreamFormat format)
{
    if (format == TStreamFormat::Auto)
        format = detectFormat(start);
    const bool noSignature =
        format == TStreamFormat::Binary && start.size() >= kSignature.size() && !start.startsWith(kSignature);
    if ((format != TStreamFormat::Binary && format != TStreamFormat::Text) || noSignature)
        throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
    return format;
}

QByteArray readStart(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QString::fromLatin1(kCannotOpen), file.fileName(), file.errorString()));
    return file.read(kReadBlock);
}

// Reads the rest of an open file whose first block, already read, is `start`. A text is converted as it is
// read; the binary form, which we never write, is read whole.
void readRest(TPersistent& root, QFile& file, QByteArray start, TStreamFormat format,
              const TReaderErrorHandler& onError)
{
    if (format == TStreamFormat::Text) {
        const QByteArray binary = convertTextToBinary(file, start, file.size());
        start.clear();
        file.close();
        ComponentReader(binary, onError).readRoot(root);
        return;
    }
    start += file.readAll();
    file.close();
    ComponentReader(start, onError).readRoot(root);
}

// Reads the file's text, whose first block is `start`, converting it on a second thread while this one
// applies it. False where the binary form cannot be held (beyond what the reader can address, or where the
// system has no memory for it): `root` is then restored and nothing raised.
bool readConvertingBeside(TPersistent& root, QFile& file, const QByteArray& start,
                          const std::function<void()>& restore, const TReaderErrorHandler& onError)
{
    const TPipelineSettings& settings = pipelineSettings();
    // The reader addresses the binary form with an int.
    const qsizetype limit =
        settings.capacity >= 0
            ? settings.capacity
            : qsizetype(std::min<qint64>(maxBinarySize(file.size()), std::numeric_limits<int>::max()));
    // The converter writes while the reader reads the same bytes: they grow in place, never move.
    TReservedBytes binary;
    if (!binary.reserve(limit, std::min(limit, expectedBinarySize(file.size()))))
        return false;
    TConversionProgress progress;
    bool full = false;
    std::exception_ptr convertError;
    std::thread converter;
    try {
        converter = std::thread([&] {
            try {
                convertTextToBinary(file, start, binary, progress);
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
        ComponentReader(binary.bytes(), progress, onError).readRoot(root);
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

TReservedBytes::~TReservedBytes()
{
    if (m_data)
        munmap(m_data, size_t(m_reserved));
}

bool TReservedBytes::reserve(qsizetype limit, qsizetype first)
{
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype reserved = (std::max<qsizetype>(limit, 1) + page - 1) / page * page;
    // Reserved address space costs no memory until it is committed.
    void* const data =
        mmap(nullptr, size_t(reserved), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<char*>(data);
    m_limit = limit;
    m_reserved = reserved;
    return commit(first);
}

bool TReservedBytes::commit(qsizetype size)
{
    if (size > m_limit)
        return false;
    if (size <= m_committed)
        return true;
    const qsizetype page = qsizetype(sysconf(_SC_PAGESIZE));
    const qsizetype wanted = std::max(size, m_committed + m_committed / 2);
    const qsizetype committed = std::min((wanted + page - 1) / page * page, m_reserved);
    if (mprotect(m_data + m_committed, size_t(committed - m_committed), PROT_READ | PROT_WRITE) != 0)
        return false;
    m_committed = committed;
    return true;
}

} // namespace streaming_detail

EParserError::EParserError(const QString& message, int line)
    : EReadError(Format(QString::fromLatin1(kLineError), message, line)), m_line(line)
{
}

void ReadComponentBytes(TPersistent& root, const QByteArray& bytes, TStreamFormat format,
                        const TReaderErrorHandler& onError)
{
    if (checkedFormat(bytes, format) == TStreamFormat::Binary)
        ComponentReader(bytes, onError).readRoot(root);
    else
        ComponentReader(convertTextToBinary(bytes), onError).readRoot(root);
}

TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    QByteArray start = readStart(file);
    format = checkedFormat(start, format);
    readRest(root, file, std::move(start), format, onError);
    return root;
}

void ReadDocumentFile(TPersistent& root, const QString& fileName, const std::function<void()>& restore,
                      const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    QByteArray start = readStart(file);
    const TStreamFormat format = checkedFormat(start, TStreamFormat::Auto);
    if (format == TStreamFormat::Text && file.size() >= pipelineSettings().minTextSize) {
        if (readConvertingBeside(root, file, start, restore, onError))
            return;
        // Read in turn, from the first block on.
        file.seek(start.size());
    }
    readRest(root, file, std::move(start), format, onError);
}
