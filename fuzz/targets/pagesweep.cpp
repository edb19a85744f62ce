// Every page against a controller read back from parameter files the input sets field by field, checked as
// the page tests sweep generated files. The first byte picks the page, the next eight the seed that picks
// the control given a number it cannot hold; then every six bytes set one field the readers read (two bytes
// pick it, four give its value). Files a controller could not send (they do not import without a word, or
// are not written back as read) are passed over. The page is shown and applied without an edit, after a
// do-nothing edit of each control, and with one control given a number it cannot hold; a check that breaks
// aborts with the page, the check, the seed and what broke. TERVIX_SWEEP_PAGE=Granit,Icp keeps to those
// pages (the names of sweepPages()), for a long run on one of them.

#include "editor/application.h"
#include "model/tervix.h"
#include "support/extremefiles.h"
#include "support/readbacksweep.h"

#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The files every input starts from, with their fields, and the document the checks of the files use.
struct Start
{
    Start()
    {
        fillFilesOfEveryPage(*document.t);
        files = readBackParamFiles(*document.t);
        fields = paramFields(*document.t, files);
    }

    ReadBackDocument document;
    TParamFiles files;
    std::vector<ParamField> fields;
};

Start* start = nullptr;
std::vector<const SweepPage*>* pages = nullptr;

quint64 little(const uint8_t* data, size_t size)
{
    quint64 value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= quint64(data[i]) << (8 * i);
    return value;
}

} // namespace

// The font configuration library keeps what it allocates on its first use by a widget past the end of any
// one input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "fuzz_pagesweep";
    static char* argv[] = {name, nullptr};
    // The program's own application object: the pages route their messages through it. It and the start
    // live until the process ends and are never destroyed: at exit, Qt's own statics may be gone first.
    new TGuardedApplication(argc, argv);
    start = new Start;
    pages = new std::vector<const SweepPage*>;
    const QStringList chosen = qEnvironmentVariable("TERVIX_SWEEP_PAGE").split(u',', Qt::SkipEmptyParts);
    for (const SweepPage& page : sweepPages())
        if (chosen.isEmpty() || chosen.contains(QString::fromLatin1(page.name)))
            pages->push_back(&page);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHead = 9;
    constexpr size_t kRecord = 6;
    if (size < kHead || start->fields.empty() || pages->empty())
        return 0;
    const SweepPage& page = *(*pages)[data[0] % pages->size()];
    const quint64 seed = little(data + 1, 8);
    TParamFiles files = start->files;
    for (size_t at = kHead; at + kRecord <= size; at += kRecord) {
        const ParamField& field = start->fields[little(data + at, 2) % start->fields.size()];
        files.insert(field.file, withParamField(files.value(field.file), field, little(data + at + 2, 4)));
    }
    const std::optional<TParamFiles> settled = settledParamFiles(*start->document.t, files);
    if (!settled)
        return 0;
    {
        ReadBackDocument readBack;
        if (!importParamFiles(*readBack.t, *settled).isEmpty())
            return 0;
    }
    PageSweep sweep;
    for (const SweepCheck check : kSweepChecks) {
        const QStringList faults = sweep.faults(*settled, page, check, seed);
        if (!faults.isEmpty()) {
            std::fprintf(stderr, "FINDING pagesweep: page %s, %s, seed %llu: %s\n", page.name,
                         sweepCheckName(check), static_cast<unsigned long long>(seed),
                         faults.join(QStringLiteral(" || ")).toUtf8().constData());
            std::abort();
        }
    }
    return 0;
}
