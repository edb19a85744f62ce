#pragma once

// Every page against a controller read back from generated parameter files, with three checks: the page
// shown and applied without an edit, after a do-nothing edit of each control, and with one field given a
// number it cannot hold. Shared by the test suite and the fuzz target, so faults come back as texts.
//
//   const TParamFiles files = sweepFiles(seed);
//   PageSweep sweep;
//   for (const SweepPage& page : sweepPages())
//       for (const SweepCheck check : kSweepChecks)
//           faults << sweep.faults(files, page, check, seed);

#include "model/document.h"
#include "support/extremefiles.h"

#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <functional>

class PageHarness;
class TPersistent;
class TPropertyFrame;
class TTervix;

// A document with a controller t and the data supplier (10.0.0.2 with a KOMPAS device "D1") its sources
// name. The document's text is what a save writes.
struct ReadBackDocument
{
    ReadBackDocument();
    QByteArray text() const;

    TTervixDoc doc;
    TTervixCollection& controllers = doc.Tervixs();
    TTervix* t = nullptr;
};

// One of everything the files carry, a Granit KP included.
void fillFilesOfEveryPage(TTervix& t);

struct SweepPage
{
    const char* name;
    int kind;
    // The object shown, when not the one the kind's folder shows first.
    std::function<TPersistent*(TTervix&)> object = {};
    // What the page says of a value it cannot hold in the files at their lowest and at their highest;
    // empty where it takes every value.
    QString refusedLowest = {};
    QString refusedHighest = {};
};

// Every page kind that shows what the parameter files carry.
const std::vector<SweepPage>& sweepPages();

enum class SweepCheck {
    // Shown and applied: the files and the document's text as they were read back.
    Unedited,
    // Each control changed and changed back, then applied: the same.
    DoNothingEdit,
    // One control (picked by the seed) given a number it cannot hold, then applied: refused, with a message
    // that names the field, the files, the document's text and both changed flags as before.
    Refusal,
};
inline constexpr std::array kSweepChecks = {SweepCheck::Unedited, SweepCheck::DoNothingEdit,
                                            SweepCheck::Refusal};
const char* sweepCheckName(SweepCheck check);

// One window that shows the pages, each check on a document of its own read from the files. The window
// keeps a page from one object to the next, as the program's window does; the documents live as long as
// the window.
class PageSweep
{
public:
    PageSweep();
    ~PageSweep();
    PageSweep(const PageSweep&) = delete;
    PageSweep& operator=(const PageSweep&) = delete;

    // What breaks the check of the page on a controller that read files; empty when it holds. The seed
    // picks the control of the refusal.
    QStringList faults(const TParamFiles& files, const SweepPage& page, SweepCheck check, quint64 seed);

private:
    // The files and the document's text after the page of a controller that read files stored each choice
    // it shows as chosen anew, and nothing else; nothing when that is refused.
    std::optional<std::pair<TParamFiles, QByteArray>> choicesAsShown(const TParamFiles& files,
                                                                     const SweepPage& page);

    std::deque<ReadBackDocument> m_documents;
    std::unique_ptr<PageHarness> m_harness;
};

// Reads files into the controller of a document of its own and shows the page of kind for the object objectOf
// picks, twice, each time on a fresh document: applied without an edit, then applied after edit (which
// changes controls and changes them back). Either time nothing is refused or asked, and the files and the
// document's text come out as read.
void expectKeptThroughPage(const TParamFiles& files, int kind,
                           const std::function<TPersistent*(TTervix&)>& objectOf,
                           const std::function<void(TPropertyFrame& page, PageHarness& h)>& edit);

// The files of set seed: every page's files, each field drawn from seed.
TParamFiles sweepFiles(quint64 seed);

// The lines that differ between two texts, each as "line N: before / after", at most limit of them.
QStringList differingLines(const QByteArray& before, const QByteArray& after, int limit = 3);
