#include "netframefixture.h"

#include "app/searchform.h"
#include "app/trxfolders.h"
#include "editor/waitdialog.h"
#include "net/controllersearch.h"
#include "net/deviceserver.h"
#include "support/hexbytes.h"
#include "support/modaldialog.h"
#include "support/pageharness.h"
#include "support/peers/settingshandler.h"

#include "editor/propertyframe.h"
#include "model/conversions.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/kompas.h"
#include "model/modbus.h"
#include "model/tk113.h"
#include "model/konus.h"
#include "model/tm512.h"

#include "model/document.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/fakedatasupplier.h"
#include "support/peers/faketftpserver.h"
#include "support/peers/readbackhandler.h"
#include "support/modelfill.h"
#include "support/shiftkey.h"

#include <QAbstractButton>
#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTabBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <map>

namespace {

class TrxLooksTest : public NetFrameFixture
{
protected:
    // Saves a picture of a window or a menu under TERVIX_SCREENSHOT_DIR, when set (scripts/screenshots).
    static void saveScreenshot(QWidget* w, const QString& name)
    {
        const QString shots = qEnvironmentVariable("TERVIX_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            EXPECT_TRUE(w->grab().save(QStringLiteral("%1/%2.png").arg(shots, name))) << name.toStdString();
        }
    }

    // Texts that do not fit their control are cut off on screen: every visible label, button and line edit
    // must get at least the size it asks for.
    void expectTextsFit(QWidget* window = nullptr)
    {
        QCoreApplication::processEvents();
        for (const QWidget* w : (window ? window : frame.get())->findChildren<QWidget*>()) {
            // The arrows a tab bar scrolls its titles with carry no text.
            if (!w->isVisible() || qobject_cast<const QTabBar*>(w->parentWidget()) ||
                !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                  qobject_cast<const QLineEdit*>(w)))
                continue;
            const QSize wanted = w->minimumSizeHint();
            EXPECT_GE(w->width(), wanted.width()) << w->objectName().toStdString();
            EXPECT_GE(w->height(), wanted.height()) << w->objectName().toStdString();
        }
    }

    // The page on show: no text cut off, the page whole inside the page area (which scrolls where the window
    // is too small); then its picture.
    void expectPageWhole(const QString& screenshot)
    {
        QCoreApplication::processEvents();
        expectTextsFit();
        const QSize page = frame->Page()->size();
        const QSize wanted = frame->Page()->UnscrolledSize();
        EXPECT_GE(page.width(), wanted.width());
        EXPECT_GE(page.height(), wanted.height());
        saveScreenshot(frame.get(), screenshot);
    }

    // Opens a menu the way the menu bar does and pictures it; withIcons: every shown entry has a picture.
    void showMenu(QMenu* menu, const QString& name, bool withIcons)
    {
        menu->popup(frame->mapToGlobal(QPoint(40, 40)));
        QCoreApplication::processEvents();
        // A menu sizes itself to its entries; it must not have been squeezed by the screen.
        EXPECT_GE(menu->width(), menu->sizeHint().width()) << name.toStdString();
        int shown = 0;
        for (const QAction* entry : menu->actions()) {
            if (!entry->isVisible() || entry->isSeparator())
                continue;
            ++shown;
            if (withIcons) {
                EXPECT_FALSE(entry->icon().isNull()) << entry->text().toStdString();
            }
        }
        EXPECT_GT(shown, 1) << name.toStdString();
        saveScreenshot(menu, name);
        menu->hide();
    }
};

// The start window, a controller expanded, the list of "Поставщики данных", a controller moved up, the
// "Создать" menu and the "Контроллер" menu.
TEST_F(TrxLooksTest, WindowAndMenusShowTheirTextsWholeWithIcons)
{
    start(docPath);
    frame->activateWindow();
    QCoreApplication::processEvents();
    expectTextsFit();
    saveScreenshot(frame.get(), QStringLiteral("start"));

    clickNode(controllerFolder(0));
    frame->ExpandNodeFully(controllerFolder(0)->Node());
    frame->AddLogLine(QStringLiteral("Обновление параметров ПС Северная... выполнено"));
    clickNode(block(0, TrxKind::SubscrRoot));
    // At the start width the longest captions do not fit: the tree scrolls to them instead of cutting them.
    QCoreApplication::processEvents();
    TTreeView* tree = frame->TreeView();
    for (QTreeWidgetItemIterator it(controllerFolder(0)->Node()); *it; ++it) {
        const QRect rect = tree->visualItemRect(*it);
        EXPECT_GE(rect.width(),
                  tree->fontMetrics().horizontalAdvance((*it)->text(0)) + tree->iconSize().width())
            << (*it)->text(0).toStdString();
    }
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    // The expansion had only the rows that appeared measured: the column is what measuring every row gives.
    const int everyRow = static_cast<const QAbstractItemView*>(tree)->sizeHintForColumn(0);
    EXPECT_EQ(tree->columnWidth(0), std::max(everyRow, tree->viewport()->width()));
    frame->resize(900, 760);
    // Wide enough for the longest caption of the controller, which the tree would otherwise scroll to.
    frame->findChild<QSplitter*>(QStringLiteral("Splitter1"))->setSizes({300, 600});
    frame->TreeView()->scrollToItem(controllerFolder(0)->Node(), QAbstractItemView::PositionAtTop);
    expectTextsFit();
    // Every node of the expanded controller shows the picture of its kind.
    for (QTreeWidgetItemIterator it(controllerFolder(0)->Node()); *it; ++it)
        EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
    saveScreenshot(frame.get(), QStringLiteral("controller"));

    // The list of "Поставщики данных": the signal list and the conversions by their captions.
    select(block(0, TrxKind::ServerGroup));
    expectTextsFit();
    for (int i = 0; i < frame->ListView()->Count(); ++i)
        EXPECT_FALSE(frame->ListView()->Item(i)->Caption().isEmpty()) << i;
    // The captions, "Преобразования сигналов" among them, show whole with their pictures.
    const QAbstractItemView* report = frame->ListView()->ReportView();
    EXPECT_GE(frame->ListView()->ReportView()->header()->sectionSize(0), report->sizeHintForColumn(0));
    saveScreenshot(frame.get(), QStringLiteral("suppliers"));

    // The second controller moved up with the tool bar's arrow.
    select(controllerFolder(1));
    QTest::mouseClick(frame->ToolBar()->widgetForAction(frame->acViewUpNode()), Qt::LeftButton);
    idle();
    EXPECT_EQ(root()->Node()->child(0), controllerFolder(0)->Node());
    EXPECT_EQ(frame->TreeView()->currentItem(), controllerFolder(0)->Node());
    EXPECT_EQ(root()->Node()->child(0)->text(0), QStringLiteral("10.0.0.2"));
    EXPECT_TRUE(frame->acViewDownNode()->isEnabled());
    saveScreenshot(frame.get(), QStringLiteral("moved-controller"));

    select(childOf(block(1, TrxKind::SubscrRoot), 0));
    auto* create = frame->findChild<QMenu*>(QStringLiteral("miCreate1"));
    showMenu(create, QStringLiteral("create-menu"), true);
    idle();
    showMenu(frame->ControllerMenu(), QStringLiteral("controller-menu"), false);
}

// The log of a parameter upload against a data supplier and a controller on loopback: the name queries,
// the servers built from the answers, the AIST and signal-list entries, the transfer.
TEST_F(TrxLooksTest, UploadLogShowsEveryStep)
{
    FakeDataSupplier supplier(QHostAddress(QStringLiteral("127.0.0.3")));
    supplier.answer(QStringLiteral("Давление"), 100, 2);
    supplier.answer(QStringLiteral("Насос"), 105, 1, 0x30);
    supplier.answer(QStringLiteral("Ток фидера 1"), 200, 2);
    supplier.answer(QStringLiteral("Авария"), 40, 1, 0x20);
    FakeTftpServer controllerTftp(QHostAddress(QStringLiteral("127.0.0.2")));
    {
        TTervixDoc doc;
        TTervix* target = doc.Tervixs().Add();
        target->SetName(QStringLiteral("ПС Южная"));
        target->SetSourceIP(QStringLiteral("127.0.0.2"));
        target->SetModel(TervixModel5);
        target->SetServersList(QStringLiteral("T: 2 = Поставщик\\Ток фидера 1 // ток\r\n"
                                              "S: 3 = 127.0.0.3\\Авария, I\r\n"));
        TTervix* source = doc.Tervixs().Add();
        source->SetName(QStringLiteral("Поставщик"));
        source->SetSourceIP(QStringLiteral("127.0.0.3"));
        doc.DoSave(docPath);
    }
    const QString previousDirectory = QDir::currentPath();
    QDir::setCurrent(dir.path());
    start(docPath, [&](TTrxFrame& f) {
        TNetSettings& s = f.NetSettings();
        s.NameServicePort = supplier.port();
        s.TftpPort = controllerTftp.port();
        s.SendGuard = LoopbackOnly;
    });
    frame->resize(1000, 760);
    frame->findChild<QSplitter*>(QStringLiteral("Splitter2"))->setSizes({260, 500});
    select(controllerFolder(0));

    boxes.answer(QMessageBox::No);
    frame->acDeviceParam()->trigger();
    idle();
    // Then AIST parameters from the same supplier, which switch the controller to the old layout.
    TAistAddressEntry* word = controller(0)->Aist().AddressMap().Add();
    word->SetSourceType(AistSourceWord);
    word->SetAistAddress(1);
    word->SetSource(QStringLiteral("Поставщик\\Давление"));
    TAistAddressEntry* bit = controller(0)->Aist().AddressMap().Add();
    bit->SetAistAddress(2);
    bit->SetAistBit(1);
    bit->SetSource(QStringLiteral("Поставщик\\Насос"));
    boxes.answer(QMessageBox::Yes);
    boxes.answer(QMessageBox::No);
    frame->acDeviceParam()->trigger();
    idle();
    QDir::setCurrent(previousDirectory);

    EXPECT_EQ(controllerTftp.requestCount(), 2);
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("...OK"))) << lines.last().toStdString();
    // The log wraps long lines instead of cutting them.
    EXPECT_EQ(frame->Output()->horizontalScrollBar()->maximum(), 0);
    frame->Output()->verticalScrollBar()->setValue(frame->Output()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    saveScreenshot(frame.get(), QStringLiteral("upload-log"));
}

// The online watch on a short tick with a controller at 127.0.0.2 and none at 127.0.0.3: after two ticks
// only the second is grey, and the connection test succeeds on the first and fails on the second.
TEST_F(TrxLooksTest, AControllerThatDoesNotAnswerIsDrawnGrey)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}, 100);
    frame->resize(700, 420);
    ASSERT_TRUE(a->WaitForReceived(2));
    ASSERT_TRUE(waitUntil([&] { return !controller(1)->Online(); }));
    EXPECT_TRUE(controller(0)->Online());
    EXPECT_FALSE(IsFolderDimmed(controllerFolder(0)));
    EXPECT_TRUE(IsFolderDimmed(controllerFolder(1)));
    select(root());
    expectTextsFit();
    saveScreenshot(frame.get(), QStringLiteral("online"));

    boxes.allowUnanswered();
    select(controllerFolder(0));
    frame->acControllerTest()->trigger();
    select(controllerFolder(1));
    frame->acControllerTest()->trigger();
    ASSERT_EQ(boxes.texts(), (QStringList{QStringLiteral("Связь с контроллером установлена."),
                                          QStringLiteral("Нет отклика от контроллера.")}));
}

// The search dialog with the three controllers it found, one of them in the document already, and the wait
// dialog of a restart.
TEST_F(TrxLooksTest, SearchAndWaitDialogsShowTheirTextsWhole)
{
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        TFakeController* f = fake(QLatin1String(address));
        ASSERT_TRUE(f->HearBroadcasts(fakes.DevicePort()));
    }
    fakes.Thread().Fakes()[1]->SetModelCode("X9");
    fakes.Thread().Fakes()[2]->SetModelCode("Q1");
    startOn({QStringLiteral("127.0.0.3")}, 3600000, [](TNetSettings& s) {
        s.LocalAddresses = [] { return QStringList(); };
        s.ServicePort = FreeUdpPort();
    });
    static_cast<TestTrxFrame&>(*frame).realSearch = true;

    bool searched = false;
    actOnNextModal([&](QWidget* modal) {
        auto* form = qobject_cast<TSearchForm*>(modal);
        ASSERT_NE(form, nullptr);
        // The search runs in loops of its own: look again from a timer until it is over.
        auto look = std::make_shared<std::function<void()>>();
        *look = [&, form, look] {
            if (form->Search().Running() || form->ListView1()->topLevelItemCount() < 3) {
                QTimer::singleShot(20, form, *look);
                return;
            }
            searched = true;
            QTreeWidget* list = form->ListView1();
            list->topLevelItem(0)->setSelected(true);
            QCoreApplication::processEvents();
            for (const QWidget* w : form->findChildren<QWidget*>()) {
                if (w->isVisible() && qobject_cast<const QAbstractButton*>(w)) {
                    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
                }
            }
            // Every column shows its caption and its cells whole.
            for (int column = 0; column < list->columnCount(); ++column) {
                const int width = list->header()->sectionSize(column);
                const QString caption = list->headerItem()->text(column);
                EXPECT_GE(width, list->header()->fontMetrics().horizontalAdvance(caption) + 8)
                    << caption.toStdString();
                for (int row = 0; row < list->topLevelItemCount(); ++row) {
                    const QTreeWidgetItem* item = list->topLevelItem(row);
                    const int icon = column == 0 ? list->iconSize().width() + 8 : 0;
                    EXPECT_GE(width, list->fontMetrics().horizontalAdvance(item->text(column)) + icon)
                        << item->text(column).toStdString();
                }
            }
            // All four columns in sight: the dialog grew with the unknown model's text.
            EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
            saveScreenshot(form, QStringLiteral("search"));
            form->reject();
            *look = nullptr;
        };
        (*look)();
    });
    frame->acDeviceSearch()->trigger();
    EXPECT_TRUE(searched);

    frame->SetOnlineView(false);
    select(controllerFolder(0));
    bool waited = false;
    actOnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<TWaitDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        waited = true;
        QCoreApplication::processEvents();
        for (const QWidget* w : dialog->findChildren<QWidget*>()) {
            if (w->isVisible()) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
            }
        }
        saveScreenshot(dialog, QStringLiteral("wait"));
        dialog->reject();
    });
    frame->acDeviceRestart()->trigger();
    EXPECT_TRUE(waited);
}

// The network settings dialog, opened by its command on a controller that a fake stands in for: after its
// read, and with values it refuses shown in red.
TEST_F(TrxLooksTest, NetworkSettingsDialogShowsItsTextsWhole)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    a->SetMac({0x02, 0x00, 0x00, 0x12, 0x34, 0x56});
    ASSERT_TRUE(
        a->AddHandler(std::make_unique<TSettingsHandler>(fakes.DevicePort(), TIP4Bytes{127, 0, 0, 2})));
    startOn({QStringLiteral("127.0.0.2")}, 3600000, [](TNetSettings& s) { s.AutoReadAfterOpenMs = 20; });
    select(controllerFolder(0));
    bool shown = false;
    actOnNextModal([this, &shown](QWidget* w) {
        shown = true;
        auto* status = w->findChild<QLabel*>(QStringLiteral("lCommWDevice"));
        const QDeadlineTimer deadline(10000);
        while (status->text() != QStringLiteral("Параметры прочитаны успешно") && !deadline.hasExpired())
            QTest::qWait(10);
        EXPECT_EQ(status->text(), QStringLiteral("Параметры прочитаны успешно"));
        expectTextsFit(w);
        saveScreenshot(w, QStringLiteral("network-settings"));

        w->findChild<QLineEdit*>(QStringLiteral("EditNewIp"))->setText(QStringLiteral("192.168.0.300"));
        w->findChild<QLineEdit*>(QStringLiteral("EditNewMask"))->setText(QStringLiteral("255.255.0.255"));
        QTest::mouseClick(w->findChild<QAbstractButton*>(QStringLiteral("ButtonWriteConfig")),
                          Qt::LeftButton);
        QCoreApplication::processEvents();
        expectTextsFit(w);
        saveScreenshot(w, QStringLiteral("network-settings-invalid"));
        static_cast<QDialog*>(w)->reject();
    });
    frame->findChild<QAction*>(QStringLiteral("acDeviceAssignIpMaskGate"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(boxes.texts().size(), 1);
}

// Every property page as the window shows it: no text cut off, the page whole inside the page area (which
// scrolls where the window is too small).
TEST_F(TrxLooksTest, PagesShowTheirTextsWhole)
{
    start(docPath);
    frame->resize(1000, 800);
    frame->activateWindow();
    const std::pair<const char*, TCustomFolder*> pages[] = {
        {"page-controller", controllerFolder(0)},
        {"page-serial-port", block(0, TrxKind::CommPort)},
        {"page-modem", block(0, TrxKind::Modem)},
        {"page-subscriber", childOf(block(0, TrxKind::SubscrRoot), 0)},
        {"page-subscription", childOf(childOf(block(0, TrxKind::SubscrRoot), 0), 0)},
        {"page-server", childOfKind(block(0, TrxKind::ServerGroup), TrxKind::Server)},
        {"page-signal-list", childOfKind(block(0, TrxKind::ServerGroup), TrxKind::ServersList)},
        {"page-client-subscription",
         childOf(childOfKind(block(0, TrxKind::ServerGroup), TrxKind::Server), 0)},
        {"page-kompas", block(0, TrxKind::KompasRoot)},
        {"page-kompas-device", childOf(block(0, TrxKind::KompasRoot), 1)},
        {"page-conversions", childOfKind(block(0, TrxKind::ServerGroup), TrxKind::ServerConv)},
        {"page-granit", block(0, TrxKind::GranitRoot)},
        {"page-iec", block(0, TrxKind::IecRoot)},
    };
    TConversionEntry* conversion = controller(0)->ServerConversions().Add();
    conversion->SetCaption(QStringLiteral("Ток 4-20 мА"));
    conversion->SetIRLow(4);
    conversion->SetIRHigh(20);
    conversion->SetEUHigh(100);
    TChannelConvEntry* channels = controller(0)->ServerChannelConv().Add();
    channels->SetStartAddress(100);
    channels->SetChannelCount(16);
    for (const auto& [name, folder] : pages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_TRUE(frame->Page());
        expectPageWhole(QString::fromLatin1(name));
    }
}

// The window opens at its start size, within the free area of its screen. At that size every property page
// shows whole on every tab it has, with every tab title in sight, nothing cut and no scroll bar in the page
// area: the tables filled so that the tab titles carry their counts, the IEC link in each role and
// protocol. A size the user gives the window is the one it comes back to from maximized.
TEST_F(TrxLooksTest, StartSizeShowsEveryPageWholeOnEveryTab)
{
    {
        TTervixDoc doc;
        fillDocument(doc);
        TTervix* c = doc.Tervixs().Items(0);
        for (const bool slave : {false, true}) {
            for (const bool lan : {false, true}) {
                TIecClient* link = c->IecClients().Add();
                link->SetSlave(slave);
                link->SetLan(lan);
            }
        }
        fillWithDistinctValues(c->TK113(), 11, 120);
        fillWithDistinctValues(c->KonusPuPu(), 12, 12);
        fillWithDistinctValues(*c->KonusDevices().Items(0), 13, 12);
        TTM512Device* tm512 = c->Tm512Devices().Items(0);
        tm512->SetTsGroupEnabled(true);
        tm512->SetTsGroupCount(60);
        tm512->SetTITGroupEnabled(true);
        tm512->SetTITGroupCount(8);
        c->ModbusTCPDevices().Add();
        TConversionEntry* conversion = c->ServerConversions().Add();
        conversion->SetCaption(QStringLiteral("Ток 4-20 мА"));
        conversion->SetIRLow(4);
        conversion->SetIRHigh(20);
        conversion->SetEUHigh(100);
        doc.DoSave(docPath);
    }
    programSettings().setValue(QStringLiteral("RecentFile"), docPath);
    frame = std::make_unique<TestTrxFrame>();
    frame->NetSettings().SendGuard = LoopbackOnly;
    frame->NetSettings().BroadcastAddress = QStringLiteral("127.255.255.255");
    frame->Init();
    frame->show();
    for (int i = 0; i < 5 && frame->RootFolders().empty(); ++i)
        QCoreApplication::processEvents();
    ASSERT_FALSE(frame->RootFolders().empty());
    const QSize start = TTrxFrame::StartSize();
    const QRect area = frame->screen()->availableGeometry();
    if (area.width() >= start.width() && area.height() >= start.height()) {
        EXPECT_EQ(frame->size(), start);
    } else {
        // A smaller screen: the window takes what the screen leaves it, up to the start size.
        EXPECT_TRUE(area.contains(frame->frameGeometry()));
        const QSize frameExtra = frame->frameGeometry().size() - frame->size();
        EXPECT_EQ(frame->size(), start.boundedTo(area.size() - frameExtra));
    }
    // A screen scaled below 1024×768 (a laptop screen at 125 % leaves 1093×614): the window stays as the
    // screen leaves it, a page may scroll, but Apply and Cancel stay in reach. Other screens below that size
    // have the pages looked at as a larger screen shows them.
    const bool small = area.width() < 1024 || area.height() < 768;
    const bool whole = !small || frame->devicePixelRatio() == 1;
    if (small && whole)
        frame->resize(start);
    const QSize shown = frame->size();
    // From the laptop width of 1366, where the window opens as wide as its start size, every page shows
    // whole; in a narrower window a page may scroll sideways, but its buttons stay in sight and its grids
    // keep every column in view.
    const bool wide = shown.width() >= start.width();
    const QString screenTag =
        shown == start ? QString() : QStringLiteral("%1x%2-").arg(area.width()).arg(area.height());
    frame->activateWindow();

    auto* pageArea = frame->findChild<QScrollArea*>(QStringLiteral("DialogView"));
    ASSERT_TRUE(pageArea);
    const auto expectWholeAtStartSize = [&](const QString& shot) {
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->size(), shown);
        expectTextsFit();
        if (wide) {
            EXPECT_EQ(pageArea->horizontalScrollBar()->maximum(), 0);
        }
        // The page area and the page's own scroll area.
        QList<QScrollArea*> scrolling = pageArea->findChildren<QScrollArea*>();
        scrolling.prepend(pageArea);
        if (whole) {
            for (const QScrollArea* view : scrolling) {
                if (view->isVisible()) {
                    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0) << view->objectName().toStdString();
                }
            }
        }
        // Both buttons wholly in the window and in the visible part of every view they lie in, the page
        // scrolled to its top and to its bottom.
        for (const int end : {0, 1}) {
            for (QScrollArea* view : scrolling) {
                QScrollBar* bar = view->verticalScrollBar();
                bar->setValue(end ? bar->maximum() : 0);
            }
            QCoreApplication::processEvents();
            for (const QWidget* button : {frame->Page()->ApplyButton(), frame->Page()->CancelButton()}) {
                SCOPED_TRACE(button->objectName().toStdString() + (end ? " at the bottom" : " at the top"));
                EXPECT_TRUE(button->isVisible());
                EXPECT_TRUE(
                    frame->rect().contains(QRect(button->mapTo(frame.get(), QPoint(0, 0)), button->size())));
                for (const QWidget* w = button->parentWidget(); w; w = w->parentWidget()) {
                    if (const auto* view = qobject_cast<const QAbstractScrollArea*>(w)) {
                        const QRect inView(button->mapTo(view->viewport(), QPoint(0, 0)), button->size());
                        EXPECT_TRUE(view->viewport()->rect().contains(inView))
                            << view->objectName().toStdString();
                    }
                }
            }
        }
        for (QScrollArea* view : scrolling)
            view->verticalScrollBar()->setValue(0);
        // Every column of every table in sight: a grid that never scrolls sideways lays its columns out
        // within its view, and one of fixed size makes each as wide as its cells.
        for (const QTableView* table : frame->Page()->findChildren<QTableView*>()) {
            if (!table->isVisible())
                continue;
            const std::string name = table->objectName().toStdString();
            if (table->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0) << name;
                continue;
            }
            EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width()) << name;
            if (table->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
                for (int column = 0; column < table->model()->columnCount(); ++column) {
                    EXPECT_GE(table->columnWidth(column),
                              static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column))
                        << name << " " << column;
                }
            }
        }
        for (const QTabWidget* tabs : frame->Page()->findChildren<QTabWidget*>()) {
            if (wide && tabs->isVisible()) {
                EXPECT_LE(tabs->tabBar()->sizeHint().width(), tabs->tabBar()->width())
                    << tabs->objectName().toStdString();
            }
        }
        if (!shot.isEmpty())
            saveScreenshot(frame.get(), screenTag + shot);
    };
    const std::map<QString, QString> shots = {
        {QStringLiteral("TTk113Frame"), QStringLiteral("start-size-tk113")},
        {QStringLiteral("TIecClientFrame"), QStringLiteral("start-size-iec-device")},
        {QStringLiteral("TServersConvFrame"), QStringLiteral("start-size-conversions")},
        {QStringLiteral("TGranitFrame"), QStringLiteral("start-size-granit")},
        {QStringLiteral("TGranitClientFrame"), QStringLiteral("start-size-granit-device")},
    };

    frame->ExpandNodeFully(controllerFolder(0)->Node());
    std::vector<TCustomFolder*> folders;
    for (QTreeWidgetItemIterator it(controllerFolder(0)->Node()); *it; ++it)
        folders.push_back(TTreeView::Node(*it)->Folder());
    int iecLinks = 0;
    for (TCustomFolder* folder : folders) {
        select(folder);
        // The window's list: every column as wide as its title and its widest text.
        if (frame->ListView()->isVisible()) {
            const QTreeView* report = frame->ListView()->ReportView();
            for (int column = 0; column < report->model()->columnCount(); ++column) {
                SCOPED_TRACE(folder->GetCaption().toStdString() + " " + std::to_string(column));
                EXPECT_GE(report->columnWidth(column), report->header()->sectionSizeHint(column));
                EXPECT_GE(report->columnWidth(column),
                          static_cast<const QAbstractItemView*>(report)->sizeHintForColumn(column));
            }
        }
        if (!frame->Page())
            continue;
        const QString pageClass = QString::fromLatin1(frame->Page()->metaObject()->className());
        SCOPED_TRACE(pageClass.toStdString() + " " + folder->GetCaption().toStdString());
        QString shot = shots.count(pageClass) ? shots.at(pageClass) : QString();
        if (pageClass == QStringLiteral("TIecClientFrame"))
            shot += QStringLiteral("-%1").arg(++iecLinks);
        auto* tabs = frame->Page()->findChild<QTabWidget*>(QStringLiteral("Pages"));
        if (!tabs)
            tabs = frame->Page()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        if (!tabs) {
            expectWholeAtStartSize(shot);
            continue;
        }
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            expectWholeAtStartSize(shot.isEmpty() ? shot : shot + QStringLiteral("-%1").arg(i + 1));
        }
        tabs->setCurrentIndex(0);
        EXPECT_FALSE(frame->PageModified());
    }
    EXPECT_EQ(iecLinks, 4);

    // The user's own size comes back from maximized.
    const QSize own(std::min(start.width(), area.width()) - 120,
                    std::min(start.height(), area.height()) - 90);
    frame->resize(own);
    QCoreApplication::processEvents();
    frame->showMaximized();
    QCoreApplication::processEvents();
    frame->showNormal();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(frame->size(), own);
}

// The firmware check's error box, a real message box, for an image made for another model with Shift held;
// then the log of a parameter download from a fake that lacks some files.
TEST_F(TrxLooksTest, FirmwareCheckBoxAndDownloadLogShowTheirTextsWhole)
{
    const quint16 servicePort = FreeUdpPort();
    TFakeController* device = fake(QStringLiteral("127.0.0.2"));
    auto readBack = std::make_unique<TReadBackHandler>(servicePort);
    readBack->SetFile(QStringLiteral("common.dat"), QByteArray(40, '\x01'));
    // size 3, the bytes 01 02 03 and a wrong checksum
    readBack->SetScript(QStringLiteral("comm.dat"), {hexBytes("2A 0300 010203 FA"), QByteArray("-")});
    ASSERT_TRUE(device->AddHandler(std::move(readBack)));
    startOn({QStringLiteral("127.0.0.2")}, 3600000, [&](TNetSettings& s) {
        s.ServicePort = servicePort;
        s.ServiceReplyTimeoutMs = 300;
    });
    frame->SetOnlineView(false);
    frame->resize(1000, 760);
    controller(0)->SetModel(TervixModel3);
    select(controllerFolder(0));

    QByteArray image(65536, '\0');
    image[4] = 'X';
    image[5] = '5';
    const QString path = dir.filePath(QStringLiteral("прошивка.rom"));
    TTrxFrame::WriteFile(path, image);
    dialogs.answer(path);
    ShiftKeyState shift;
    shift.set(true);
    const TApplication::MessageBoxHandler answerer = Application().SetMessageBoxHandler({});
    bool shown = false;
    actOnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shown = true;
        EXPECT_TRUE(box->text().contains(QStringLiteral("подвид тервикса 3, подвид файла прошивки 5")));
        expectTextsFit(box);
        saveScreenshot(box, QStringLiteral("firmware-check"));
        box->button(QMessageBox::Cancel)->click();
    });
    frame->acDeviceUpload()->trigger();
    Application().SetMessageBoxHandler(answerer);
    EXPECT_TRUE(shown);
    shift.set(false);

    auto* button = frame->findChild<QPushButton*>(QStringLiteral("Button10"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    idle();
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 21);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Чтение файла common.dat ... OK")));
    EXPECT_EQ(frame->Output()->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(lines[1].endsWith(
        QStringLiteral("Чтение файла comm.dat ...неизвестная ошибка несовпадение контрольной суммы")));
    frame->findChild<QSplitter*>(QStringLiteral("Splitter2"))->setSizes({260, 440});
    frame->Output()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    saveScreenshot(frame.get(), QStringLiteral("download-log"));
}

// The Granit device and KP pages tab by tab (polling switched off for all devices), and a group hint of the
// AFB grid shown over its cell.
TEST_F(TrxLooksTest, GranitDevicePagesShowEveryTabWhole)
{
    start(docPath);
    frame->resize(1000, 800);
    frame->activateWindow();
    TIntCollection groups;
    for (int value : {0, 7, 2})
        groups.Add()->SetValue(value);
    TGranitClient* device = controller(0)->GranitClients().Items(0);
    device->SetAfbMapTS(groups);
    device->SetAfbMapTSEnabled(true);
    // Polling off for all devices: the device page shows its stars and the two-line note.
    controller(0)->GranitClients().SetMasterEmptyCommonPoll(true);
    for (const auto& [name, kind] : {std::pair{"page-granit-device", int(TrxKind::GranitPU)},
                                     std::pair{"page-granit-kp", int(TrxKind::GranitKP)}}) {
        SCOPED_TRACE(name);
        TCustomFolder* folder = childOfKind(block(0, TrxKind::GranitRoot), kind);
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_TRUE(frame->Page());
        auto* tabs = frame->Page()->findChild<QTabWidget*>(QStringLiteral("Pages"));
        ASSERT_TRUE(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            expectPageWhole(QStringLiteral("%1-%2").arg(QString::fromLatin1(name)).arg(i + 1));
        }
    }

    select(childOfKind(block(0, TrxKind::GranitRoot), TrxKind::GranitPU));
    auto* grid = frame->Page()->findChild<QTableWidget*>(QStringLiteral("GridAfbTS"));
    ASSERT_TRUE(grid);
    frame->Page()->findChild<QTabWidget*>(QStringLiteral("Pages"))->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    auto* hint = frame->Page()->findChild<QLabel*>(QStringLiteral("FGroupHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("385 - 448"));
    expectTextsFit();
    saveScreenshot(frame.get(), QStringLiteral("page-granit-device-hint"));
}

// The IEC link page in the ПУ 104, КП 101 and ПУ 101 roles, the TK113 page and the three Konus pages with
// every tab they show (the inner tabs of the IEC page's protocol tab included): no text cut off.
TEST_F(TrxLooksTest, DriverPagesShowEveryTabWhole)
{
    TTervixDoc doc;
    fillDocument(doc);
    TIecClient* master = doc.Tervixs().Items(0)->IecClients().Add();
    master->SetSlave(true);
    master->SetLan(true);
    master->SetIP(QStringLiteral("10.0.0.1"));
    master->SetUseIPReserve(true);
    master->SetGenerateTS(true);
    TIecClient* slave = doc.Tervixs().Items(0)->IecClients().Add();
    slave->SetSlave(false);
    slave->SetLan(false);
    TIecClient* serialMaster = doc.Tervixs().Items(0)->IecClients().Add();
    serialMaster->SetSlave(true);
    serialMaster->SetLan(false);
    serialMaster->SetSuspendwoReply(true);
    serialMaster->SetSuspendTime(30000);
    doc.DoSave(docPath);
    start(docPath);
    frame->resize(1000, 800);
    frame->activateWindow();
    TCustomFolder* iec = block(0, TrxKind::IecRoot);
    TCustomFolder* konus = block(0, TrxKind::KonusRoot);
    const std::pair<const char*, TCustomFolder*> pages[] = {
        {"page-iec-pu104", childOf(iec, 0)},
        {"page-iec-kp101", childOf(iec, 1)},
        {"page-iec-pu101", childOf(iec, 2)},
        {"page-tk113", block(0, TrxKind::TK113)},
        {"page-konus-common", konus},
        {"page-konus-device", childOf(konus, 0)},
        {"page-konus-pupu", block(0, TrxKind::KonusPuPu)},
    };
    for (const auto& [name, folder] : pages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_TRUE(frame->Page());
        auto* tabs = frame->Page()->findChild<QTabWidget*>(QStringLiteral("Pages"));
        auto* inner = frame->Page()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
        const int count = tabs ? tabs->count() : 1;
        for (int i = 0; i < count; ++i) {
            if (tabs && !tabs->isTabVisible(i))
                continue;
            if (tabs)
                tabs->setCurrentIndex(i);
            const int innerCount = inner && i == 0 ? inner->count() : 1;
            for (int j = 0; j < innerCount; ++j) {
                if (inner && i == 0 && !inner->isTabVisible(j))
                    continue;
                if (inner && i == 0)
                    inner->setCurrentIndex(j);
                QString shot = QString::fromLatin1(name);
                if (tabs)
                    shot += QStringLiteral("-%1").arg(i + 1);
                if (inner && i == 0)
                    shot += QStringLiteral("-%1").arg(j + 1);
                expectPageWhole(shot);
            }
        }
        EXPECT_FALSE(frame->PageModified());
    }
}

// The two dialogs of the KOMPAS device page, opened with its buttons, a client subscription shown as a map
// and the list of conversions.
TEST_F(TrxLooksTest, KompasDialogsAndTheAddressMapShowTheirTextsWhole)
{
    start(docPath);
    frame->resize(1000, 800);
    frame->activateWindow();
    TKompasDevice* device = controller(0)->Kompas().Devices().Items(1);
    device->SetNumGroupsTu(2);
    device->Controls().SetValues({1, 2, 9, 0, 17});
    device->TSInversions().SetValues({0, 5, 12});
    device->SetFlags(TKompasFlags(1u << KompasFlagKpPuNu));
    TKompasKPNUInfoItem* relay = device->KPNUInfo().Add();
    relay->SetHost2(1);
    select(childOf(block(0, TrxKind::KompasRoot), 1));
    for (const auto& [button, name] : {std::pair{"Button3", "dialog-kompas-additional"},
                                       std::pair{"ButtonTuPuNu", "dialog-kompas-punu"}}) {
        SCOPED_TRACE(name);
        actOnNextModal([&, name = name](QWidget* dialog) {
            QCoreApplication::processEvents();
            expectTextsFit(dialog);
            EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width());
            saveScreenshot(dialog, QString::fromLatin1(name));
            dialog->close();
        });
        QTest::mouseClick(frame->Page()->findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        idle();
    }

    select(childOf(childOfKind(block(0, TrxKind::ServerGroup), TrxKind::Server), 0));
    QTest::mouseClick(frame->Page()->findChild<QLabel*>(QStringLiteral("Label5")), Qt::LeftButton);
    idle();
    expectTextsFit();
    saveScreenshot(frame.get(), QStringLiteral("page-client-subscription-map"));

    TConversionEntry* conversion = controller(0)->ServerConversions().Add();
    conversion->SetCaption(QStringLiteral("Ток 4-20 мА"));
    conversion->SetIRLow(4);
    conversion->SetIRHigh(20);
    conversion->SetEUHigh(100.5);
    select(childOfKind(block(0, TrxKind::ServerGroup), TrxKind::ServerConv));
    auto* tabs = frame->Page()->findChild<QTabWidget*>(QStringLiteral("Pages"));
    tabs->setCurrentIndex(1);
    idle();
    expectTextsFit();
    saveScreenshot(frame.get(), QStringLiteral("page-conversions-list"));
}

// The Modbus TCP, TM800A, TM512, ICP and AIST pages on each of their tabs (shown without pending edits, so
// nothing is applied); the Modbus RTU pages, which no tree node shows, bound to their objects directly.
TEST_F(TrxLooksTest, DevicePagesShowTheirTextsWholeOnEveryTab)
{
    start(docPath);
    frame->resize(1000, 800);
    frame->activateWindow();
    select(block(0, TrxKind::ModbusTCPRoot));
    frame->CreateChild(TrxKind::ModbusTCPDevice);
    frame->SetPageModified(false);
    const std::pair<const char*, TCustomFolder*> pages[] = {
        {"page-modbus-tcp", childOf(block(0, TrxKind::ModbusTCPRoot), 0)},
        {"page-tm800a", childOf(block(0, TrxKind::TM800ARoot), 0)},
        {"page-tm512", childOf(block(0, TrxKind::TM512Root), 0)},
        {"page-icp", childOf(block(0, TrxKind::IcpRoot), 0)},
        {"page-aist", block(0, TrxKind::Aist)},
    };
    for (const auto& [name, folder] : pages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(folder);
        select(folder);
        ASSERT_TRUE(frame->Page());
        auto* tabs = frame->Page()->findChild<QTabWidget*>();
        ASSERT_TRUE(tabs);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            expectPageWhole(QStringLiteral("%1-%2").arg(QString::fromLatin1(name)).arg(tab + 1));
        }
        tabs->setCurrentIndex(0);
        EXPECT_FALSE(frame->PageModified());
    }

    TModbusDevices devices;
    TModbusDevice* device = devices.Add();
    device->Subscrs().Add()->SetCount(9);
    const std::pair<const char*, std::pair<int, TPersistent*>> rtuPages[] = {
        {"page-modbus-device", {TrxKind::ModbusDevice, device}},
        {"page-modbus-subscription", {TrxKind::ModbusSubscription, device->Subscrs().Items(0)}},
    };
    PageHarness h;
    h.frame()->resize(1000, 800);
    for (const auto& [name, binding] : rtuPages) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(h.Bind<TPropertyFrame>(binding.first, binding.second));
        expectTextsFit(h.frame());
        saveScreenshot(h.frame(), QString::fromLatin1(name));
    }
}

} // namespace
