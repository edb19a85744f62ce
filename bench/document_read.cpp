// Opening files as the window opens them: a large file that is no document, refused from its first block,
// and documents whose binary form is nearly as long as their text, read once while they are converted.

#include "bench/heapcounter.h"
#include "model/document.h"
#include "model/kompas.h"
#include "model/streamingshared.h"
#include "model/tervix.h"
#include "ratioreporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr qint64 kGiB = qint64(1) << 30;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A file of `size` bytes: `head`, then `fill` to the end, written a megabyte at a time.
QString writeFile(const QString& name, const QByteArray& head, char fill, qint64 size)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    const QByteArray block(1024 * 1024, fill);
    for (qint64 left = size - head.size(); left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    return path;
}

QString writeFile(const QString& name, const QByteArray& text)
{
    return writeFile(name, text, ' ', text.size());
}

long long maxResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Opens a file that is no document; reports the heap it took at its peak and how far the process's
// resident high-water mark rose.
void refuse(benchmark::State& state, const QString& path)
{
    heapcounter::PeakHeap heap;
    long long peakHeap = 0;
    const long long residentBefore = maxResidentBytes();
    for (auto _ : state) {
        TTervixDoc doc;
        heap.start();
        try {
            doc.Open(path);
            state.SkipWithError("opened");
        } catch (const Exception& e) {
            benchmark::DoNotOptimize(e.Message().size());
        }
        peakHeap = std::max(peakHeap, heap.stop());
    }
    state.counters["heap_peak_MB"] = double(peakHeap) / 1e6;
    state.counters["rss_rise_MB"] = double(maxResidentBytes() - residentBefore) / 1e6;
}

// One gibibyte of "a" on one line: no form at all.
void BM_RefuseGibibyteOfLetters(benchmark::State& state)
{
    static const QString path = writeFile(QStringLiteral("letters.tvx"), QByteArray(), 'a', kGiB);
    refuse(state, path);
}

// Looks like a text by its first byte; its first token is no header.
void BM_RefuseGibibyteTextWithoutHeader(benchmark::State& state)
{
    static const QString path = writeFile(QStringLiteral("inline.tvx"), QByteArray("i"), 'a', kGiB);
    refuse(state, path);
}

// --- Documents whose binary form outgrows three quarters of their text

// Integer lists written on one line each, as a hand-made or generated file may hold them: every value of
// five digits takes six characters of text and five bytes of the binary form.
QByteArray denseNumbers()
{
    TTervixDoc doc;
    for (int c = 0; c < 20; ++c) {
        TTervix& t = *doc.Tervixs().Add();
        t.SetName(QStringLiteral("КП %1").arg(c));
        TKompasDevice& device = *t.Kompas().Devices().Add();
        std::vector<qint32> values(400000);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = qint32(40000 + (i * 7919 + size_t(c)) % 50000);
        device.TSInversions().SetValues(values);
    }
    const QByteArray written = ComponentToText(doc);
    // The writer puts every value on a line of its own: join the lines of each list.
    QByteArray text;
    text.reserve(written.size());
    bool inList = false;
    for (const QByteArray& line : written.split('\n')) {
        if (line.isEmpty())
            continue;
        const QByteArray trimmed = line.trimmed();
        if (inList) {
            text += ' ' + trimmed;
            inList = !trimmed.endsWith(')');
            if (!inList)
                text += "\r\n";
            continue;
        }
        text += line + '\n';
        inList = trimmed.endsWith("= (");
        if (inList)
            text.chop(2);
    }
    return text;
}

// Signal lists of plain ASCII, as the program writes them: quoted runs take nearly as many bytes in the
// binary form as in the text.
QByteArray asciiTexts()
{
    TTervixDoc doc;
    for (int c = 0; c < 200; ++c) {
        TTervix& t = *doc.Tervixs().Add();
        t.SetName(QStringLiteral("KP %1").arg(c));
        QStringList lines;
        for (int i = 0; i < 1000; ++i)
            lines << QStringLiteral("%1 TS KP%2\\signal_%3 // feeder breaker %3, bay %3, ")
                             .arg(1000 + i)
                             .arg(c)
                             .arg(i) +
                         QString(160, u'x');
        t.SetServersList(lines.join(QStringLiteral("\r\n")));
    }
    return ComponentToText(doc);
}

struct Documents
{
    QString dense = writeFile(QStringLiteral("dense.tvx"), denseNumbers());
    QString ascii = writeFile(QStringLiteral("ascii.tvx"), asciiTexts());
};

const Documents& documents()
{
    static const Documents d;
    return d;
}

void open(benchmark::State& state, const QString& path, bool beside)
{
    streaming_detail::pipelineSettings() = {};
    if (!beside)
        streaming_detail::pipelineSettings().minTextSize = std::numeric_limits<qint64>::max();
    heapcounter::PeakHeap heap;
    long long peakHeap = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<TTervixDoc>();
        heap.start();
        doc->Open(path);
        peakHeap = std::max(peakHeap, heap.stop());
        benchmark::DoNotOptimize(doc->Tervixs().Count());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    streaming_detail::pipelineSettings() = {};
    state.counters["heap_peak_MB"] = double(peakHeap) / 1e6;
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void BM_DenseNumbersInTurn(benchmark::State& state)
{
    open(state, documents().dense, false);
}
void BM_DenseNumbersBeside(benchmark::State& state)
{
    open(state, documents().dense, true);
}
void BM_AsciiTextsInTurn(benchmark::State& state)
{
    open(state, documents().ascii, false);
}
void BM_AsciiTextsBeside(benchmark::State& state)
{
    open(state, documents().ascii, true);
}

BENCHMARK(BM_RefuseGibibyteOfLetters)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefuseGibibyteTextWithoutHeader)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DenseNumbersInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DenseNumbersBeside)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiTextsInTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiTextsBeside)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const meaning = "time per document; below 1.0 means reading beside is faster";
    reporter.printRatio("BM_DenseNumbersBeside", "BM_DenseNumbersInTurn", meaning);
    reporter.printRatio("BM_AsciiTextsBeside", "BM_AsciiTextsInTurn", meaning);
    benchmark::Shutdown();
    return 0;
}
