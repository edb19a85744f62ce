// Writing the parameter archives of every controller of a large installation, as "Обновить параметры всем"
// does: each controller takes data from 20 other controllers, and its IEC address map of 1,000 entries
// names its suppliers symbolically ("supplier\signal"). Measured against saving the same document's text in
// the same run, at 500 controllers and at twice as many.

#include "model/binarystream.h"
#include "model/files/clientdat.h"
#include "model/document.h"
#include "model/streaming.h"
#include "ratioreporter.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kSuppliers = 20;
constexpr int kIecEntries = 1000;
constexpr int kKompasDevices = 4;

// Every fifth controller has no name: it is known by its address, and only such a supplier can be named by
// a server's address in the symbolic sources of a map subscription.
QString controllerName(int i)
{
    return i % 5 ? QStringLiteral("КП %1").arg(i) : QString();
}

QString controllerAddress(int i)
{
    return QStringLiteral("10.%1.%2.%3").arg(i / 62500).arg(i / 250 % 250).arg(i % 250 + 1);
}

std::unique_ptr<TTervixDoc> buildInstallation(int controllers)
{
    auto doc = std::make_unique<TTervixDoc>();
    for (int i = 0; i < controllers; ++i) {
        TTervix& t = *doc->Tervixs().Add();
        t.SetName(controllerName(i));
        t.SetSourceIP(controllerAddress(i));
        for (int d = 0; d < kKompasDevices; ++d) {
            TKompasDevice& device = *t.Kompas().Devices().Add();
            device.SetName(QStringLiteral("D%1").arg(d + 1));
            device.SetStartingAddressTS(quint16(1000 * d));
            device.SetStartingAddressTIT(quint16(1000 * d + 500));
        }
    }
    for (int i = 0; i < controllers; ++i) {
        TTervix& t = *doc->Tervixs()[i];
        // The suppliers follow the controller; a server names its supplier by address.
        for (int s = 0; s < kSuppliers; ++s) {
            const int supplier = (i + 1 + s) % controllers;
            TServer& server = *t.Servers().Add();
            server.SetIP(controllerAddress(supplier));
            server.SetPort(10000);
            TClientSubscr& range = *server.Subscrs().Add();
            range.SetStartingAddress(1);
            range.SetCount(64);
            range.SetTargetAddress(quint16(100 + 64 * s));
            TClientSubscr& map = *server.Subscrs().Add();
            map.SetKind(CSKindMap);
            for (int m = 0; m < 8; ++m) {
                TAddressMapItem& item = *map.AddressMap().Add();
                if (!controllerName(supplier).isEmpty())
                    item.SetSource(QStringLiteral("%1.%2").arg(100 + m).arg(m));
                else if (m % 2)
                    item.SetSource(QStringLiteral("D%1\\TS\\%2.%3").arg(m % 4 + 1).arg(m + 1).arg(m % 8 + 1));
                else
                    item.SetSource(QStringLiteral("D%1\\TIT\\%2").arg(m % 4 + 1).arg(m + 1));
                item.SetLocalAddress(2000 + 8 * s + m);
            }
        }
        // The IEC map names its suppliers by name (or address), in any letter case, spread over all of them.
        for (int e = 0; e < kIecEntries; ++e) {
            const int supplier = (i + 1 + e % kSuppliers) % controllers;
            TIECAddressEntry& entry = *t.IecAddressMap().Add();
            const QString key =
                controllerName(supplier).isEmpty() ? controllerAddress(supplier) : controllerName(supplier);
            const QString name = e % 3 ? key : key.toLower();
            entry.SetSource(name + QStringLiteral("\\D1\\TS\\%1").arg(e % 128 + 1));
            entry.SetSourceType(e % 2 ? IecSourceTS : IecSourceTIT);
            entry.SetSourceAddress(quint16(e));
            entry.SetSourceBit(quint8(e % 8));
            entry.SetIECAddress(quint32(1000 + e));
        }
    }
    return doc;
}

const TTervixDoc& installation(int controllers)
{
    static std::map<int, std::unique_ptr<TTervixDoc>> docs;
    std::unique_ptr<TTervixDoc>& doc = docs[controllers];
    if (!doc)
        doc = buildInstallation(controllers);
    return *doc;
}

// Writes every controller's archive, one at a time as they go to the controllers, with the controller index
// built once for all of them. Returns the bytes written; `hash` (optional) takes every archive in turn.
qint64 writeEveryArchive(const TTervixDoc& doc, QCryptographicHash* hash = nullptr)
{
    const TControllerIndex controllers(&doc.Tervixs());
    qint64 bytes = 0;
    for (int i = 0; i < doc.Tervixs().Count(); ++i) {
        TTervix& t = *doc.Tervixs()[i];
        TBinaryWriter archive;
        t.SaveParamArchive(archive, t.UseOldVersionParam(), &controllers);
        bytes += archive.size();
        if (hash)
            hash->addData(archive.data());
    }
    return bytes;
}

void BM_WriteEveryArchive(benchmark::State& state)
{
    const TTervixDoc& doc = installation(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = writeEveryArchive(doc));
    state.counters["archive_bytes"] = double(bytes);
}

void BM_SaveText(benchmark::State& state)
{
    const TTervixDoc& doc = installation(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = ComponentToText(doc);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = double(bytes);
}

BENCHMARK(BM_WriteEveryArchive)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveText)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // What the archives hold, so that two builds can be shown to write the same bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const qint64 bytes = writeEveryArchive(installation(500), &hash);
    std::printf(
        "Installation: 500 controllers, %d suppliers and %d IEC map entries each; archives %lld bytes, "
        "SHA-256 %s\n",
        kSuppliers, kIecEntries, static_cast<long long>(bytes), hash.result().toHex().constData());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_WriteEveryArchive/500", "BM_SaveText/500", "at most 0.6 of saving the text");
    reporter.printRatio("BM_WriteEveryArchive/1000", "BM_SaveText/1000", "at most 0.6 of saving the text");
    reporter.printRatio("BM_WriteEveryArchive/1000", "BM_WriteEveryArchive/500",
                        "about 2: linear in the installation");
    benchmark::Shutdown();
    return 0;
}
