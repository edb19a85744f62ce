#include "trxframefixture.h"

#include "app/searchform.h"
#include "app/trxkinds.h"
#include "editor/imagelist.h"
#include "model/document.h"
#include "net/controllersearch.h"
#include "support/modaldialog.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the user sees of one row: the four columns and whether the image marks a known controller.
QString rowText(const QTreeWidgetItem* row)
{
    // Column 3, the elapsed time, is left out so timing never changes the text. The last field is
    // the UserRole data, which ends the row in "1" for a controller the document already holds and
    // "0" otherwise, as the expected rows of the first test show.
    return QStringList{row->text(0), row->text(1), row->text(2), row->data(0, Qt::UserRole).toString()}.join(
        u' ');
}

class SearchFormTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        // Three fakes, each with its own model code; the first test expects Z7 to be listed as
        // unknown.
        const std::pair<const char*, QByteArray> fakeDefs[] = {
            {"127.0.0.2", "X1"}, {"127.0.0.3", "X2"}, {"127.0.0.4", "Z7"}};
        for (const auto& [address, model] : fakeDefs) {
            TFakeController* fake = fakes.Add(QLatin1String(address));
            ASSERT_NE(fake, nullptr);
            // All fakes must hear the same device port so that one broadcast reaches all three; if
            // a bind fails, setup stops here.
            ASSERT_TRUE(fake->HearBroadcasts(fakes.DevicePort()));
            fake->SetModelCode(model);
        }
        // The tests later read boxes.requests() to see which message boxes the code asked for.
        boxes.allowUnanswered();
    }

    // The window with the real search, asking the fakes on loopback.
    void startSearching(const QString& recentFile, const std::function<void(TNetSettings&)>& adjust = {})
    {
        start(recentFile, [&](TTrxFrame& f) {
            // The static_cast relies on start creating a TestTrxFrame; realSearch makes it run the
            // real search instead of a scripted one.
            static_cast<TestTrxFrame&>(f).realSearch = true;
            TNetSettings& settings = f.NetSettings();
            settings.DeviceServerPort = fakes.DevicePort();
            settings.SendGuard = LoopbackOnly;
            settings.BroadcastAddress = QStringLiteral("127.255.255.255");
            settings.LocalAddresses = [] { return QStringList(); };
            // At 300 ms per address, a search stays short but still leaves the fakes time to
            // answer.
            settings.SearchWaitPerAddressMs = 300;
            // adjust runs after the defaults so it can override any of them.
            if (adjust)
                adjust(settings);
        });
    }

    // Acts on the search dialog once its first search has ended. The search runs in event loops of its
    // own, so nothing here may wait in a loop: it looks again from a timer until the search is over.
    void onSearchDone(std::function<void(TSearchForm*)> act)
    {
        onDialog([](TSearchForm* form) { return searchEnded(form); },
                 [this, act](TSearchForm* form) {
                     // Read while the dialog is still open: the first test expects both the watch
                     // and the UDP server to be off at this point.
                     watchWhileOpen = frame->OnlineView();
                     watchSocketWhileOpen = frame->UdpServer()->state();
                     // The search button must be enabled again once the search has ended.
                     EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("bSearch"))->isEnabled());
                     act(form);
                 });
    }

    // Runs act on the next search dialog as soon as ready says so; closes the dialog when that takes too
    // long.
    static void onDialog(std::function<bool(TSearchForm*)> ready, std::function<void(TSearchForm*)> act)
    {
        actOnNextModal([ready, act](QWidget* modal) {
            auto* form = qobject_cast<TSearchForm*>(modal);
            ASSERT_NE(form, nullptr);
            // Shared so that every re-check measures from when the dialog first appeared.
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            // The closure captures its own shared_ptr so each timer copy can schedule it again;
            // clearing *look after the last step breaks that cycle so the closure and its captures
            // are freed.
            auto look = std::make_shared<std::function<void()>>();
            *look = [form = QPointer<TSearchForm>(form), ready, act, clock, look] {
                // The QPointer becomes null if the dialog was destroyed between ticks; polling
                // then stops.
                if (!form)
                    return;
                if (ready(form)) {
                    act(form);
                } else if (clock->elapsed() > 5000) {
                    ADD_FAILURE() << "The search dialog did not get ready";
                    // After 5000 ms it records a failure and rejects the dialog so the modal loop
                    // ends and the test does not hang.
                    form->reject();
                } else {
                    // Using form as the timer's context drops the timer if the dialog is deleted.
                    // The early return keeps *look alive, because this copy is still scheduled.
                    QTimer::singleShot(10, form, *look);
                    return;
                }
                *look = nullptr;
            };
            (*look)();
        });
    }

    static bool searchEnded(TSearchForm* form)
    {
        // Needs all three fakes to have answered and the search to be over; a search that ends
        // with fewer answers keeps polling until the 5 s limit.
        return form->Search().Answers().size() >= 3 && !form->Search().Running();
    }

    static QStringList rows(TSearchForm* form)
    {
        QStringList texts;
        for (int i = 0; i < form->ListView1()->topLevelItemCount(); ++i)
            texts << rowText(form->ListView1()->topLevelItem(i));
        return texts;
    }

    void ctrlClickRow(TSearchForm* form, const QString& address)
    {
        QTreeWidget* list = form->ListView1();
        // Column 0 holds the address, matched exactly; exactly one row is required, so a
        // duplicated answer would fail here.
        const QList<QTreeWidgetItem*> found = list->findItems(address, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        // Clicks the centre of the row's visual rectangle with Ctrl held, the way a user adds a
        // row to the selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(found[0]).center());
    }

    static void click(TSearchForm* form, const char* name)
    {
        QTest::mouseClick(form->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }

    TFakeControllers fakes;
    // Both start at the opposite of what the tests expect, so a callback that never ran makes the
    // checks fail.
    bool watchWhileOpen = true;
    QAbstractSocket::SocketState watchSocketWhileOpen = QAbstractSocket::BoundState;
};

TEST_F(SearchFormTest, FoundControllersAreListedAndTheSelectedOnesAdded)
{
    startSearching(docPath);
    ASSERT_TRUE(frame->OnlineView());
    // Gives the third document controller the address of one fake, so that row counts as known and
    // is left out of the selection.
    controller(2)->SetSourceIP(QStringLiteral("127.0.0.3"));
    select(controllerFolder(0));
    QStringList listed;
    QStringList selectedInListOrder;
    onSearchDone([&](TSearchForm* form) {
        listed = rows(form);
        QTreeWidget* list = form->ListView1();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            bool ok = false;
            const int ms = row->text(3).toInt(&ok);
            // Column 3 must parse as a non-negative millisecond count no larger than the search's
            // duration plus a 200 ms margin.
            EXPECT_TRUE(ok && ms >= 0 && ms <= form->Search().Duration() + 200) << row->text(3).toStdString();
            EXPECT_EQ(row->textAlignment(3), int(Qt::AlignRight | Qt::AlignVCenter));
            // The two unknown addresses, in list order, are the order in which the added
            // controllers are expected in the document.
            if (row->text(0) != QStringLiteral("127.0.0.3"))
                selectedInListOrder << row->text(0);
        }
        auto* add = form->findChild<QPushButton*>(QStringLiteral("Button1"));
        // Add stays disabled until a row is selected.
        EXPECT_FALSE(add->isEnabled());
        // Clicks .4 before .2, so the checks below show that controllers are added in list order,
        // not click order.
        ctrlClickRow(form, QStringLiteral("127.0.0.4"));
        ctrlClickRow(form, QStringLiteral("127.0.0.2"));
        EXPECT_TRUE(add->isEnabled());
        click(form, "Button1");
    });
    // trigger returns only after the modal dialog has closed; idle then lets queued work run.
    frame->acDeviceSearch()->trigger();
    idle();

    // Sorted because the order of answers depends on timing.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("127.0.0.2 02-00-00-00-00-02 1 0"),
                                   QStringLiteral("127.0.0.3 02-00-00-00-00-03 3 1"),
                                   QStringLiteral("127.0.0.4 02-00-00-00-00-04 <Неизвестно> (Z7) 0")}));
    EXPECT_FALSE(watchWhileOpen);
    EXPECT_EQ(watchSocketWhileOpen, QAbstractSocket::UnconnectedState);
    EXPECT_TRUE(frame->OnlineView());
    EXPECT_EQ(frame->UdpServer()->state(), QAbstractSocket::BoundState);

    // Three controllers from the document plus the two selected.
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 5);
    ASSERT_EQ(selectedInListOrder.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(controller(3 + i)->SourceIP(), selectedInListOrder[i]);
        // Added controllers carry only the address, no name.
        EXPECT_EQ(controller(3 + i)->Name(), QString());
    }
    const QStringList log = logLines();
    ASSERT_GE(log.size(), 3);
    // The last three log lines are the search start, then one added line per controller in list
    // order.
    EXPECT_TRUE(log[log.size() - 3].endsWith(QStringLiteral("> Поиск контроллеров...")));
    EXPECT_TRUE(
        log[log.size() - 2].endsWith(QStringLiteral("> Добавлен контроллер IP:") + selectedInListOrder[0]));
    EXPECT_TRUE(
        log[log.size() - 1].endsWith(QStringLiteral("> Добавлен контроллер IP:") + selectedInListOrder[1]));
    // The tree shows the new controllers under the root, which is expanded, the first of them at
    // index 3.
    EXPECT_EQ(root()->Node()->childCount(), 5);
    EXPECT_EQ(root()->Node()->child(3)->text(0), selectedInListOrder[0]);
    EXPECT_TRUE(root()->Node()->isExpanded());
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(boxes.requests().empty());
}

// While a search runs every row shows the plain controller image; once it ends, the controllers the
// document holds get an image of their own.
TEST_F(SearchFormTest, KnownControllersAreMarkedWithTheirOwnImageOnceTheSearchEnds)
{
    startSearching(docPath);
    controller(2)->SetSourceIP(QStringLiteral("127.0.0.3"));
    // The plain controller image comes from the small object images at the Tervix descriptor's
    // index, rendered at 16×16 so it can be compared pixel by pixel.
    const QImage plain = frame->SmallObjectImages()
                             .Icon(frame->GetDescriptor(TrxKind::Tervix).ImageIndex)
                             .pixmap(16, 16)
                             .toImage();
    ASSERT_FALSE(plain.isNull());
    const auto image = [](const QTreeWidgetItem* row) { return row->icon(0).pixmap(16, 16).toImage(); };
    // Every row as it is shown after each answer of the second search: "known" or "plain" by its image.
    QStringList whileRunning;
    QStringList afterwards;
    onSearchDone([&](TSearchForm* form) {
        // Connected only after the first search has ended, so just the second search's answers are
        // recorded; each answer appends every row shown at that moment.
        QObject::connect(&form->Search(), &TControllerSearch::AnswerAdded, form, [&, form] {
            QTreeWidget* list = form->ListView1();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = list->topLevelItem(i);
                whileRunning << row->text(0) + QLatin1String(image(row) == plain ? " plain " : " other ") +
                                    row->data(0, Qt::UserRole).toString();
            }
        });
        // The second search runs to its end inside this click, which is why the rows can be read
        // right after it.
        click(form, "bSearch");
        QTreeWidget* list = form->ListView1();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            const QImage shown = image(row);
            const bool known = row->data(0, Qt::UserRole).toInt() == 1;
            EXPECT_EQ(known, row->text(0) == QStringLiteral("127.0.0.3"));
            EXPECT_FALSE(shown.isNull());
            EXPECT_EQ(shown == plain, !known) << row->text(0).toStdString();
            afterwards << row->text(0);
        }
        click(form, "CancelBtn");
    });
    frame->acDeviceSearch()->trigger();
    idle();
    EXPECT_EQ(afterwards.size(), 3);
    // One row after the first answer, two after the second, three after the third.
    ASSERT_EQ(whileRunning.size(), 6) << whileRunning.join(u'|').toStdString();
    for (const QString& row : whileRunning)
        EXPECT_TRUE(row.endsWith(QStringLiteral(" plain 0"))) << row.toStdString();
}

TEST_F(SearchFormTest, NewControllersJoinTheListWhenTheRootIsShown)
{
    startSearching(docPath);
    // With the root selected, its list view shows the controllers.
    select(root());
    const int rowsBefore = frame->ListView()->Count();
    onSearchDone([&](TSearchForm* form) {
        ctrlClickRow(form, QStringLiteral("127.0.0.3"));
        // Return in the list adds the selected row just as Add does.
        QTest::keyClick(form->ListView1(), Qt::Key_Return);
    });
    frame->acDeviceSearch()->trigger();
    idle();
    ASSERT_EQ(frame->Document()->Tervixs().Count(), 4);
    // The new controller joins the list shown for the root.
    EXPECT_EQ(frame->ListView()->Count(), rowsBefore + 1);
}

// A computer without a default route: the limited broadcast is refused, the loopback network still answers.
TEST_F(SearchFormTest, ARefusedLimitedBroadcastIsLoggedAndTheControllersAreStillFound)
{
    startSearching(docPath, [](TNetSettings& settings) {
        // The limited broadcast, which a computer without a default route refuses.
        settings.BroadcastAddress = QStringLiteral("255.255.255.255");
        // A local address whose network broadcast stays on loopback, so the fakes are still
        // reached.
        settings.LocalAddresses = [] { return QStringList{QStringLiteral("127.255.255.1")}; };
    });
    QStringList listed;
    QStringList again;
    onSearchDone([&](TSearchForm* form) {
        listed = rows(form);
        // A second search starts from an empty list.
        click(form, "bSearch");
        again = rows(form);
        click(form, "CancelBtn");
    });
    frame->acDeviceSearch()->trigger();
    idle();
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(again.size(), 3);
    // Cancel adds nothing, so the document keeps its three controllers.
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
    // The refusal is only logged; no message box is shown.
    EXPECT_TRUE(boxes.requests().empty());
    // Once per search.
    EXPECT_EQ(logLines().filter(QStringLiteral("255.255.255.255")).size(), 2)
        << logLines().join(u'\n').toStdString();
    EXPECT_TRUE(frame->OnlineView());
}

TEST_F(SearchFormTest, AFailedSearchIsReportedAndLeavesTheDialogReadyForAnother)
{
    startSearching(docPath, [](TNetSettings& settings) {
        settings.LocalAddresses = [] { return QStringList{QStringLiteral("10.1.2.3")}; };
    });
    bool watchOff = false;
    bool searchReady = false;
    int progress = -1;
    bool socketClosed = false;
    onDialog(
        [this](TSearchForm* form) {
            // Ready once an error box has been asked for and the search button is enabled again.
            return !boxes.requests().empty() &&
                   form->findChild<QPushButton*>(QStringLiteral("bSearch"))->isEnabled();
        },
        [&](TSearchForm* form) {
            watchOff = !frame->OnlineView();
            searchReady = true;
            // The progress bar must be back at 0 after the failure.
            progress = form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value();
            socketClosed = !form->Search().Running();
            // The search dialog, not the message box, is the active modal window once the error
            // has been shown.
            EXPECT_EQ(QApplication::activeModalWidget(), form);
            click(form, "CancelBtn");
        });
    frame->acDeviceSearch()->trigger();
    idle();
    EXPECT_TRUE(watchOff);
    EXPECT_TRUE(searchReady);
    EXPECT_EQ(progress, 0);
    EXPECT_TRUE(socketClosed);
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes.requests()[0].text.contains(QStringLiteral("10.1.2.255")));
    // The last log line, after the time prefix and ">", carries the same text as the message box.
    EXPECT_EQ(logLines().last().section(u'>', 1).trimmed(), boxes.requests()[0].text);
    EXPECT_TRUE(frame->OnlineView());
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
}

TEST_F(SearchFormTest, CloseStopsARunningSearchAtOnce)
{
    // With a 20 s wait per address, the search would still be running when Cancel is clicked.
    startSearching(docPath, [](TNetSettings& settings) { settings.SearchWaitPerAddressMs = 20000; });
    bool running = false;
    // Ready as soon as the first answer is listed, that is, while the search is still running.
    onDialog([](TSearchForm* form) { return form->ListView1()->topLevelItemCount() > 0; },
             [&](TSearchForm* form) {
                 running = form->Search().Running();
                 click(form, "CancelBtn");
             });
    QElapsedTimer clock;
    clock.start();
    frame->acDeviceSearch()->trigger();
    // Far below the 20 s wait, so Cancel ended the search's own loop at once.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(running);
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 3);
    EXPECT_TRUE(frame->OnlineView());
}

TEST_F(SearchFormTest, AnEmptyStartDocumentSearchesByItself)
{
    QStringList listed;
    // Registered before the frame starts, because an empty recent file makes the frame open the
    // search dialog during start.
    onSearchDone([&](TSearchForm* form) {
        listed = rows(form);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    startSearching(QString());
    idle();
    // searches counts the searches the frame started; only the automatic one is expected.
    EXPECT_EQ(frame->searches, 1);
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(frame->Document()->Tervixs().Count(), 0);
    // Closing with Escape adds nothing and leaves the empty document unmodified.
    EXPECT_FALSE(frame->Modified());
}

} // namespace
