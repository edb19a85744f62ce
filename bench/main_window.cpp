// The main window on a large installation: 500 controllers with every block populated. Measures loading
// the document, opening it in the window until the tree shows its first level, expanding one controller
// with everything below it, and the memory the window needs for it. The tree steps are set against a plain
// QTreeWidget with the same number of nodes, the load against Qt's JSON parser on the same number of bytes.

#include "app/appimages.h"
#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "editor/application.h"
#include "editor/imagelist.h"
#include "editor/treeview.h"
#include "model/document.h"
#include "ratioreporter.h"
#include "support/modelfill.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kControllers = 500;

QString g_path; // the installation's file

std::unique_ptr<TTervixDoc> buildInstallation()
{
    auto doc = std::make_unique<TTervixDoc>();
    for (int i = 0; i < kControllers; ++i) {
        TTervix& t = *doc->Tervixs().Add();
        // Every property of every block, two items in every collection.
        fillWithDistinctValues(t, 1000 * i, 2);
        t.SetName(QStringLiteral("КП %1").arg(i));
        t.SetSourceIP(QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1));
    }
    return doc;
}

long currentRssKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// The kernel's high-water mark of the resident size since the process started or since resetPeakRss.
// (getrusage is no use here: in a process started by another one it reports the starter's size.)
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void resetPeakRss()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

std::unique_ptr<TTrxFrame> openWindow()
{
    auto frame = std::make_unique<TTrxFrame>();
    frame->Init();
    frame->resize(900, 700);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}

TTervixFolder* controllerFolder(TTrxFrame& frame, int index)
{
    frame.CommonFolder()->SetSubfoldersLoaded(true);
    return static_cast<TTervixFolder*>(frame.CommonFolder()->Subfolders().at(size_t(index)));
}

int countNodes(const QTreeWidgetItem* item)
{
    int count = 0;
    for (int i = 0; i < item->childCount(); ++i)
        count += 1 + countNodes(item->child(i));
    return count;
}

void BM_LoadDocument(benchmark::State& state)
{
    for (auto _ : state) {
        TTervixDoc doc;
        doc.Open(g_path);
        benchmark::DoNotOptimize(doc.Tervixs().Count());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(g_path).size());
}

// Reference: Qt's JSON parser on a document of the same size.
void BM_LoadJsonSameSize(benchmark::State& state)
{
    const qint64 size = QFileInfo(g_path).size();
    QJsonArray items;
    QByteArray text;
    while (text.size() < size) {
        QJsonObject o;
        for (int i = 0; i < 32; ++i)
            o.insert(QStringLiteral("Property%1").arg(i), i * 7 + items.size());
        items.append(o);
        if (items.size() % 256 == 0)
            text = QJsonDocument(items).toJson(QJsonDocument::Indented);
    }
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc.isArray());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// From the open command until the tree has painted the controllers under "Контроллеры".
void BM_OpenUntilFirstLevelShown(benchmark::State& state)
{
    auto frame = openWindow();
    for (auto _ : state) {
        frame->OpenFile(g_path);
        // What the event loop does before the user sees the tree: the column is fitted, then painted.
        QCoreApplication::processEvents();
        frame->TreeView()->viewport()->repaint();
        if (frame->CommonFolder()->Node()->childCount() != kControllers)
            state.SkipWithError("the tree does not show every controller");
    }
    state.counters["nodes"] = kControllers;
}

// Reference: a plain tree of the same number of nodes with texts and icons.
void BM_PlainTreeFirstLevel(benchmark::State& state)
{
    TImageList small(QSize(16, 16));
    TImageList large(QSize(32, 32));
    loadObjectImages(small, large);
    const QIcon icon = small.Icon(6);
    QTreeWidget tree;
    tree.resize(300, 600);
    tree.show();
    for (auto _ : state) {
        tree.clear();
        auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("Контроллеры")});
        for (int i = 0; i < kControllers; ++i)
            new QTreeWidgetItem(root, {QStringLiteral("КП %1").arg(i)});
        for (int i = 0; i < kControllers; ++i)
            root->child(i)->setIcon(0, icon);
        root->setExpanded(true);
        QCoreApplication::processEvents();
        tree.viewport()->repaint();
    }
}

// One controller, from collapsed and never loaded to every node below it open and painted.
void BM_ExpandOneControllerFully(benchmark::State& state)
{
    auto frame = openWindow();
    frame->OpenFile(g_path);
    int nodes = 0;
    int index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TTervixFolder* folder = controllerFolder(*frame, index);
        index = (index + 1) % kControllers;
        folder->SetExpanded(false);
        folder->SetSubfoldersLoaded(false);
        state.ResumeTiming();
        frame->ExpandNodeFully(folder->Node());
        frame->TreeView()->scrollToItem(folder->Node(), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        frame->TreeView()->viewport()->repaint();
        nodes = countNodes(folder->Node());
    }
    state.counters["nodes"] = nodes;
}

// Reference: the same number of nodes in a plain tree, two levels deep, expanded and painted.
void BM_PlainTreeExpand(benchmark::State& state)
{
    const int nodes = int(state.range(0));
    QTreeWidget tree;
    tree.resize(300, 600);
    tree.show();
    for (auto _ : state) {
        tree.clear();
        auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("КП")});
        QTreeWidgetItem* group = nullptr;
        for (int i = 0; i < nodes; ++i) {
            if (i % 4 == 0)
                group = new QTreeWidgetItem(top, {QStringLiteral("Группа %1").arg(i)});
            else
                new QTreeWidgetItem(group, {QStringLiteral("Узел %1").arg(i)});
        }
        tree.expandAll();
        QCoreApplication::processEvents();
        tree.viewport()->repaint();
    }
}

BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJsonSameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenUntilFirstLevelShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTreeFirstLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandOneControllerFully)->Unit(benchmark::kMicrosecond);

// Loading: the resident size while the document loads, over what stays once it is loaded, against the
// size of the file. Then the memory of one run of the program on the installation: the window, the
// document and one controller expanded. Runs in a process of its own, so that nothing the benchmarks
// allocated counts.
int measureMemory(const QString& path)
{
    const double fileKb = double(QFileInfo(path).size()) / 1024;
    {
        auto doc = std::make_unique<TTervixDoc>();
        const long before = currentRssKb();
        resetPeakRss();
        doc->Open(path);
        const long after = currentRssKb();
        const long peak = peakRssKb();
        std::printf("Loading the document (resident, KiB): before %ld, peak %ld, after %ld; peak over after "
                    "%ld = %.2f x the file\n",
                    before, peak, after, peak - after, double(peak - after) / fileKb);
    }
    const long before = currentRssKb();
    auto frame = openWindow();
    const long window = currentRssKb();
    resetPeakRss();
    frame->OpenFile(path);
    frame->TreeView()->viewport()->repaint();
    const long opened = currentRssKb();
    const long openPeak = peakRssKb();
    frame->ExpandNodeFully(controllerFolder(*frame, 0)->Node());
    frame->TreeView()->viewport()->repaint();
    const long expanded = currentRssKb();
    std::printf("Memory (resident, KiB): at start %ld, empty window %ld, document open with its first level "
                "shown %ld (peak while opening %ld = %.2f x the file over it), one controller expanded %ld\n",
                before, window, opened, openPeak, double(openPeak - opened) / fileKb, expanded);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeBenchApplication(argc, argv);

    // The window starts with the document it had last; an empty one would open the controller search.
    // A small document stands for the user's last one, so that opening the installation replaces it.
    QTemporaryDir startDir;
    const QString startPath = startDir.filePath(QStringLiteral("start.tvx"));
    {
        TTervixDoc start;
        start.Tervixs().Add()->SetName(QStringLiteral("КП"));
        start.DoSave(startPath);
    }
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"))
        .setValue(QStringLiteral("RecentFile"), startPath);

    if (argc == 3 && std::strcmp(argv[1], "--measure-memory") == 0)
        return measureMemory(QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("installation.tvx"));
    int controllerNodes = 0;
    {
        const std::unique_ptr<TTervixDoc> doc = buildInstallation();
        doc->DoSave(g_path);
        auto frame = openWindow();
        frame->OpenFile(g_path);
        frame->ExpandNodeFully(controllerFolder(*frame, 0)->Node());
        controllerNodes = countNodes(controllerFolder(*frame, 0)->Node());
    }
    std::printf("Installation: %d controllers, file %lld bytes, %d nodes below one controller\n",
                kControllers, static_cast<long long>(QFileInfo(g_path).size()), controllerNodes);
    benchmark::RegisterBenchmark("BM_PlainTreeExpand", BM_PlainTreeExpand)
        ->Arg(controllerNodes)
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_LoadDocument", "BM_LoadJsonSameSize",
                        "time per file; below 1.0 means ours is faster");
    benchmark::Shutdown();

    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-memory"), g_path});
    memory.waitForFinished(-1);
    return 0;
}
