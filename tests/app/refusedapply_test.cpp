// A refused apply in the main window changes nothing, whichever way it started: the document keeps its
// text and its changed state, the page keeps what the user typed, and Cancel shows the values from before.

#include "trxframefixture.h"

#include "editor/gridframe.h"
#include "model/streaming.h"
#include "pages/gridtyping.h"
#include "pages/iecclientframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <functional>

namespace {

class RefusedApplyTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        // The filled document and an IEC 104 link in the КП role.
        TTervixDoc doc;
        fillDocument(doc);
        TIecClient* link = doc.Tervixs().Items(0)->IecClients().Add();
        link->SetSlave(false);
        link->SetLan(true);
        link->SetPort(2404);
        link->SetFldCmn(2);
        link->SetFldObj(3);
        link->SetFldCot(2);
        link->SetFldLnk(1);
        doc.DoSave(docPath);
        // Every refused apply shows a message, which the test counts, so boxes may be left
        // unanswered.
        boxes.allowUnanswered();
        start(docPath);
    }

    // The whole document as text, so any change made by a refused apply shows up as a difference.
    QString documentText() const { return ComponentToString(*frame->Document()); }

    void click(QAbstractButton* button)
    {
        // Clicks six pixels in from the left edge, halfway down, then idles so the page's reaction
        // runs before the next step.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        idle();
    }

    static void retypeMemo(QPlainTextEdit* memo, const QString& text)
    {
        memo->setFocus();
        // Selecting everything first makes the typed text replace the memo's content instead of
        // adding to it.
        memo->selectAll();
        typeText(memo, text);
    }

    // Types a grid row of two cells.
    static void typeRow(TGridFrame* grid, int row, const QString& first, const QString& second)
    {
        typeCell(grid->Grid(), row, 0, first);
        typeCell(grid->Grid(), row, 1, second);
    }
};

TEST_F(RefusedApplyTest, ARefusedApplyLeavesTheDocumentAsItWasWhicheverWayItStarted)
{
    struct Way
    {
        const char* what;
        std::function<void()> start;
        // Set only for the tab change, which the loop skips on pages without tabs.
        bool needsTabs;
    };
    const Way ways[] = {
        {"Применить", [&] { click(frame->Page()->ApplyButton()); }, false},
        {"a change of tab",
         [&] {
             auto* tabs = control<QTabWidget>("Pages");
             // Moves to the next tab and wraps from the last to the first, e.g. with three tabs,
             // index 2 goes to 0.
             tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
             idle();
         },
         true},
        {"the tree", [&] { clickNode(controllerFolder(1)); }, false},
        {"Обновить параметры",
         [&] {
             frame->acDeviceParam()->trigger();
             idle();
         },
         false},
    };

    struct Case
    {
        const char* page;
        std::function<TCustomFolder*()> folder;
        // Whether the page has the "Pages" tab widget that the tab-change way needs.
        bool hasTabs;
        // Edits that the page stores before the value it refuses, then that value.
        std::function<void()> edit;
        // The page still shows what was typed.
        std::function<void()> expectTyped;
        // The page shows the values from before the edit.
        std::function<void()> expectBefore;
    };
    const Case cases[] = {
        {"the IEC device page, its protocol changed", [&] { return childOf(block(0, TrxKind::IecRoot), 0); },
         true,
         [&] {
             auto* page = dynamic_cast<TIecClientFrame*>(frame->Page());
             page->Pages->setCurrentWidget(page->tsProto);
             // Typed before the protocol switch, so the refused apply must also keep the switch
             // that came after the port.
             retypeText(page->PortEdit, QStringLiteral("70000"));
             QTabBar* bar = page->ProtocolGroup->tabBar();
             QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
             idle();
             // The field sizes follow the protocol.
             EXPECT_EQ(page->FldObjCombo->currentIndex(), 1);
         },
         [&] {
             EXPECT_EQ(control<QTabWidget>("ProtocolGroup")->currentIndex(), 0);
             EXPECT_EQ(control<QLineEdit>("PortEdit")->text(), QStringLiteral("70000"));
         },
         [&] {
             // Back to tab 1 (104) and port 2404, with FldObjCombo at index 2 for the field size 3
             // saved in SetUp.
             EXPECT_EQ(control<QTabWidget>("ProtocolGroup")->currentIndex(), 1);
             EXPECT_EQ(control<QLineEdit>("PortEdit")->text(), QStringLiteral("2404"));
             EXPECT_EQ(control<QComboBox>("FldObjCombo")->currentIndex(), 2);
         }},
        {"the Granit device page, a flag before the refused field",
         [&] { return childOf(block(0, TrxKind::GranitRoot), 0); }, true,
         [&] {
             auto* noModem = control<QCheckBox>("CheckBoxNoModemProto");
             // Each control's tab is shown before it is used, so the click and the typing reach
             // it.
             showTabOf(control<QTabWidget>("Pages"), noModem);
             click(noModem);
             auto* linkTimeout = control<QWidget>("SpinEditLinkTimeout");
             showTabOf(control<QTabWidget>("Pages"), linkTimeout);
             retypeText(linkTimeout, QStringLiteral("5000000"));
         },
         [&] { EXPECT_TRUE(control<QCheckBox>("CheckBoxNoModemProto")->isChecked()); },
         [&] { EXPECT_FALSE(control<QCheckBox>("CheckBoxNoModemProto")->isChecked()); }},
        {"the controller page", [&] { return controllerFolder(0); }, false,
         [&] {
             retypeText(control<QLineEdit>("NameEdit"), QStringLiteral("ПС Южная"));
             click(control<QCheckBox>("DebugCheck"));
             retypeText(control<QLineEdit>("DebugIPEdit"), QStringLiteral("10.0.0.50"));
             // The name and the debug flag are edited before this port, so the check after the
             // refusal shows they were not stored either.
             retypeText(control<QLineEdit>("DebugPortEdit"), QStringLiteral("70000"));
         },
         [&] { EXPECT_EQ(control<QLineEdit>("NameEdit")->text(), QStringLiteral("ПС Южная")); },
         [&] {
             EXPECT_EQ(control<QLineEdit>("NameEdit")->text(), QStringLiteral("ПС Северная"));
             EXPECT_FALSE(control<QCheckBox>("DebugCheck")->isChecked());
         }},
        {"the AIST page, a block of the controller", [&] { return block(0, TrxKind::Aist); }, false,
         [&] {
             click(control<QRadioButton>("RadioButtonBoth"));
             retypeMemo(control<QPlainTextEdit>("Memo"), QStringLiteral("T: 5 = 500"));
             // A word carries no bit.
             retypeMemo(control<QPlainTextEdit>("MemoRecv"), QStringLiteral("T: 11.2 = 1100"));
         },
         [&] { EXPECT_EQ(control<QPlainTextEdit>("Memo")->toPlainText(), QStringLiteral("T: 5 = 500")); },
         [&] {
             // The server choice the page showed before RadioButtonBoth was clicked.
             EXPECT_TRUE(control<QRadioButton>("ServerCheck")->isChecked());
             EXPECT_EQ(control<QPlainTextEdit>("Memo")->toPlainText(), QString());
         }},
        {"the TM800A page, a table before the refused one",
         [&] { return childOf(block(0, TrxKind::TM800ARoot), 0); }, true,
         [&] {
             auto* receive = control<TGridFrame>("GridTsRecvSubcycle");
             showTabOf(control<QTabWidget>("Pages"), receive);
             typeRow(receive, 0, QStringLiteral("10"), QStringLiteral("100"));
             // Left on the send tab from before (changing to that tab would apply): an IEC address of 0,
             // which is refused.
             auto* send = control<TGridFrame>("GridTsSendSubcycle");
             send->SetCell(0, 0, QStringLiteral("11"));
             send->SetCell(1, 0, QStringLiteral("0"));
         },
         [&] { EXPECT_EQ(control<TGridFrame>("GridTsRecvSubcycle")->GetCell(1, 0), QStringLiteral("100")); },
         [&] { EXPECT_EQ(control<TGridFrame>("GridTsRecvSubcycle")->GetCell(1, 0), QString()); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TCustomFolder* folder = c.folder();
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_EQ(frame->Folder(), folder);
        // Kept so the checks can show that the refused apply did not rename the tree node.
        const QString caption = folder->Node()->text(0);
        int attempt = 0;
        for (const Way& way : ways) {
            if (way.needsTabs && !c.hasTabs)
                continue;
            SCOPED_TRACE(way.what);
            // The document's changed state, unchanged or not, stays what it was.
            const bool modified = attempt++ % 2 == 1;
            frame->SetModified(modified);
            const QString before = documentText();
            const size_t messages = boxes.texts().size();
            // The edit is made again for each way. Cancel at the end restores the page, so every
            // way starts from the same values.
            c.edit();
            ASSERT_TRUE(frame->PageModified());
            way.start();
            // Exactly one message per refused apply.
            EXPECT_EQ(boxes.texts().size(), messages + 1);
            EXPECT_EQ(documentText(), before);
            EXPECT_EQ(frame->Modified(), modified);
            EXPECT_TRUE(frame->PageModified());
            // The selection stays on the page's folder, even for the way that clicked another
            // controller.
            EXPECT_EQ(frame->Folder(), folder);
            EXPECT_EQ(folder->Node()->text(0), caption);
            c.expectTyped();

            // Cancel drops the typed values; the document and its changed flag must still match
            // what they were before the edit.
            click(frame->Page()->CancelButton());
            EXPECT_FALSE(frame->PageModified());
            c.expectBefore();
            EXPECT_EQ(documentText(), before);
            EXPECT_EQ(frame->Modified(), modified);
        }
    }
}

} // namespace
