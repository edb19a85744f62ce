// The property pages as the main window shows them: opened from the tree, applied and cancelled, the
// controller page's command buttons and its interface to the window, and the object buttons.

#include "trxframefixture.h"

#include "editor/showntext.h"
#include "model/helpers.h"
#include "pages/commframe.h"
#include "pages/controllerpage.h"
#include "pages/deviceframe.h"
#include "pages/radiogroup.h"
#include "pages/serverframe.h"
#include "pages/subscriberfrm.h"
#include "pages/subscriptionfrm.h"
#include "support/modaldialog.h"
#include "support/pageharness.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <functional>

namespace {

// Fixture that opens the document before each test. It adds lookups for subscriber and server
// folders and a button click that processes events before returning.
class TrxPagesTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        start(docPath);
    }

    // The subscriber at the given index under the SubscrRoot folder of block 0.
    TCustomFolder* subscriberFolder(int index) { return childOf(block(0, TrxKind::SubscrRoot), index); }
    TCustomFolder* serverFolder() { return childOfKind(block(0, TrxKind::ServerGroup), TrxKind::Server); }

    void clickButton(const char* name)
    {
        auto* button = control<QPushButton>(name);
        // An ASSERT in a void helper only returns from the helper. The calling test goes on, and
        // the null button has already been reported by control().
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        idle();
    }

    // Shows the subscribers in the list and opens the in-place editor of the first one's row with the
    // window's rename command; what the row shows is passed back in shown.
    QLineEdit* renameFirstSubscriberInList(QString& shown)
    {
        // The node is refreshed first, so the list row reflects the name and address the test has
        // just set on the model.
        subscriberFolder(0)->UpdateNode();
        // The list is filled when its folder is shown.
        clickNode(block(0, TrxKind::SubscrRoot));
        idle();
        const TListItem* row = listRowOf(subscriberFolder(0));
        if (!row)
            return nullptr;
        const QModelIndex index = frame->ListView()->IndexOf(row);
        shown = index.data().toString();
        QAbstractItemView* view = frame->ListView()->CurrentView();
        // The window is activated and the list view focused and made current before the trigger,
        // so the rename command acts on this row rather than on the tree.
        frame->activateWindow();
        view->setFocus();
        view->setCurrentIndex(index);
        idle();
        frame->acEditRename()->trigger();
        // A single pass of processEvents lets the edit start. The row's index widget is then the
        // in-place editor, or null if none opened.
        QCoreApplication::processEvents();
        return qobject_cast<QLineEdit*>(view->indexWidget(index));
    }
};

TEST_F(TrxPagesTest, EveryPageOpensFromTheTreeAppliesAndCancels)
{
    struct Case
    {
        const char* what;
        std::function<TCustomFolder*()> folder;
        const char* pageClass;
        const char* edit; // the line edit typed into, or "" for the serial port page
        // Reads the value from the model as text, so every case compares before, applied and
        // cancelled values the same way.
        std::function<QString()> stored;
    };
    TTervix* c = controller(0);
    const Case cases[] = {
        {"controller", [&] { return controllerFolder(0); }, "TDeviceFrame", "NameEdit",
         [&] { return c->Name(); }},
        {"serial port", [&] { return block(0, TrxKind::CommPort); }, "TCommFrame", "",
         [&] { return QString::number(c->CommPort().Parity()); }},
        {"modem", [&] { return block(0, TrxKind::Modem); }, "TModemFrame", "ReadTimeoutEdit",
         [&] { return QString::number(c->Modem().ReadTimeout()); }},
        {"subscriber", [&] { return subscriberFolder(0); }, "TSubscriberFrm", "NameEdit",
         [&] { return c->Subscribers().Items(0)->Name(); }},
        {"subscription", [&] { return childOf(subscriberFolder(0), 0); }, "TSubscriptionFrm", "CountEdit",
         [&] { return QString::number(c->Subscribers().Items(0)->Subscriptions().Items(0)->Count()); }},
        {"server", [&] { return serverFolder(); }, "TServerFrame", "PortEdit",
         [&] { return QString::number(c->Servers().Items(0)->Port()); }},
        {"signal list", [&] { return childOfKind(block(0, TrxKind::ServerGroup), TrxKind::ServersList); },
         "TServersListFrame", "", [&] { return c->ServersList(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fatal failure in openPage stops the whole loop instead of running the edits against
        // the wrong page.
        ASSERT_NO_FATAL_FAILURE(openPage(k.folder(), k.pageClass));
        const QString before = k.stored();

        // Makes one edit in three ways. It retypes the named line edit, clicks the parity button
        // numbered by the text on the serial port page, or otherwise types into Memo1 of the
        // signal list page.
        auto edit = [&](const QString& text) {
            if (*k.edit) {
                retypeText(control<QLineEdit>(k.edit), text);
            } else if (auto* comm = dynamic_cast<TCommFrame*>(frame->Page())) {
                // The click lands at (4, 4) on the button whose id is the text as a number, so "2"
                // and "1" pick parity buttons 2 and 1.
                QTest::mouseClick(comm->ParityGroup->Button(text.toInt()), Qt::LeftButton, {}, QPoint(4, 4));
            } else {
                auto* memo = control<QPlainTextEdit>("Memo1");
                memo->setFocus();
                typeText(memo, text);
            }
            idle();
        };
        // The EXPECT_NE below needs "2" to give a value that differs from what the document held
        // before.
        edit(QStringLiteral("2"));
        EXPECT_TRUE(frame->PageModified());
        // Cleared so that Modified after the apply shows the apply itself marked the document
        // changed.
        frame->SetModified(false);
        QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
        idle();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
        const QString applied = k.stored();
        EXPECT_NE(applied, before);

        // Typing "1" and then pressing Cancel must leave the model at the applied value and the
        // page clean.
        edit(QStringLiteral("1"));
        QTest::mouseClick(frame->Page()->CancelButton(), Qt::LeftButton);
        idle();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_EQ(k.stored(), applied);
    }
    // None of the seven pages asked or warned anything through a message box.
    EXPECT_EQ(boxes.requests().size(), 0u);
}

TEST_F(TrxPagesTest, ControllerPageButtonsFollowTheMainWindowCommands)
{
    clickNode(controllerFolder(0));
    idle();
    const std::pair<const char*, QAction*> buttons[] = {
        {"Button1", frame->acDeviceUpload()},      {"Button3", frame->acDeviceParam()},
        {"Button5", frame->acControllerTest()},    {"Button10", frame->acDeviceParamDownload()},
        {"Button4", frame->acDeviceRestart()},     {"Button2", frame->acDeviceModemRestart()},
        {"Button7", frame->acDeviceAistSuspend()}, {"Button8", frame->acDeviceAistResume()},
        {"Button9", frame->acDeviceAistRefresh()},
    };
    // Each button must show its action's text and enabled state. Disabling the action must disable
    // the button at once, with no event processing in between, and restoring it must enable the
    // button again.
    for (const auto& [name, action] : buttons) {
        SCOPED_TRACE(name);
        auto* button = control<QPushButton>(name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), action->text());
        EXPECT_EQ(button->isEnabled(), action->isEnabled());
        EXPECT_TRUE(button->isEnabled());
        const bool wasEnabled = action->isEnabled();
        action->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        action->setEnabled(wasEnabled);
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(TrxPagesTest, ChangeIpAppliesFirstAndOpensNothingAfterABadPort)
{
    // Message boxes may appear here without answers queued; their texts are read afterwards.
    boxes.allowUnanswered();
    clickNode(controllerFolder(0));
    idle();
    // Counts triggers of the window's IP, mask and gateway action, showing Button6 reaches it only
    // after a successful apply.
    QSignalSpy dialog(frame->acDeviceAssignIpMaskGate(), &QAction::triggered);
    auto* debug = control<QCheckBox>("DebugCheck");
    ASSERT_TRUE(debug);
    QTest::mouseClick(debug, Qt::LeftButton, {}, QPoint(4, debug->height() / 2));
    retypeText(control<QLineEdit>("DebugIPEdit"), QStringLiteral("10.0.0.9"));
    retypeText(control<QLineEdit>("DebugPortEdit"), QStringLiteral("abc"));
    idle();
    // With port "abc" the apply fails. The conversion message is shown, the action is not
    // triggered and the edits stay pending.
    clickButton("Button6");
    EXPECT_EQ(dialog.count(), 0);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_TRUE(frame->PageModified());

    retypeText(control<QLineEdit>("DebugPortEdit"), QStringLiteral("5000"));
    idle();
    // The command now opens the network settings dialog: close it before its first automatic read.
    QString opened;
    actOnNextModal([&](QWidget* w) {
        opened = w->windowTitle();
        w->close();
    });
    // With port 5000 the apply succeeds and the action is triggered once. The page is then clean
    // and both debug values are stored.
    clickButton("Button6");
    EXPECT_EQ(dialog.count(), 1);
    EXPECT_EQ(opened, QStringLiteral("Смена IP адреса, маски подсети, шлюза"));
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(controller(0)->Debug());
    EXPECT_EQ(controller(0)->DebugPort(), 5000);
}

TEST_F(TrxPagesTest, ControllerPageAddressFieldsShowAWholeAddress)
{
    clickNode(controllerFolder(0));
    idle();
    const QString widest = QStringLiteral("255.255.255.255");
    for (const char* name : {"AddressEdit", "DebugIPEdit"}) {
        SCOPED_TRACE(name);
        auto* edit = control<QLineEdit>(name);
        ASSERT_TRUE(edit);
        // The room the line edit leaves for its text: the style's contents rectangle less the edit's own
        // margin of 2 pixels on each side.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        // The frame width comes from the style, as the line edit itself asks it, so the contents
        // rectangle below matches what the edit draws.
        option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
        const int room =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() - 4;
        EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(widest));
    }
    // Nor does the page grow wider than the window leaves it at its first size.
    auto* view = frame->findChild<QScrollArea*>(QStringLiteral("DialogView"));
    ASSERT_TRUE(view);
    // The page's minimum width hint must not exceed the width of the scroll area's viewport.
    EXPECT_LE(frame->Page()->minimumSizeHint().width(), view->viewport()->width());
}

TEST_F(TrxPagesTest, TheWindowReachesTheShownControllerPageThroughItsInterface)
{
    clickNode(block(0, TrxKind::Modem));
    idle();
    // The modem page does not implement IControllerPage, so the cast gives null.
    EXPECT_EQ(dynamic_cast<IControllerPage*>(frame->Page()), nullptr);
    clickNode(controllerFolder(0));
    idle();
    auto* page = dynamic_cast<IControllerPage*>(frame->Page());
    ASSERT_TRUE(page);
    // The model is set on the controller, and ShowModel refreshes EditModel. ModelToStr gives the
    // expected text and must succeed.
    controller(0)->SetModel(TervixModel5);
    page->ShowModel();
    QString model;
    ASSERT_TRUE(ModelToStr(TervixModel5, model));
    EXPECT_EQ(control<QLineEdit>("EditModel")->text(), model);

    // TakeNewAddress stores the address as the controller's SourceIP and shows it in AddressEdit,
    // leaving the page clean.
    page->TakeNewAddress(QStringLiteral("10.0.0.42"));
    idle();
    EXPECT_EQ(controller(0)->SourceIP(), QStringLiteral("10.0.0.42"));
    EXPECT_EQ(control<QLineEdit>("AddressEdit")->text(), QStringLiteral("10.0.0.42"));
    EXPECT_FALSE(frame->PageModified());
}

TEST_F(TrxPagesTest, AddButtonsApplyFirstAndCreateBesideOrBelowTheShownObject)
{
    boxes.allowUnanswered();
    TTervix* c = controller(0);
    clickNode(subscriberFolder(0));
    idle();
    // A bad pending value fails before any new object exists.
    retypeText(control<QLineEdit>("PortEdit"), QStringLiteral("abc"));
    idle();
    // Button1 with the bad port fails before adding: the subscriber count stays at 2 and the
    // conversion message is the last text.
    clickButton("Button1");
    EXPECT_EQ(c->Subscribers().Count(), 2);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("'abc' is not a valid integer value"));

    retypeText(control<QLineEdit>("PortEdit"), QStringLiteral("20001"));
    idle();
    clickButton("Button1");
    // Once the port is valid the apply comes first, so subscriber 0 keeps port 20001. The new
    // subscriber is shown beside it, under SubscrRoot.
    ASSERT_EQ(c->Subscribers().Count(), 3);
    EXPECT_EQ(c->Subscribers().Items(0)->Port(), 20001);
    EXPECT_EQ(frame->Folder()->GetKind(), TrxKind::Subscriber);
    EXPECT_EQ(frame->Folder()->Parent(), block(0, TrxKind::SubscrRoot));

    clickNode(childOf(subscriberFolder(0), 0));
    idle();
    // From a subscription page Button1 adds a third subscription to the same subscriber and shows
    // it.
    clickButton("Button1");
    EXPECT_EQ(c->Subscribers().Items(0)->Subscriptions().Count(), 3);
    EXPECT_EQ(frame->Folder()->GetKind(), TrxKind::Subscription);

    clickNode(serverFolder());
    idle();
    // From the server page Button1 adds a client subscription below the server, making 2, and
    // shows it.
    clickButton("Button1");
    EXPECT_EQ(c->Servers().Items(0)->Subscrs().Count(), 2);
    EXPECT_EQ(frame->Folder()->GetKind(), TrxKind::ClientSubscr);
}

TEST_F(TrxPagesTest, DeleteButtonsDeleteAtOnceDroppingPendingEdits)
{
    TTervix* c = controller(0);
    TSubscriber* subscriber = c->Subscribers().Items(0);
    TCustomFolder* parent = subscriberFolder(0);
    clickNode(childOf(parent, 1));
    idle();
    // "x" is not a valid count, but delete does not apply the pending edit, so no message appears.
    retypeText(control<QLineEdit>("CountEdit"), QStringLiteral("x"));
    idle();
    clickButton("Button2");
    idle();
    ASSERT_EQ(subscriber->Subscriptions().Count(), 1);
    // Child 1 was deleted, so the remaining subscription is the one starting at address 1. The
    // page moves to the parent subscriber.
    EXPECT_EQ(subscriber->Subscriptions().Items(0)->StartingAddress(), 1);
    EXPECT_EQ(frame->Folder(), parent);
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(boxes.requests().empty());

    // The subscriber page deletes the subscriber, its subscriptions with it.
    clickButton("Button2");
    idle();
    EXPECT_EQ(c->Subscribers().Count(), 1);
    EXPECT_EQ(frame->Folder(), block(0, TrxKind::SubscrRoot));
    EXPECT_TRUE(boxes.requests().empty());

    // The pages no longer reach the freed objects.
    for (const std::type_info* pageClass : {&typeid(TSubscriberFrm), &typeid(TSubscriptionFrm)}) {
        // The pages stay after they are hidden; FindPageByClass finds them by class. Their folders
        // must be null after the delete.
        TPropertyFrame* page = frame->FindPageByClass(*pageClass);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->Folder(), nullptr);
        // Applying and reloading a page with no folder must not touch the freed subscriber or
        // subscription.
        page->ApplyChanges();
        page->Reload();
    }
}

TEST_F(TrxPagesTest, ASubscriberRenamedInTheTreeKeepsItsNewNameOnTheNextApply)
{
    TSubscriber* subscriber = controller(0)->Subscribers().Items(0);
    clickNode(subscriberFolder(0));
    idle();
    frame->activateWindow();
    frame->TreeView()->setFocus();
    idle();
    // The tree has focus, so the rename command opens the in-place editor on the tree's current
    // node, the subscriber.
    frame->acEditRename()->trigger();
    QCoreApplication::processEvents();
    auto* editor =
        qobject_cast<QLineEdit*>(frame->TreeView()->indexWidget(frame->TreeView()->currentIndex()));
    ASSERT_TRUE(editor);
    editor->selectAll();
    typeText(editor, QStringLiteral("Резерв"));
    QTest::keyClick(editor, Qt::Key_Return);
    idle();
    ASSERT_EQ(subscriber->Name(), QStringLiteral("Резерв"));
    // The shown page's NameEdit follows the rename made in the tree.
    EXPECT_EQ(control<QLineEdit>("NameEdit")->text(), QStringLiteral("Резерв"));

    retypeText(control<QLineEdit>("IPEdit"), QStringLiteral("10.0.0.10"));
    idle();
    // Applying a change to another field must keep the tree's name, not write back the name the
    // page held before.
    QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
    idle();
    EXPECT_EQ(subscriber->Name(), QStringLiteral("Резерв"));
    EXPECT_EQ(subscriber->IP(), QStringLiteral("10.0.0.10"));
}

// A name longer than any view shows: the tree shows it cut, its editor and the page edit it whole. Left
// alone it stays whole; typed at its end it keeps every character before; typed over it is the new name.
TEST_F(TrxPagesTest, ALongSubscriberNameIsEditedWholeInTheTreeAndOnThePage)
{
    // 4995 + 5 = 5000 characters. The tree shows the first 4096 followed by U+2026.
    const QString longName = QString(4995, u'ж') + QStringLiteral("конец");
    const QString shown = longName.left(4096) + QChar(0x2026);
    TSubscriber* subscriber = controller(0)->Subscribers().Items(0);

    // When over is set, the text typed replaces the whole name; otherwise it is typed after End.
    // An empty text with over unset confirms the name as it opened.
    const auto renameInTree = [&](const QString& typed, bool over) {
        frame->activateWindow();
        frame->TreeView()->setFocus();
        idle();
        frame->acEditRename()->trigger();
        QCoreApplication::processEvents();
        auto* editor =
            qobject_cast<QLineEdit*>(frame->TreeView()->indexWidget(frame->TreeView()->currentIndex()));
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->text() == longName) << editor->text().size();
        if (over)
            editor->selectAll();
        else
            QTest::keyClick(editor, Qt::Key_End);
        typeText(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        idle();
    };
    const auto applyOnPage = [&](const QString& typed, bool over) {
        auto* nameEdit = control<QLineEdit>("NameEdit");
        EXPECT_TRUE(nameEdit->text() == longName) << nameEdit->text().size();
        EXPECT_FALSE(nameEdit->isReadOnly());
        if (over) {
            retypeText(nameEdit, typed);
        } else {
            nameEdit->setFocus();
            QTest::keyClick(nameEdit, Qt::Key_End);
            typeText(nameEdit, typed);
        }
        // IPEdit is always changed, so the apply has an edit to store even when the name is left
        // alone.
        retypeText(control<QLineEdit>("IPEdit"), QStringLiteral("10.0.0.10"));
        idle();
        QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
        idle();
    };
    const QString typed = QStringLiteral("Резерв");
    const struct
    {
        const char* what;
        std::function<void(const QString&, bool)> edit;
        QString typed;
        bool over;
        QString expected;
    } cases[] = {
        {"tree, confirmed as it was", renameInTree, QString(), false, longName},
        {"tree, typed at its end", renameInTree, QStringLiteral("x"), false, longName + u'x'},
        {"tree, typed over", renameInTree, typed, true, typed},
        {"page, another field applied", applyOnPage, QString(), false, longName},
        {"page, typed at its end", applyOnPage, QStringLiteral("x"), false, longName + u'x'},
        {"page, typed over", applyOnPage, typed, true, typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is reset before each case, the node refreshed and the page reloaded, so every
        // case starts from the 5000-character name.
        subscriber->SetName(longName);
        subscriberFolder(0)->UpdateNode();
        clickNode(subscriberFolder(0));
        frame->Page()->Reload();
        idle();
        EXPECT_EQ(subscriberFolder(0)->Node()->text(0), shown);
        ASSERT_NO_FATAL_FAILURE(c.edit(c.typed, c.over));
        EXPECT_TRUE(subscriber->Name() == c.expected) << subscriber->Name().size();
        // The node must show the stored name as ShownText makes it.
        EXPECT_EQ(subscriberFolder(0)->Node()->text(0), ShownText(c.expected));
        // Away and back, so that the next case starts on a fresh page.
        clickNode(controllerFolder(0));
        idle();
    }
}

// The list's in-place editor too starts from the whole caption (a subscriber without an address shows
// its name first): typed at its end, nothing before is lost.
TEST_F(TrxPagesTest, ALongSubscriberNameIsEditedWholeInTheList)
{
    const QString longName = QString(4995, u'ж') + QStringLiteral("конец");
    TSubscriber* subscriber = controller(0)->Subscribers().Items(0);
    // The IP is cleared so the list row shows the name, cut to 4096 characters plus U+2026 like
    // the tree.
    subscriber->SetIP(QString());
    subscriber->SetName(longName);
    QString shown;
    QLineEdit* editor = renameFirstSubscriberInList(shown);
    EXPECT_EQ(shown, longName.left(4096) + QChar(0x2026));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->text() == longName) << editor->text().size();
    // Typing after End must keep all 5000 characters before the x.
    QTest::keyClick(editor, Qt::Key_End);
    typeText(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    idle();
    EXPECT_TRUE(subscriber->Name() == longName + u'x') << subscriber->Name().size();
}

// A subscriber with an address shows the address in the list; a rename left as it opened changes nothing,
// so the address never becomes the name.
TEST_F(TrxPagesTest, ARenameInTheListLeftAsItOpenedKeepsTheName)
{
    TSubscriber* subscriber = controller(0)->Subscribers().Items(0);
    subscriber->SetName(QStringLiteral("Приёмник"));
    subscriber->SetIP(QStringLiteral("10.0.0.7"));
    QString shown;
    QLineEdit* editor = renameFirstSubscriberInList(shown);
    ASSERT_EQ(shown, QStringLiteral("10.0.0.7"));
    ASSERT_TRUE(editor);
    // Return on the unchanged editor, which opened on the address, must change neither the name
    // nor the IP.
    QTest::keyClick(editor, Qt::Key_Return);
    idle();
    EXPECT_EQ(subscriber->Name(), QStringLiteral("Приёмник"));
    EXPECT_EQ(subscriber->IP(), QStringLiteral("10.0.0.7"));
}

} // namespace
