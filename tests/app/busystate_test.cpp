/*
 * Tests what the main window allows while SetParamBusy(true) marks an operation as running.
 * Commands that talk to a controller or could change or free the document are withdrawn. The same
 * operations reached another way (direct calls, page buttons, the close box, a tree drag, an
 * in-place rename) leave the document as it was. The update command turns into "Отмена" and stays
 * usable. Each test first shows the step works when idle, then that it is refused while busy, and
 * often that it works again after SetParamBusy(false). idle() lets the window's idle update set
 * the action states before they are read.
 */
#include "trxframefixture.h"

#include "editor/folderdrag.h"
#include "editor/propertyframe.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class BusyStateTest : public TrxFrameFixture
{
protected:
    // The controller commands checked here; acDeviceParam is left out because it becomes the
    // cancel command while busy.
    std::vector<QAction*> blocked() const
    {
        return {
            frame->acDeviceUpload(),           frame->acDeviceParamDownload(), frame->acDeviceRestart(),
            frame->acDeviceModemRestart(),     frame->acDeviceAistSuspend(),   frame->acDeviceAistResume(),
            frame->acDeviceAistRefresh(),      frame->acDeviceUploadAll(),     frame->acDeviceParamAll(),
            frame->acDeviceRestartAll(),       frame->acControllerTest(),      frame->acControllerAssignIP(),
            frame->acDeviceAssignIpMaskGate(), frame->acDeviceSearch()};
    }

    // Sends a drag of the tree's current node over target, as Qt delivers it; true when it would drop.
    bool treeDragAccepted(TCustomFolder* target)
    {
        TTreeView* tree = frame->TreeView();
        TFolderDragData data(tree);
        // Brings the node into view so that the centre of its rectangle is a point on the item
        // inside the viewport.
        tree->scrollToItem(target->Node());
        const QPoint pos = tree->visualItemRect(target->Node()).center();
        QDragEnterEvent enter(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event comes first, as in a real drag; the move event's acceptance is the
        // answer returned.
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        return move.isAccepted();
    }
};

TEST_F(BusyStateTest, ControllerCommandsStayDisabledThroughTheIdleUpdateWhileBusy)
{
    start(docPath);
    select(controllerFolder(0));
    // Baseline: on a controller page all are enabled when idle, so the disabled checks below come
    // from the busy state.
    for (QAction* action : blocked())
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    frame->SetParamBusy(true);
    int pagesSeen = 0;
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
    };
    // The cases cover both controllers, a block of another kind and the root, so the withdrawal
    // must not depend on which page is shown.
    const Case cases[] = {
        {"controller", [&] { return controllerFolder(0); }},
        {"another controller", [&] { return controllerFolder(1); }},
        {"modem", [&] { return block(0, TrxKind::Modem); }},
        {"root", [&] { return root(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.folder());
        for (QAction* action : blocked())
            EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
        // The update command cancels the running upload, wherever the user has gone meanwhile.
        EXPECT_EQ(frame->acDeviceParam()->text(), QStringLiteral("Отмена"));
        EXPECT_TRUE(frame->acDeviceParam()->isEnabled());
        // The controller page's buttons follow their commands.
        if (frame->Page() && frame->Page()->objectName() == QStringLiteral("DeviceFrame")) {
            ++pagesSeen;
            for (const char* name :
                 {"Button1", "Button10", "Button4", "Button2", "Button7", "Button8", "Button9"}) {
                auto* button = frame->Page()->findChild<QPushButton*>(QLatin1String(name));
                ASSERT_NE(button, nullptr) << name;
                EXPECT_FALSE(button->isEnabled()) << name;
            }
            // Button3 is the one page button left enabled, carrying the cancel caption.
            auto* cancel = frame->Page()->findChild<QPushButton*>(QStringLiteral("Button3"));
            ASSERT_NE(cancel, nullptr);
            EXPECT_TRUE(cancel->isEnabled());
            EXPECT_EQ(cancel->text(), QStringLiteral("Отмена"));
        }
    }
    EXPECT_EQ(pagesSeen, 2);

    // Busy is cleared on a controller other than the first one selected, so commands must be
    // restored wherever the user stands.
    select(controllerFolder(1));
    frame->SetParamBusy(false);
    EXPECT_EQ(frame->acDeviceParam()->text(), QStringLiteral("Обновить параметры"));
    for (QAction* action : blocked())
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    select(root());
    // On the root the update command is disabled when idle, so its enabled state at the root while
    // busy came from the cancel role.
    EXPECT_FALSE(frame->acDeviceParam()->isEnabled());
}

// Everything the user can reach while an operation works on the document must leave the document and its
// objects where they are; afterwards the same commands work again.
TEST_F(BusyStateTest, NothingThatCouldFreeTheDocumentRunsWhileBusy)
{
    start(docPath);
    boxes.allowUnanswered();
    TTervixDoc* document = frame->Document();
    TTervix* second = controller(1);
    TCustomFolder* shown = childOf(block(0, TrxKind::SubscrRoot), 1);
    const QString caption = shown->GetCaption();
    // After each attempt the document object, its three controllers, the second controller, the
    // shown folder and its caption must be the same; comparing pointers catches a document that
    // was replaced or reloaded.
    const auto untouched = [&] {
        EXPECT_EQ(frame->Document(), document);
        ASSERT_EQ(frame->Document()->Tervixs().Count(), 3);
        EXPECT_EQ(controller(1), second);
        EXPECT_EQ(frame->Folder(), shown);
        EXPECT_EQ(shown->GetCaption(), caption);
    };

    // A subscriber may be dragged onto another controller's subscriber list.
    select(childOf(block(0, TrxKind::SubscrRoot), 0));
    // Baseline for the refused drag after busy starts.
    EXPECT_TRUE(treeDragAccepted(block(1, TrxKind::SubscrRoot)));
    // Where delete, rename and duplicate are offered.
    select(shown);
    for (QAction* action : {frame->acEditDelete(), frame->acEditRename(), frame->acEditDublicate()})
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();

    frame->SetParamBusy(true);
    idle();
    const std::vector<QAction*> refused = {
        frame->acFileNew(),    frame->acFileOpen(),   frame->acFileSaveAs(),    frame->acFileExit(),
        frame->acEditDelete(), frame->acEditRename(), frame->acEditDublicate(), frame->acViewRefresh()};
    for (QAction* action : refused)
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    auto* createMenu = frame->findChild<QMenu*>(QStringLiteral("miCreate1"));
    // The create menu's entries are updated explicitly so their states reflect the busy window.
    frame->UpdateCreateMenu(createMenu);
    for (QAction* entry : createMenu->actions()) {
        if (!entry->isSeparator()) {
            EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
        }
    }
    int objectButtons = 0;
    for (QToolButton* button : frame->ObjectBar()->findChildren<QToolButton*>()) {
        if (!button->objectName().startsWith(QStringLiteral("ObjectButton")))
            continue;
        ++objectButtons;
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    }
    // Guards against the loop passing with no object buttons found at all.
    EXPECT_GT(objectButtons, 0);

    // The same operations reached without their disabled commands: a page's add button, the window's
    // close box.
    struct Attempt
    {
        const char* name;
        std::function<void()> run;
    };
    // Each attempt calls the operation directly, past its disabled command; save as and close must
    // also report failure.
    const Attempt attempts[] = {
        {"new", [&] { frame->NewFile(); }},
        {"open", [&] { frame->OpenFile(docPath); }},
        {"save as", [&] { EXPECT_FALSE(frame->SaveAs()); }},
        {"create", [&] { frame->CreateChild(TrxKind::Tervix); }},
        {"close", [&] { EXPECT_FALSE(frame->close()); }},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.name);
        a.run();
        idle();
        untouched();
    }
    EXPECT_TRUE(frame->isVisible());
    // No file dialog was asked for, so open and save as stopped before asking for a name.
    EXPECT_TRUE(dialogs.fileRequests().empty());

    select(childOf(block(0, TrxKind::SubscrRoot), 0));
    EXPECT_FALSE(treeDragAccepted(block(1, TrxKind::SubscrRoot)));
    select(shown);

    frame->SetParamBusy(false);
    idle();
    for (QAction* action : refused)
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    select(root());
    frame->CreateChild(TrxKind::Tervix);
    idle();
    // Once busy ends, creating a controller from the root works again: three become four.
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 4);
}

TEST_F(BusyStateTest, ANewObjectIsNotCancelledAwayWhileBusy)
{
    start(docPath);
    select(root());
    createEntry(TrxKind::Tervix)->trigger();
    idle();
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 4);
    // The created controller is still pending, so cancelling would remove it again.
    ASSERT_TRUE(frame->NewObjectPending());
    TCustomFolder* created = frame->Folder();

    frame->SetParamBusy(true);
    idle();
    EXPECT_FALSE(frame->acEditCancel()->isEnabled());
    // Called directly, since its command is disabled.
    frame->CancelChanges();
    idle();
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 4);
    EXPECT_EQ(frame->Folder(), created);

    frame->SetParamBusy(false);
    idle();
    ASSERT_TRUE(frame->acEditCancel()->isEnabled());
    frame->acEditCancel()->trigger();
    idle();
    // After busy ends, cancel removes the pending object: four become three.
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
}

// A rename started before the operation and confirmed while it runs changes nothing.
TEST_F(BusyStateTest, AnInPlaceRenameConfirmedWhileBusyIsDropped)
{
    start(docPath);
    TCustomFolder* subscriber = childOf(block(0, TrxKind::SubscrRoot), 0);
    select(subscriber);
    const QString before = subscriber->Node()->text(0);
    // The tree gets the focus so that the rename command opens its in-place editor there.
    frame->TreeView()->setFocus();
    frame->acEditRename()->trigger();
    QCoreApplication::processEvents();
    QLineEdit* editor = nullptr;
    // The last visible line edit in the viewport is taken as the rename editor.
    for (QLineEdit* edit : frame->TreeView()->viewport()->findChildren<QLineEdit*>()) {
        if (edit->isVisible())
            editor = edit;
    }
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Новое имя"));
    // Busy starts after the edit began but before Return confirms it.
    frame->SetParamBusy(true);
    QTest::keyClick(editor, Qt::Key_Return);
    idle();
    EXPECT_EQ(subscriber->Node()->text(0), before);
    EXPECT_EQ(subscriber->GetCaption(), before);
    // The dropped rename leaves the document unmarked as changed.
    EXPECT_FALSE(frame->Modified());
    frame->SetParamBusy(false);
}

// The object buttons of a page reach the document without a command of the window.
TEST_F(BusyStateTest, APagesObjectButtonsChangeNothingWhileBusy)
{
    start(docPath);
    TCustomFolder* subscriber = childOf(block(0, TrxKind::SubscrRoot), 0);
    select(subscriber);
    ASSERT_NE(frame->Page(), nullptr);
    auto* add = frame->Page()->findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* remove = frame->Page()->findChild<QPushButton*>(QStringLiteral("Button2"));
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    // The caption confirms Button2 is the remove button.
    ASSERT_EQ(remove->text(), QStringLiteral("Удалить"));
    const int before = controller(0)->Subscribers().Count();

    frame->SetParamBusy(true);
    idle();
    QTest::mouseClick(add, Qt::LeftButton);
    idle();
    EXPECT_EQ(controller(0)->Subscribers().Count(), before);
    QTest::mouseClick(remove, Qt::LeftButton);
    idle();
    EXPECT_EQ(controller(0)->Subscribers().Count(), before);
    EXPECT_EQ(frame->Folder(), subscriber);

    frame->SetParamBusy(false);
    idle();
    // Idle again, the same click removes one subscriber, so the earlier clicks did reach the page.
    QTest::mouseClick(remove, Qt::LeftButton);
    idle();
    EXPECT_EQ(controller(0)->Subscribers().Count(), before - 1);
}

} // namespace
