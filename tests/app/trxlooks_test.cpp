#include "netframefixture.h"

#include "app/trxfolders.h"
#include "net/deviceserver.h"
#include "support/modaldialog.h"
#include "support/peers/settingshandler.h"

#include "editor/propertyframe.h"
#include "model/conversions.h"
#include "model/kompas.h"

#include <QAbstractButton>
#include <QAction>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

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
            if (!w->isVisible() ||
                !(qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                  qobject_cast<const QLineEdit*>(w)))
                continue;
            const QSize wanted = w->minimumSizeHint();
            EXPECT_GE(w->width(), wanted.width()) << w->objectName().toStdString();
            EXPECT_GE(w->height(), wanted.height()) << w->objectName().toStdString();
        }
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
        QCoreApplication::processEvents();
        expectTextsFit();
        const QSize page = frame->Page()->size();
        const QSize wanted = frame->Page()->minimumSizeHint();
        EXPECT_GE(page.width(), wanted.width());
        EXPECT_GE(page.height(), wanted.height());
        saveScreenshot(frame.get(), QString::fromLatin1(name));
    }
}

// The two dialogs of the KOMPAS device page, opened with its buttons, and a client subscription shown as a
// map.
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

} // namespace
