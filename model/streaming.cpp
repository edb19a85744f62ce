#include "model/streaming.h"

#include "model/streamingshared.h"

#include <QFile>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>
#include <system_error>
#include <thread>

using namespace streaming_detail;

namespace {

const char kLineError[] = "%s on line %d";
const char kCannotOpen[] = "Cannot open file \"%s\". %s";
const char kBinaryTooLarge[] =
    "Документ слишком велик: он занимает %s байт, а прочитать можно не больше %s байт";
const char kTextTooLarge[] = "Документ слишком велик: его текст (%s байт) в двоичной форме занял бы больше "
                             "%s байт — больше, чем можно прочитать";
const char kNoMemory[] = "Недостаточно памяти, чтобы прочитать документ (%s байт)";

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
    if (format == TStreamFormat::Text)
        checkTextStart(start);
    return format;
}

QByteArray readStart(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QString::fromLatin1(kCannotOpen), file.fileName(), file.errorString()));
    return file.read(kReadBlock);
}

// Runs a reading, saying in words where the system has no memory for it.
template <class Read> void reportingShortMemory(qint64 size, Read&& read)
{
    try {
        read();
    } catch (const std::bad_alloc&) {
        throw EReadError(Format(QString::fromUtf8(kNoMemory), QString::number(size)));
    }
}

// Reads the rest of an open file whose first block, already read, is `start`. A text is converted as it is
// read; the binary form, which we never write, is read whole, unless its size already shows that the reader
// cannot hold it.
void readRest(TPersistent& root, QFile& file, QByteArray start, TStreamFormat format,
              const TReaderErrorHandler& onError)
{
    if (format == TStreamFormat::Text) {
        pipelineCounters().inTurn += file.size() >= pipelineSettings().minTextSize;
        const QByteArray binary = convertTextToBinary(file, start, file.size());
        start.clear();
        file.close();
        ComponentReader(binary, onError).readRoot(root);
        return;
    }
    if (file.size() > pipelineSettings().binaryLimit)
        refuseBinaryTooLarge(file.size());
    // A file whose size the system does not tell (a pipe) is read up to that limit.
    start.reserve(std::max<qint64>(start.size(), file.size()));
    for (QByteArray block; !(block = file.read(kReadBlock)).isEmpty();) {
        if (block.size() > pipelineSettings().binaryLimit - start.size())
            refuseBinaryTooLarge(start.size() + block.size());
        start += block;
    }
    file.close();
    ComponentReader(start, onError).readRoot(root);
}

// The address space the process may still take: what its limit leaves, where it has one.
qint64 addressSpaceLeft()
{
    if (pipelineSettings().addressSpace >= 0)
        return pipelineSettings().addressSpace;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qint64>::max();
    long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return qint64(limit.rlim_cur) - qint64(pages) * qint64(sysconf(_SC_PAGESIZE));
}

// How many bytes to reserve for the binary form of a text of `textSize` bytes converted beside its reader:
// enough for the most it can make, but never so much that the document's own objects, or reading it in
// turn, would find no room left. Zero where too little would be left: the text is then read in turn.
qsizetype reservationFor(qint64 textSize)
{
    const TPipelineSettings& settings = pipelineSettings();
    if (settings.capacity >= 0)
        return settings.capacity;
    const qint64 most = std::min(maxBinarySize(textSize), settings.binaryLimit);
    const qint64 room = addressSpaceLeft() - textSize * kObjectBytesPerTextByte - kAddressSpaceMargin;
    if (room >= most)
        return qsizetype(most);
    // A text seldom makes more than its expected size: reserve what is left, if it covers twice that.
    return room >= 2 * qint64(expectedBinarySize(textSize)) ? qsizetype(room) : 0;
}

// Reads the file's text, whose first block is `start`, converting it on a second thread while this one
// applies it. False where the binary form cannot be held (beyond what the reader can address, or where the
// system has no memory for it): `root` is then restored and nothing raised.
bool readConvertingBeside(TPersistent& root, QFile& file, const QByteArray& start,
                          const std::function<void()>& restore, const TReaderErrorHandler& onError)
{
    const qsizetype limit = reservationFor(file.size());
    if (limit <= 0)
        return false;
    // The converter writes while the reader reads the same bytes: they grow in place, never move.
    TReservedBytes binary;
    if (!binary.reserve(limit, std::min(limit, expectedBinarySize(file.size()))))
        return false;
    pipelineCounters().beside += 1;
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
    // Full at the most the reader can hold: read in turn it would run full there too.
    if (full && limit == pipelineSettings().binaryLimit)
        refuseTextTooLarge(file.size());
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

TPipelineCounters& pipelineCounters()
{
    static TPipelineCounters counters;
    return counters;
}

void TPipelineCounters::reset()
{
    beside = 0;
    inTurn = 0;
    reservedAt = nullptr;
    reservedSize = 0;
    releasedAt = nullptr;
    commits = 0;
    largestTextBuffer = 0;
}

void TPipelineCounters::noteTextBuffer(qsizetype size)
{
    qsizetype largest = largestTextBuffer.load(std::memory_order_relaxed);
    while (size > largest &&
           !largestTextBuffer.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
    }
}

void refuseBinaryTooLarge(qint64 size)
{
    throw EReadError(Format(QString::fromUtf8(kBinaryTooLarge), QString::number(size),
                            QString::number(pipelineSettings().binaryLimit)));
}

void refuseTextTooLarge(qint64 textSize)
{
    throw EReadError(Format(QString::fromUtf8(kTextTooLarge), QString::number(textSize),
                            QString::number(pipelineSettings().binaryLimit)));
}

TReservedBytes::~TReservedBytes()
{
    if (m_data && munmap(m_data, size_t(m_reserved)) == 0)
        pipelineCounters().releasedAt = m_data;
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
    pipelineCounters().reservedAt = data;
    pipelineCounters().reservedSize = reserved;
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
    pipelineCounters().commits += 1;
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
    const bool binary = checkedFormat(bytes, format) == TStreamFormat::Binary;
    if (binary && bytes.size() > pipelineSettings().binaryLimit)
        refuseBinaryTooLarge(bytes.size());
    reportingShortMemory(bytes.size(), [&] {
        ComponentReader(binary ? bytes : convertTextToBinary(bytes), onError).readRoot(root);
    });
}

TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    QByteArray start = readStart(file);
    format = checkedFormat(start, format);
    reportingShortMemory(file.size(), [&] { readRest(root, file, std::move(start), format, onError); });
    return root;
}

void ReadDocumentFile(TPersistent& root, const QString& fileName, const std::function<void()>& restore,
                      const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    QByteArray start = readStart(file);
    const TStreamFormat format = checkedFormat(start, TStreamFormat::Auto);
    reportingShortMemory(file.size(), [&] {
        if (format == TStreamFormat::Text && file.size() >= pipelineSettings().minTextSize) {
            if (readConvertingBeside(root, file, start, restore, onError))
                return;
            // Read in turn, from the first block on.
            file.seek(start.size());
        }
        readRest(root, file, std::move(start), format, onError);
    });
}
