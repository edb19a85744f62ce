// The client subscription, KOMPAS and signal conversion pages in the main window: opened from the tree,
// the driver's apply renaming its devices, the device page's dialogs, and map edits kept by the document.

#include "trxframefixture.h"

#include "editor/gridframe.h"
#include "pages/formtuforpunu.h"
#include "pages/kompasdeviceadditionaldialog.h"
#include "support/modaldialog.h"
#include "support/pageharness.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

class TrxPageFlowsTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        // TrxFrameFixture::SetUp runs first, so start() opens the document at docPath in a
        // prepared fixture. Every test here therefore begins with the main window showing that
        // document.
        start(docPath);
    }

    TCustomFolder* kompasRoot() { return block(0, TrxKind::KompasRoot); }
    TCustomFolder* serverGroup() { return block(0, TrxKind::ServerGroup); }
    // The client subscription is taken as child 0 of the first Server-kind folder under the server
    // group of block 0.
    TCustomFolder* clientSubscr() { return childOf(childOfKind(serverGroup(), TrxKind::Server), 0); }

    template <class W> W* control(const char* name)
    {
        // With no page shown this gives null. The EXPECT_NE records a failure that names the
        // control but does not stop the test, so callers still get the null pointer.
        W* w = frame->Page() ? frame->Page()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(QAbstractButton* button)
    {
        // The click lands 6 pixels from the left edge at half height instead of at the default
        // centre. That is where a check box or radio button draws its indicator in a left-to-right
        // layout.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        idle();
    }
};

TEST_F(TrxPageFlowsTest, ThePagesOpenFromTheTree)
{
    struct Case
    {
        // A lambda, so the folder is looked up only when its case runs, after earlier cases have
        // changed the selection.
        std::function<TCustomFolder*()> folder;
        const char* pageClass;
    };
    const Case cases[] = {
        {[&] { return clientSubscr(); }, "TClientSubscrFrame"},
        {[&] { return kompasRoot(); }, "TKompasFrame"},
        {[&] { return childOf(kompasRoot(), 1); }, "TKompasDeviceFrame"},
        {[&] { return childOfKind(serverGroup(), TrxKind::ServerConv); }, "TServersConvFrame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageClass);
        TCustomFolder* folder = c.folder();
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_TRUE(frame->Page());
        EXPECT_FALSE(frame->Page()->isHidden());
        // className gives the most derived QObject class of the shown page, so a more general page
        // shown in its place fails here.
        EXPECT_EQ(frame->Page()->metaObject()->className(), QByteArray(c.pageClass));
    }
}

TEST_F(TrxPageFlowsTest, TheDriversApplyRenamesItsDevicesByTheMode)
{
    select(kompasRoot());
    EXPECT_EQ(childOf(kompasRoot(), 1)->GetCaption(), QStringLiteral("КП-2"));
    click(control<QRadioButton>("ListenModeCheck"));
    QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
    idle();
    // The model's mode is checked first. Then the folder caption and the tree node's column 0 text
    // are checked separately, because each is kept apart from the other.
    EXPECT_EQ(controller(0)->Kompas().Mode(), KompasModeListen);
    // The device folders were built anew; their nodes show the new captions.
    EXPECT_EQ(childOf(kompasRoot(), 1)->GetCaption(), QStringLiteral("КП-2 (прослушка)"));
    EXPECT_EQ(childOf(kompasRoot(), 1)->Node()->text(0), QStringLiteral("КП-2 (прослушка)"));
}

TEST_F(TrxPageFlowsTest, TheDevicePageAppliesThenOpensEachDialogOnTheMainWindow)
{
    select(childOf(kompasRoot(), 1));
    TKompasDevice* device = controller(0)->Kompas().Devices().Items(1);

    // A bad pending edit keeps the dialog closed.
    retypeText(control<QLineEdit>("BlockEdit"), QStringLiteral("0"));
    QTest::mouseClick(control<QPushButton>("Button3"), Qt::LeftButton);
    idle();
    // A block number of 0 is refused. No modal dialog is left open, and the last message names the
    // accepted range, 1..9.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_FALSE(boxes.requests().empty());
    EXPECT_EQ(boxes.requests().back().text,
              QStringLiteral("Недопустимый номер блока: 0, возможные значения: 1..9"));
    retypeText(control<QLineEdit>("BlockEdit"), QStringLiteral("3"));

    // Cleared here, so the Modified check below can only be set by this apply and its dialog.
    frame->SetModified(false);
    QString title;
    QWidget* parent = nullptr;
    // The handler is set before the click because the dialog runs modally within the click. The
    // test resumes only after the handler's Button1 closes it.
    actOnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TKompasDeviceAdditionalDialog*>(modal);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        parent = dialog->parentWidget();
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>("Button3"), Qt::LeftButton);
    idle();
    EXPECT_EQ(title, QStringLiteral("Устройство КОМПАС ТМ 1.1 - Дополнительные параметры"));
    // The dialog's parent is the main window itself, not the page that opened it.
    EXPECT_EQ(parent, frame.get());
    EXPECT_EQ(device->Block(), 3);
    EXPECT_EQ(device->Controls().Count(), 8);
    EXPECT_TRUE(frame->Modified());
    // The document is modified but the page is clean: the pending block number 3 was applied
    // before the dialog opened.
    EXPECT_FALSE(frame->PageModified());

    click(control<QCheckBox>("CheckBoxPUNU"));
    actOnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TFormTUForPUNU*>(modal);
        ASSERT_TRUE(dialog);
        title = dialog->windowTitle();
        // One grid row of eight cell values is written into row 0 through SetCell. Button2 then
        // closes the dialog, and the row is checked through KPNUInfo below.
        const QStringList row = {"10", "2", "1", "", "", "2", "7", "20"};
        for (int col = 0; col < row.size(); ++col)
            dialog->GridFrame->SetCell(col, 0, row[col]);
        QTest::mouseClick(dialog->Button2, Qt::LeftButton);
    });
    QTest::mouseClick(control<QPushButton>("ButtonTuPuNu"), Qt::LeftButton);
    idle();
    EXPECT_EQ(title, QStringLiteral("ТУ для ПУ-НУ"));
    ASSERT_EQ(device->KPNUInfo().Count(), 1);
    EXPECT_EQ(device->KPNUInfo().Items(0)->Dir1(), 1);
    // The page applied after the dialog: the PU-NU flag clicked before is stored.
    EXPECT_TRUE(device->HasFlag(KompasFlagKpPuNu));
    EXPECT_FALSE(frame->PageModified());
}

TEST_F(TrxPageFlowsTest, AMapEditIsADocumentChangeThatClosingAsksToSave)
{
    select(clientSubscr());
    frame->SetModified(false);
    QTest::mouseClick(control<QLabel>("Label5"), Qt::LeftButton);
    idle();
    // Clicking Label5 fills the first subscription's address map with 64 entries. This counts as a
    // document change, not as a pending page edit.
    EXPECT_EQ(controller(0)->Servers().Items(0)->Subscrs().Items(0)->AddressMap().Count(), 64);
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(frame->Modified());
    // Cancel is queued as the answer, so close() is refused. Exactly one question is asked,
    // offering Yes, No and Cancel.
    boxes.answer(QMessageBox::Cancel);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST_F(TrxPageFlowsTest, DeletingASubscriptionShownAsAMapLeavesNothingBehind)
{
    TServer* server = controller(0)->Servers().Items(0);
    // A second subscription is added straight to the model. The server folder is then selected and
    // the tree expanded before its child folder is looked up.
    server->Subscrs().Add();
    select(childOfKind(serverGroup(), TrxKind::Server));
    frame->TreeView()->expandAll();
    select(clientSubscr());
    QTest::mouseClick(control<QLabel>("Label5"), Qt::LeftButton);
    idle();
    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    idle();
    // Button2 on the shown subscription deletes it. The added one remains and becomes child 0.
    EXPECT_EQ(server->Subscrs().Count(), 1);
    // The next subscription shows its own (empty) map, never the freed one.
    select(clientSubscr());
    QTest::mouseClick(control<QLabel>("Label5"), Qt::LeftButton);
    idle();
    EXPECT_EQ(server->Subscrs().Items(0)->AddressMap().Count(), 8);
    // After Label5, the remaining subscription's map and the table named Tree both hold 8 rows.
    EXPECT_EQ(control<QTableView>("Tree")->model()->rowCount(), 8);
}

} // namespace
