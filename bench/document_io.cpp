// Saving and loading a large installation in the document's text form, measured against Qt's JSON
// writer and parser on a JSON document with the same objects and values.

#include "bench/documentjson.h"
#include "model/document.h"
#include "model/streaming.h"
#include "ratioreporter.h"
#include "support/modelfill.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Each controller gets every property filled, plus a server list of kSignalLines lines. The text
// and JSON sizes therefore grow with both numbers.
constexpr int kControllers = 200;
constexpr int kSignalLines = 100;

// Each line has a number from 1000, the kind TIT for every third line (i = 0, 3, ...) and TS
// otherwise, a Cyrillic signal path and a comment. For example, controller 18, i = 4 gives "1004
// TS КП1\сигнал_4 // выключатель фидера 4", since 18 % 17 = 1. Lines are joined by CRLF with none
// after the last.
QString signalList(int controller)
{
    QStringList lines;
    for (int i = 0; i < kSignalLines; ++i)
        lines << QStringLiteral("%1 %2 КП%3\\сигнал_%4 // выключатель фидера %4")
                     .arg(1000 + i)
                     .arg(i % 3 ? "TS" : "TIT")
                     .arg(controller % 17)
                     .arg(i);
    return lines.join("\r\n");
}

std::unique_ptr<TTervixDoc> buildInstallation()
{
    auto doc = std::make_unique<TTervixDoc>();
    // The four parameter sets are seeded 0, 7, 14 and 21.
    for (int i = 0; i < 4; ++i)
        fillWithDistinctValues(*doc->ControllerParameters().Add(), 7 * i);
    for (int i = 0; i < kControllers; ++i) {
        TTervix& t = *doc->Tervixs().Add();
        // Every property of every block that exists, two items per collection.
        fillWithDistinctValues(t, 1000 * i, 2);
        t.SetName(QStringLiteral("КП %1").arg(i));
        t.SetSourceIP(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
        t.SetServersList(signalList(i));
    }
    return doc;
}

// Members initialize in declaration order: text and json read doc, and jsonText reads json. Moving
// doc below them would use it before it exists.
struct Fixture
{
    std::unique_ptr<TTervixDoc> doc = buildInstallation();
    QByteArray text = ComponentToText(*doc);
    QJsonDocument json{toJson(*doc).toObject()};
    QByteArray jsonText = json.toJson(QJsonDocument::Indented);
};

const Fixture& fixture()
{
    static const Fixture f;
    return f;
}

void BM_SaveText(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComponentToText(*f.doc));
    state.SetBytesProcessed(state.iterations() * f.text.size());
}

void BM_LoadText(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        // A fresh document per iteration puts its construction and destruction inside the timed
        // loop.
        TTervixDoc doc;
        ReadComponentBytes(doc, f.text, TStreamFormat::Auto,
                           [](const QString&, bool& handled) { handled = true; });
        benchmark::DoNotOptimize(doc.Tervixs().Count());
    }
    state.SetBytesProcessed(state.iterations() * f.text.size());
}

void BM_SaveJson(benchmark::State& state)
{
    const Fixture& f = fixture();
    // Only Qt's writer is timed here, since the conversion from the model to JSON happened once,
    // in the fixture.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.json.toJson(QJsonDocument::Indented));
    state.SetBytesProcessed(state.iterations() * f.jsonText.size());
}

void BM_LoadJson(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(f.jsonText);
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(state.iterations() * f.jsonText.size());
}

BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJson)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Builds the shared fixture before any run, so its sizes can be printed first.
    const Fixture& f = fixture();
    std::printf("Installation: %d controllers, text form %lld bytes, JSON %lld bytes\n", kControllers,
                static_cast<long long>(f.text.size()), static_cast<long long>(f.jsonText.size()));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* const meaning = "time per document; below 1.0 means ours is faster";
    // Each ratio divides our time by Qt's time for the same direction, saving or loading.
    reporter.printRatio("BM_SaveText", "BM_SaveJson", meaning);
    reporter.printRatio("BM_LoadText", "BM_LoadJson", meaning);
    benchmark::Shutdown();
    return 0;
}
