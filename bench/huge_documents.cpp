// Documents at the edges of what the reader holds, each opened in a child process of its own so that the
// memory it took at its peak and the bytes it read are its own: a large document under an address-space
// limit that leaves the reader little beside it, a text whose binary form passes what the reader can hold,
// a binary form over 2 GiB, and files of a gibibyte that cannot be documents. Each reports how it ended
// (the controllers opened, or the message), the bytes read, the peak resident memory and the time.
//
//   huge_documents [--benchmark_filter=...]     (the files, up to 1.5 GB, go to a temporary folder)

#include "model/document.h"
#include "model/streaming.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "support/modelfill.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;
constexpr qint64 kGiB = qint64(1) << 30;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// `head`, then `count` times `piece`, then `tail`; with an empty piece, a hole of `count` bytes (a sparse
// file).
QString writeFile(const char* name, const QByteArray& head, const QByteArray& piece, qint64 count,
                  const QByteArray& tail = {})
{
    const QString path = folder().filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size())
        fail("cannot write a file");
    if (piece.isEmpty()) {
        if (!file.resize(head.size() + count) || !file.seek(head.size() + count))
            fail("cannot size a file");
    } else {
        const qint64 perBlock = std::max<qint64>(1, kMiB / piece.size());
        const QByteArray block = piece.repeated(perBlock);
        for (qint64 left = count; left > 0; left -= perBlock)
            if (file.write(block.constData(), std::min(left, perBlock) * piece.size()) < 0)
                fail("cannot write a file");
    }
    if (file.write(tail) != tail.size())
        fail("cannot write a file");
    return path;
}

// A document of about `size` bytes: controllers with every parameter block filled, written item by item.
QString installation(const char* name, qint64 size)
{
    TTervixDoc one;
    fillEveryParamBlock(*one.Tervixs().Add());
    const QByteArray text = ComponentToText(one);
    const qsizetype itemStart = text.indexOf("    item\r\n");
    const qsizetype itemEnd = text.lastIndexOf("    end>");
    if (itemStart < 0 || itemEnd < 0)
        fail("unexpected text");
    const QByteArray item = text.mid(itemStart, itemEnd - itemStart) + "    end\r\n";
    return writeFile(name, text.left(itemStart), item, size / item.size() - 1, text.mid(itemStart));
}

qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

struct Outcome
{
    int controllers = -1; // -1: refused
    qint64 bytesRead = 0;
    qint64 peakResident = 0;
    double seconds = 0;
    char message[512] = {};
};

// Opens `path` as the window opens a document, in a child process whose address space is limited to
// `limitKiB` (0: no limit).
Outcome openInChild(const QString& path, qint64 limitKiB)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Outcome outcome;
        if (limitKiB > 0) {
            const rlimit limit{rlim_t(limitKiB) * 1024, rlim_t(limitKiB) * 1024};
            setrlimit(RLIMIT_AS, &limit);
        }
        const qint64 readBefore = bytesReadSoFar();
        const auto started = std::chrono::steady_clock::now();
        try {
            TTervixDoc doc;
            doc.Open(path);
            outcome.controllers = doc.Tervixs().Count();
        } catch (const Exception& e) {
            std::snprintf(outcome.message, sizeof outcome.message, "%s", e.Message().toUtf8().constData());
        } catch (const std::exception& e) {
            std::snprintf(outcome.message, sizeof outcome.message, "%s", e.what());
        }
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        outcome.bytesRead = bytesReadSoFar() - readBefore;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        outcome.peakResident = qint64(usage.ru_maxrss) * 1024;
        if (write(pipeEnds[1], &outcome, sizeof outcome) != ssize_t(sizeof outcome))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    Outcome outcome;
    if (child < 0 || read(pipeEnds[0], &outcome, sizeof outcome) != ssize_t(sizeof outcome))
        std::snprintf(outcome.message, sizeof outcome.message, "the child process ended without a word");
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return outcome;
}

void report(benchmark::State& state, const QString& path, qint64 limitKiB = 0)
{
    Outcome outcome;
    for (auto _ : state) {
        outcome = openInChild(path, limitKiB);
        state.SetIterationTime(outcome.seconds);
    }
    const qint64 size = QFile(path).size();
    state.counters["file_MB"] = double(size) / 1e6;
    state.counters["read_MB"] = double(outcome.bytesRead) / 1e6;
    state.counters["reads_of_file"] = double(outcome.bytesRead) / double(size);
    state.counters["rss_peak_MB"] = double(outcome.peakResident) / 1e6;
    state.SetLabel(outcome.controllers >= 0
                       ? "opened, " + std::to_string(outcome.controllers) + " controllers"
                       : std::string(outcome.message));
}

// About 390 MB of text, without a limit and under limits of address space (KiB): 2,000,000 is more than the
// document needs read by one thread, less than it needs beside a reservation of the most its binary form
// could take; 600,000 leaves room for little more than the document; 400,000 is too little for it.
void BM_LargeDocumentUnderAddressSpaceLimit(benchmark::State& state)
{
    static const QString path = installation("large.tvx", 388 * kMiB);
    report(state, path, state.range(0));
}

// A list of 250,000,000 dates: 750 MB of text, 2.25 GB of binary form.
void BM_TextWhoseBinaryFormPassesTwoGibibytes(benchmark::State& state)
{
    static const QString path =
        writeFile("dates.tvx", "object TTervixDoc\r\n  Extra = (", "0d ", 250'000'000, ")\r\nend\r\n");
    report(state, path);
}

// "TPF0" and 2 GiB + 60 bytes of nothing (a sparse file).
void BM_BinaryFormOverTwoGibibytes(benchmark::State& state)
{
    static const QString path = writeFile("binary.tvx", "TPF0", {}, 2 * kGiB + 60);
    report(state, path);
}

void BM_QuoteNeverClosed(benchmark::State& state)
{
    static const QString path = writeFile("quote.tvx", " '", "a", kGiB);
    report(state, path);
}

void BM_GibibyteOfBlanks(benchmark::State& state)
{
    static const QString path = writeFile("blanks.tvx", " ", " ", kGiB);
    report(state, path);
}

void BM_ClassNameOfAGibibyte(benchmark::State& state)
{
    static const QString path = writeFile("classname.tvx", "object ", "a", kGiB);
    report(state, path);
}

BENCHMARK(BM_LargeDocumentUnderAddressSpaceLimit)
    ->Arg(0)
    ->Arg(2'000'000)
    ->Arg(600'000)
    ->Arg(400'000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWhoseBinaryFormPassesTwoGibibytes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryFormOverTwoGibibytes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuoteNeverClosed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GibibyteOfBlanks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassNameOfAGibibyte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
