// The main window on a large installation: 500 controllers with every block populated. Measures starting
// the program on the installation until its tree shows the controllers, loading the document, opening it in
// the window until the tree shows its first level, expanding one controller with everything below it, and
// the memory the window needs for it. Each is set against a reference measured in the same run: the start
// against a plain Qt program that reads JSON of the same size and shows as many nodes, the load against Qt's
// JSON parser on JSON of the document's own shape and size, the tree steps against a plain QTreeWidget with
// the same number of nodes.

#include "app/appimages.h"
#include "app/trxfolders.h"
#include "app/trxframe.h"
#include "bench/benchapplication.h"
#include "bench/documentjson.h"
#include "bench/heapcounter.h"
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
#include <QPaintEvent>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kControllers = 500;

QString g_path;     // the installation's file
QString g_jsonPath; // JSON of the installation's shape and size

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

// JSON of the installation's own shape, its controllers repeated or left out until it is as long as the
// document's text.
QByteArray documentShapedJson(const TTervixDoc& doc, qint64 size)
{
    QJsonObject root = toJson(doc).toObject();
    QJsonArray controllers;
    for (const auto& t : doc.Tervixs())
        controllers.append(toJson(*t));
    const auto withControllers = [&](qsizetype count) {
        QJsonArray some;
        for (qsizetype i = 0; i < count; ++i)
            some.append(controllers.at(i % controllers.size()));
        root.insert(QStringLiteral("Tervixs"), some);
        return QJsonDocument(root).toJson(QJsonDocument::Indented);
    };
    qsizetype count = controllers.size();
    QByteArray json = withControllers(count);
    for (int pass = 0; pass < 3 && json.size() != size; ++pass) {
        count = std::max<qsizetype>(1, qsizetype(double(count) * double(size) / double(json.size()) + 0.5));
        json = withControllers(count);
    }
    return json;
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
    // The online watch has a benchmark of its own; here its ticks, a turn of the event loop at a time,
    // would fall into the expands measured.
    frame->NetSettings().OnlineIntervalMs = 3600000;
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

// Reference: Qt's JSON parser on a file of the same size and of the document's own shape: nested objects,
// arrays of them, strings and numbers as the document has them.
void BM_LoadJsonSameShape(benchmark::State& state)
{
    for (auto _ : state) {
        QFile file(g_jsonPath);
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("the JSON file cannot be read");
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        benchmark::DoNotOptimize(doc.isObject());
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(g_jsonPath).size());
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

// The timed parts of the expanding benchmarks, apart so that an instruction count can take them alone
// (valgrind --tool=callgrind --toggle-collect='*expandAndShow*' --toggle-collect='*plainExpandAndShow*').
Q_NEVER_INLINE void expandAndShow(TTrxFrame& frame, TTervixFolder* folder)
{
    frame.ExpandNodeFully(folder->Node());
    frame.TreeView()->scrollToItem(folder->Node(), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    frame.TreeView()->viewport()->repaint();
}

Q_NEVER_INLINE void plainExpandAndShow(QTreeWidget& tree, int nodes)
{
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

// One controller, from collapsed and never loaded to every node below it open and painted.
void BM_ExpandOneControllerFully(benchmark::State& state)
{
    auto frame = openWindow();
    frame->OpenFile(g_path);
    int nodes = 0;
    int index = 0;
    TTervixFolder* previous = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        // The tree as the user expands a controller: its first level shown, the last controller closed.
        if (previous) {
            previous->SetExpanded(false);
            previous->SetSubfoldersLoaded(false);
        }
        TTervixFolder* folder = controllerFolder(*frame, index);
        index = (index + 1) % kControllers;
        previous = folder;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        expandAndShow(*frame, folder);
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
    for (auto _ : state)
        plainExpandAndShow(tree, nodes);
}

qint64 nanoseconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Ends a start-up run at the first paint of a view that shows what `shown` waits for: paints it, prints
// the wall time since `startNs` (the starter's monotonic clock just before it started this process) and
// the process's CPU time, in nanoseconds, and leaves at once.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget* view, qint64 startNs, std::function<bool()> shown)
        : m_startNs(startNs), m_shown(std::move(shown))
    {
        view->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !m_shown())
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        std::printf("%lld %lld\n", static_cast<long long>(nanoseconds(CLOCK_MONOTONIC) - m_startNs),
                    static_cast<long long>(nanoseconds(CLOCK_PROCESS_CPUTIME_ID)));
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    qint64 m_startNs;
    std::function<bool()> m_shown;
};

// The program as app/main.cpp starts it, on the document it had last (the installation).
int startWindow(int& argc, char** argv, qint64 startNs)
{
    const auto app = makeBenchApplication(argc, argv);
    Application().SetTitle(QStringLiteral("TERVIX Configurator"));
    app->setWindowIcon(applicationIcon());
    TTrxFrame frame;
    frame.Init();
    const FirstPaint paint(frame.TreeView()->viewport(), startNs, [&frame] {
        const TTrxCommonFolder* common = frame.CommonFolder();
        return common && common->Node() && common->Node()->isExpanded() &&
               common->Node()->childCount() == kControllers;
    });
    frame.show();
    return app->exec();
}

// Reference: a plain Qt program that reads a JSON file and shows a tree of as many controllers, by name.
int startJsonTree(int& argc, char** argv, const QString& path, qint64 startNs)
{
    const auto app = makeBenchApplication(argc, argv);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonArray controllers = doc.object().value(QStringLiteral("Tervixs")).toArray();
    if (controllers.isEmpty())
        return 1;
    TImageList small(QSize(16, 16));
    TImageList large(QSize(32, 32));
    loadObjectImages(small, large);
    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("Контроллеры")});
    for (int i = 0; i < kControllers; ++i) {
        const QJsonObject controller = controllers.at(i % controllers.size()).toObject();
        auto* node = new QTreeWidgetItem(root, {controller.value(QStringLiteral("Name")).toString()});
        node->setIcon(0, small.Icon(6));
    }
    root->setExpanded(true);
    const FirstPaint paint(tree.viewport(), startNs, [] { return true; });
    tree.resize(900, 700);
    tree.show();
    return app->exec();
}

struct StartTimes
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Starts this program in one of its start-up modes: the wall and process CPU time it reports for its first
// paint, or nothing when it reported none.
std::optional<StartTimes> startOnce(const QStringList& arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList(arguments) << QString::number(nanoseconds(CLOCK_MONOTONIC)));
    child.waitForFinished(-1);
    const QList<QByteArray> times = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitCode() != 0 || times.size() != 2)
        return std::nullopt;
    return StartTimes{times[0].toDouble() / 1e6, times[1].toDouble() / 1e6};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians the start pairs measured, for the lines under the table.
StartTimes g_startMedian;
StartTimes g_plainStartMedian;

// From main() until the tree shows the installation's controllers, against a plain Qt program from main()
// until its tree shows as many controllers read from JSON of the same size. Each iteration is one fresh
// process of each, the one to go first alternating, so that neither always meets the caches and the load
// the other left; the counters are medians over the pairs, which a busy machine moves less than means.
void BM_StartAgainstPlainJsonTree(benchmark::State& state)
{
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"))
        .setValue(QStringLiteral("RecentFile"), g_path);
    const QStringList window{QStringLiteral("--start-window")};
    const QStringList plain{QStringLiteral("--start-json"), g_jsonPath};
    std::vector<double> wall[2];
    std::vector<double> cpu[2];
    bool windowFirst = true;
    for (auto _ : state) {
        for (const int which : windowFirst ? std::array{0, 1} : std::array{1, 0}) {
            const std::optional<StartTimes> times = startOnce(which == 0 ? window : plain);
            if (!times) {
                state.SkipWithError("a start-up run reported no first paint");
                return;
            }
            wall[which].push_back(times->wallMs);
            cpu[which].push_back(times->cpuMs);
        }
        windowFirst = !windowFirst;
    }
    g_startMedian = {median(wall[0]), median(cpu[0])};
    g_plainStartMedian = {median(wall[1]), median(cpu[1])};
    state.counters["wall_ms"] = g_startMedian.wallMs;
    state.counters["cpu_ms"] = g_startMedian.cpuMs;
    state.counters["plain_wall_ms"] = g_plainStartMedian.wallMs;
    state.counters["plain_cpu_ms"] = g_plainStartMedian.cpuMs;
}

BENCHMARK(BM_StartAgainstPlainJsonTree)->Iterations(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJsonSameShape)->Unit(benchmark::kMillisecond);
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
        heapcounter::PeakHeap heap;
        heap.start();
        doc->Open(path);
        const long long peakHeap = heap.stop();
        const long after = currentRssKb();
        const long peak = peakRssKb();
        std::printf("Loading the document (resident, KiB): before %ld, peak %ld, after %ld; peak over after "
                    "%ld = %.2f x the file\n",
                    before, peak, after, peak - after, double(peak - after) / fileKb);
        std::printf("Loading the document: peak heap %.2f MB = %.2f x the file (at most 1.5); the loaded "
                    "document holds %.2f MB\n",
                    double(peakHeap) / 1e6, double(peakHeap) / 1024 / fileKb, double(heap.held()) / 1e6);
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
    // The start-up runs, each in a process of its own.
    if (argc == 3 && std::strcmp(argv[1], "--start-window") == 0)
        return startWindow(argc, argv, std::atoll(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--start-json") == 0)
        return startJsonTree(argc, argv, QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));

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
    g_jsonPath = dir.filePath(QStringLiteral("installation.json"));
    int controllerNodes = 0;
    {
        const std::unique_ptr<TTervixDoc> doc = buildInstallation();
        doc->DoSave(g_path);
        QFile json(g_jsonPath);
        if (!json.open(QIODevice::WriteOnly) ||
            json.write(documentShapedJson(*doc, QFileInfo(g_path).size())) < 0)
            return 1;
        auto frame = openWindow();
        frame->OpenFile(g_path);
        frame->ExpandNodeFully(controllerFolder(*frame, 0)->Node());
        controllerNodes = countNodes(controllerFolder(*frame, 0)->Node());
    }
    std::printf("Installation: %d controllers, file %lld bytes, %d nodes below one controller; JSON of its "
                "shape %lld bytes\n",
                kControllers, static_cast<long long>(QFileInfo(g_path).size()), controllerNodes,
                static_cast<long long>(QFileInfo(g_jsonPath).size()));
    benchmark::RegisterBenchmark("BM_PlainTreeExpand", BM_PlainTreeExpand)
        ->Arg(controllerNodes)
        ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    QSettings(QStringLiteral("Kalmorant"), QStringLiteral("TervixCfg"))
        .setValue(QStringLiteral("RecentFile"), startPath);
    if (g_plainStartMedian.wallMs > 0 && g_plainStartMedian.cpuMs > 0) {
        std::printf(
            "Start until the document is shown / plain Qt start, medians of pairs: wall %.1f / %.1f ms = "
            "%.2f; process CPU %.1f / %.1f ms = %.2f (at most 0.75)\n",
            g_startMedian.wallMs, g_plainStartMedian.wallMs, g_startMedian.wallMs / g_plainStartMedian.wallMs,
            g_startMedian.cpuMs, g_plainStartMedian.cpuMs, g_startMedian.cpuMs / g_plainStartMedian.cpuMs);
    }
    reporter.printRatio("BM_LoadDocument", "BM_LoadJsonSameShape", "wall time per file; at most 0.40");
    reporter.printCpuRatio("BM_LoadDocument", "BM_LoadJsonSameShape", "CPU time per file; at most 0.40");
    reporter.printRatio("BM_OpenUntilFirstLevelShown", "BM_PlainTreeFirstLevel", "wall time");
    const std::string plainExpand = "BM_PlainTreeExpand/" + std::to_string(controllerNodes);
    reporter.printRatio("BM_ExpandOneControllerFully", plainExpand, "wall time; at most 2.0");
    reporter.printCpuRatio("BM_ExpandOneControllerFully", plainExpand, "CPU time; at most 2.0");
    benchmark::Shutdown();

    QProcess memory;
    memory.setProcessChannelMode(QProcess::ForwardedChannels);
    memory.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-memory"), g_path});
    memory.waitForFinished(-1);
    return 0;
}
