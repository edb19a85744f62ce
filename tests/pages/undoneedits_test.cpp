// The Konus, AIST, TM800A, TM512 and TK-113 pages over controllers read back: every control changed and
// changed back by hand, then applied, leaves the document's text and the controller's files as they were.
// The controllers hold their fields at either end, every block filled, rows the pages would refuse, and
// option words with every bit pattern a seeded generator gives.

#include "app/trxkinds.h"
#include "model/aist.h"
#include "model/konus.h"
#include "model/servers.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "model/tk113.h"
#include "model/tm512.h"
#include "model/tm800a.h"
#include "pages/vclspinedit.h"
#include "support/extremefiles.h"
#include "support/modelfill.h"
#include "support/pagefields.h"
#include "support/pageharness.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// A document with two controllers. t is added by its member initialiser, which runs before the
// constructor body, so t comes first and the controller with the source address and device D1
// second.
struct Installation
{
    Installation()
    {
        TTervix& supplier = *controllers.Add();
        supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
        supplier.Kompas().Devices().Add()->SetName(QStringLiteral("D1"));
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
};

// Option words of every pattern, groups of every shape, AIST entries of every bit and conversion.
void holdRandomWords(TTervix& t, std::mt19937& random)
{
    // Each value is drawn in call order from one generator, so the order of the calls below fixes
    // which number lands where for a given seed.
    const auto word = [&random] { return quint32(random()); };
    const auto byte = [&random] { return quint8(random()); };
    TKonusDevices& konus = t.KonusDevices();
    konus.SetOptions(word());
    konus.SetRTSActiveValue(byte());
    // Items(0) must already exist: readBackSets calls this only after fillEveryParamBlock.
    konus.Items(0)->SetOptions(word());
    t.KonusPuPu().SetOptions(word());
    for (TKonusGroups* groups : {&konus.Items(0)->TSGroups(), &konus.Items(0)->TUGroups()})
        groups->Add()->SetGrpNum(byte());
    t.KonusPuPu().TITGroups().Add()->SetGrpNum(quint16(random()));
    t.Tm512Devices().Items(0)->SetOptions(word());
    t.Tm800aDevices().Items(0)->SetOptions(word());
    t.Tm800aDevices().Items(0)->RecvSCycles().Add()->SetSCNumber(byte());
    t.TK113().SetOptions(word());
    t.TK113().TuTable().Add()->SetExecTime(quint16(random()));
    TAist& aist = t.Aist();
    aist.SetOptions(word());
    // Modes 0, 1 and 2.
    aist.SetMode(TAistMode(random() % 3));
    for (TAistAddressMap* map : {&aist.AddressMap(), &aist.AddressMapRecv()}) {
        for (int i = 0; i < 3; ++i) {
            TAistAddressEntry& e = *map->Add();
            e.SetAistAddress(byte());
            // About half the entries get bit 0 and the rest any byte, which may itself be 0. The
            // source type then follows from whether the bit is 0.
            e.SetAistBit(quint8(random() % 2 ? 0 : byte()));
            e.SetSourceType(e.AistBit() != 0 ? AistSourceBit : AistSourceWord);
            // Every conversion from 0 up to AistConversionInvert inclusive.
            e.SetConversion(TAistConversion(random() % (AistConversionInvert + 1)));
            e.SetSource(QString::number(random() % 65536));
        }
    }
}

// A set of controller files with the name SCOPED_TRACE reports when a check on that set fails.
struct FileSet
{
    std::string name;
    TParamFiles files;
};

// Eight sets: the lowest and highest values the fields take, then seeds 0 to 5. Seed 0 keeps the
// filled blocks as they are, while seeds 1 to 5 first add random words. Each set starts from a
// fresh Installation.
std::vector<FileSet> readBackSets()
{
    std::vector<FileSet> sets;
    for (const bool highest : {false, true}) {
        Installation start;
        fillEveryParamBlock(*start.t);
        sets.push_back({highest ? "highest" : "lowest", extremeParamFiles(*start.t, highest)});
    }
    for (unsigned seed = 0; seed < 6; ++seed) {
        Installation start;
        fillEveryParamBlock(*start.t);
        std::mt19937 random(seed);
        if (seed > 0)
            holdRandomWords(*start.t, random);
        sets.push_back({"seed " + std::to_string(seed), writeParamFiles(*start.t)});
    }
    return sets;
}

// Empties the cell in row 0 of column as a user does: into the cell, select all, Delete, into another cell.
void emptyCell(QAbstractItemView* view, int column)
{
    const QModelIndex cell = view->model()->index(0, column);
    view->setFocus();
    view->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    // Opens an editor only where none sits on the cell yet.
    if (!view->indexWidget(cell))
        view->edit(cell);
    // A cell whose editor is not a line edit is not changed; it is only left.
    if (auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell))) {
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
    }
    // Leaving for another cell in row 0 commits the empty text: column 1, or column 0 when column
    // 0 was emptied.
    view->setCurrentIndex(view->model()->index(0, column == 0 ? 1 : 0));
    QCoreApplication::processEvents();
}

// Changes the control and puts it back as a user would; false where it has nothing to change.
bool changeAndChangeBack(QWidget* page, QWidget* control, int field)
{
    const QString before = controlState(control);
    // The radio buttons checked before the edit, so that a changed selection can be put back by
    // clicking them again.
    QList<QRadioButton*> checked;
    for (QRadioButton* radio : page->findChildren<QRadioButton*>())
        if (radio->isChecked())
            checked << radio;
    auto* combo = qobject_cast<QComboBox*>(control);
    const int index = combo ? combo->currentIndex() : -1;
    auto* view = qobject_cast<QAbstractItemView*>(control);
    // Row 0's text in this field. An empty one is restored by emptying the cell, since typing
    // nothing would not change it.
    const QString cell = view ? view->model()->index(0, field).data().toString() : QString();
    QStringList tried;
    // A field editControl leaves alone is neither put back nor compared.
    if (!editControl(control, field, tried))
        return false;
    if (qobject_cast<QRadioButton*>(control)) {
        for (QRadioButton* radio : checked)
            if (!radio->isChecked())
                radio->click();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->click();
    } else if (combo) {
        // Steps one item at a time towards the saved index, at most count steps, so the loop ends
        // even where a step does not move.
        for (int i = 0; i < combo->count() && combo->currentIndex() != index; ++i)
            QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    } else if (qobject_cast<VclSpinEdit*>(control) || qobject_cast<QLineEdit*>(control)) {
        retypeText(control, before);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        memo->moveCursor(QTextCursor::End);
        // The edit appended at the end: if the text grew from 4 to 7 characters, three Backspaces
        // remove what was added.
        const qsizetype added = memo->toPlainText().size() - before.size();
        for (qsizetype i = 0; i < added; ++i)
            QTest::keyClick(memo, Qt::Key_Backspace);
    } else if (view) {
        if (cell.isEmpty())
            emptyCell(view, field);
        else
            typeIntoCell(view, field, cell);
    }
    QCoreApplication::processEvents();
    // The control must show exactly its state from before the edit; its name tells which one
    // failed.
    EXPECT_EQ(controlState(control), before) << controlName(control).toStdString();
    return true;
}

TEST(UndoneEditsTest, EveryControlChangedAndChangedBackLeavesTheDocumentAsItWas)
{
    const int kinds[] = {TrxKind::KonusRoot,    TrxKind::KonusPu,     TrxKind::KonusPuPu, TrxKind::Aist,
                         TrxKind::TM800ADevice, TrxKind::TM512Device, TrxKind::TK113};
    for (const FileSet& set : readBackSets()) {
        SCOPED_TRACE(set.name);
        for (const int kind : kinds) {
            SCOPED_TRACE(kind);
            Installation doc;
            // Every set must import without a log line, so the document starts from exactly those
            // files.
            ASSERT_EQ(importParamFiles(*doc.t, set.files), QStringList{});
            // The text and files before any page binds: the baseline every undone edit must return
            // to.
            const QString text = ComponentToString(doc.controllers);
            const TParamFiles files = writeParamFiles(*doc.t);
            PageHarness h;
            TPropertyFrame* page = h.Bind<TPropertyFrame>(kind, PageObject(*doc.t, kind));
            ASSERT_NE(page, nullptr);
            // Message boxes raised by the edits may go unanswered here; any texts they left are
            // checked to be none after Apply.
            h.boxes().allowUnanswered();
            for (QWidget* control : inputControls(page)) {
                // Disabled and hidden controls cannot be changed by a user, so they are skipped.
                if (!control->isEnabled() || control->isHidden())
                    continue;
                showControl(control);
                // A control with several fields, such as a grid's columns, is changed and changed
                // back once per field.
                for (int field = 0; field < controlFields(control); ++field)
                    changeAndChangeBack(page, control, field);
            }
            // The page is marked modified before Apply even though every control ends as it began.
            h.frame()->SetPageModified(true);
            EXPECT_TRUE(h.Apply());
            EXPECT_EQ(h.errors(), QStringList{});
            EXPECT_EQ(h.boxes().texts(), QStringList{});
            EXPECT_EQ(ComponentToString(doc.controllers), text);
            // Besides the document's text, every written file must match; differingFiles names
            // each differing file with its first differing offset and bytes.
            EXPECT_EQ(differingFiles(files, writeParamFiles(*doc.t)), QStringList{});
        }
    }
}

} // namespace
