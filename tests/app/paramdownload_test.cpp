#include "trxframefixture.h"

#include "app/trxkinds.h"
#include "editor/propertyframe.h"
#include "model/binarystream.h"
#include "model/document.h"
#include "model/tervix.h"
#include "net/paramdownload.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/readbackhandler.h"
#include "support/shiftkey.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The data supplier that the sources of a fully populated controller name.
void addSupplier(TTervixCollection& tervixs)
{
    TTervix& supplier = *tervixs.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    device.SetStartingAddressTS(2000);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Whether each named control of the page is enabled.
QMap<QString, bool> enabledStates(const QWidget* page)
{
    QMap<QString, bool> states;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->objectName().isEmpty())
            states.insert(w->objectName(), w->isEnabled());
    }
    return states;
}

// The controls of the page that take input, apart from its Apply and Cancel, which follow the window's
// commands.
QStringList controlsTakingInput(const TPropertyFrame* page)
{
    QStringList names;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        const bool input = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
                           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                           qobject_cast<const QAbstractItemView*>(w) ||
                           qobject_cast<const QPlainTextEdit*>(w);
        if (input && w->isEnabled() && w->window() == page->window() && w != page->ApplyButton() &&
            w != page->CancelButton())
            names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    }
    return names;
}

class ParamDownloadCommandTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        servicePort = FreeUdpPort();
        fake = fakes.Add(QStringLiteral("127.0.0.2"));
        ASSERT_NE(fake, nullptr);
        auto owned = std::make_unique<TReadBackHandler>(servicePort);
        handler = owned.get();
        ASSERT_TRUE(fake->AddHandler(std::move(owned)));
        programDirectory = dir.filePath(QStringLiteral("программа"));
        ASSERT_TRUE(QDir().mkpath(programDirectory));
        boxes.allowUnanswered();
    }

    // A default controller "Цель" at 127.0.0.2 and the supplier; the controller's KOMPAS folder is shown.
    // adjust may change the document before it is written.
    void startWindow(const std::function<void(TTervixDoc&)>& adjust = {})
    {
        TTervixDoc doc;
        TTervix* target = doc.Tervixs().Add();
        target->SetName(QStringLiteral("Цель"));
        target->SetSourceIP(QStringLiteral("127.0.0.2"));
        addSupplier(doc.Tervixs());
        if (adjust)
            adjust(doc);
        doc.DoSave(docPath);
        start(docPath, [this](TTrxFrame& f) {
            TNetSettings& s = f.NetSettings();
            s.DeviceServerPort = fakes.DevicePort();
            s.ServicePort = servicePort;
            s.ServiceReplyTimeoutMs = 300;
            s.ProgramDirectory = programDirectory;
        });
        select(block(0, TrxKind::KompasRoot));
        frame->SetModified(false);
    }

    // The default controller with every block filled, still "Цель" at 127.0.0.2.
    static TTervix& fillTarget(TTervixDoc& doc)
    {
        TTervix& target = *doc.Tervixs().Items(0);
        fillEveryParamBlock(target);
        target.SetName(QStringLiteral("Цель"));
        target.SetSourceIP(QStringLiteral("127.0.0.2"));
        return target;
    }

    // The fake serves the 21 files the writers produce for a fully populated controller.
    void serveFullController()
    {
        addSupplier(sources);
        source = sources.Add();
        fillEveryParamBlock(*source);
        source->SetSourceIP(QStringLiteral("127.0.0.2"));
        TBinaryWriter archive;
        source->SaveParamArchive(archive, false);
        sourceArchive = archive.data();
        QStringList names;
        served = archiveFiles(sourceArchive, names);
        ASSERT_EQ(names.size(), 21);
        for (int i = 0; i < served->Count(); ++i)
            handler->SetFile(served->Names(i), served->Files(i)->data());
    }

    // Through the controller page's button, as the user starts it.
    void download()
    {
        select(controllerFolder(0));
        auto* button = frame->findChild<QPushButton*>(QStringLiteral("Button10"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        idle();
    }

    int serviceRequests() const { return int(fake->ReceivedOn(servicePort).size()); }

    TFakeControllers fakes;
    TFakeController* fake = nullptr;
    TReadBackHandler* handler = nullptr;
    quint16 servicePort = 0;
    QString programDirectory;
    TTervixCollection sources;
    TTervix* source = nullptr;
    QByteArray sourceArchive;
    std::unique_ptr<TDownloadedParams> served;
};

TEST_F(ParamDownloadCommandTest, AFullyPopulatedControllerComesBackWhole)
{
    serveFullController();
    startWindow();
    TCustomFolder* kompas = block(0, TrxKind::KompasRoot);
    ASSERT_NE(kompas, nullptr);
    EXPECT_TRUE(childrenOf(kompas).empty());

    // Started while a folder below the controller is on show.
    select(kompas);
    frame->acDeviceParamDownload()->trigger();
    idle();

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("Чтение файла ") + DownloadFileNames()[i] +
                                      QStringLiteral(" ... OK")))
            << lines[i].toStdString();
    // What the files carry, and nothing else: written again, the controller gives the same archive. The
    // IEC data sources are rebuilt by name resolution, never read back.
    TTervix* target = controller(0);
    target->SetIecAddressMap(source->IecAddressMap());
    TBinaryWriter again;
    target->SaveParamArchive(again, false);
    EXPECT_EQ(again.data().toHex(' '), sourceArchive.toHex(' '));

    // The tree below the controller was rebuilt from the imported objects, and the window shows the
    // controller.
    EXPECT_EQ(frame->Folder(), controllerFolder(0));
    EXPECT_EQ(childrenOf(block(0, TrxKind::KompasRoot)).size(), 1u);
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(QDir(programDirectory).isEmpty());
}

TEST_F(ParamDownloadCommandTest, TheShownControllerPageShowsWhatCameBack)
{
    serveFullController();
    startWindow();
    download();
    auto* debug = frame->findChild<QCheckBox*>(QStringLiteral("DebugCheck"));
    auto* debugIP = frame->findChild<QLineEdit*>(QStringLiteral("DebugIPEdit"));
    ASSERT_NE(debug, nullptr);
    ASSERT_NE(debugIP, nullptr);
    EXPECT_TRUE(debug->isChecked());
    EXPECT_EQ(debugIP->text(), QStringLiteral("10.0.0.31"));
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(frame->Modified());
}

TEST_F(ParamDownloadCommandTest, WithShiftHeldTheRawFilesLandInTheProgramDirectory)
{
    serveFullController();
    startWindow();
    const QString kompas = QDir(programDirectory).filePath(QStringLiteral("kompas.dat"));
    TTrxFrame::WriteFile(kompas, QByteArray("older copy"));
    ShiftKeyState shift;
    shift.set(true);
    download();
    QStringList written = QDir(programDirectory).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written.size(), 21);
    EXPECT_EQ(readFile(kompas), served->Find(QStringLiteral("kompas.dat"))->data());
    EXPECT_EQ(readFile(QDir(programDirectory).filePath(QStringLiteral("client.map"))),
              served->Find(QStringLiteral("client.map"))->data());
    EXPECT_TRUE(controller(0)->Debug());
}

TEST_F(ParamDownloadCommandTest, ACopyThatCannotBeWrittenStopsTheImport)
{
    serveFullController();
    startWindow();
    // A file where the folder should be.
    frame->NetSettings().ProgramDirectory = dir.filePath(QStringLiteral("не каталог"));
    TTrxFrame::WriteFile(frame->NetSettings().ProgramDirectory, QByteArray("x"));
    ShiftKeyState shift;
    shift.set(true);
    download();
    EXPECT_FALSE(controller(0)->Debug());
    EXPECT_EQ(controller(0)->Name(), QStringLiteral("Цель"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 22);
    EXPECT_TRUE(lines[20].endsWith(QStringLiteral("Чтение файла modbustcp.dat ... OK")));
    // The handler shows the error: in the log and in a box.
    EXPECT_TRUE(lines[21].contains(QStringLiteral("Cannot create file"))) << lines[21].toStdString();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
}

TEST_F(ParamDownloadCommandTest, ASilentControllerIsAskedOnceAndTheImportStillRuns)
{
    startWindow();
    TFakeFaults faults;
    faults.Silent = true;
    fake->SetFaults(faults);
    fake->ClearReceived();
    download();
    EXPECT_EQ(serviceRequests(), 1);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("> Чтение файла common.dat ...")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("> Ошибка связи: нет ответа")));
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(controller(0)->Name(), QStringLiteral("Цель"));
}

// A file that this program's writer would not write comes back as the controller holds it: the page shows
// it, and the controller's files cannot be written until it is corrected, with the writer's message.
TEST_F(ParamDownloadCommandTest, AFileOnlyTheWriterRefusesComesBackAndIsRefusedWhenWritten)
{
    serveFullController();
    // Poll mode with a device in block 0: written in simulation mode, where blocks are not checked.
    TTervix& unwritable = *sources.Add();
    unwritable.Kompas().SetMode(KompasModeSimulate);
    TKompasDevice& device = *unwritable.Kompas().Devices().Add();
    device.SetName(QStringLiteral("A"));
    device.SetBlock(0);
    QString name;
    TBinaryWriter kompas;
    unwritable.GetParamFile(3, name, false, kompas);
    QByteArray bytes = kompas.data();
    bytes[2] = char(KompasModePoll);
    handler->SetFile(QStringLiteral("kompas.dat"), bytes);
    startWindow();
    download();

    for (const QString& line : logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("ошибка отображения"))) << line.toStdString();
    TTervix* target = controller(0);
    ASSERT_EQ(target->Kompas().Devices().Count(), 1);
    EXPECT_EQ(target->Kompas().Mode(), KompasModePoll);
    EXPECT_EQ(target->Modbus().Devices().Count(), source->Modbus().Devices().Count());
    select(childOf(block(0, TrxKind::KompasRoot), 0));
    auto* blockEdit = frame->findChild<QLineEdit*>(QStringLiteral("BlockEdit"));
    ASSERT_NE(blockEdit, nullptr);
    EXPECT_EQ(blockEdit->text(), QStringLiteral("0"));

    // "Сохранить каталог..." writes every numbered file of the controller.
    const QString exported = dir.filePath(QStringLiteral("выгрузка"));
    ASSERT_TRUE(QDir().mkpath(exported));
    dialogs.answer(exported);
    select(controllerFolder(0));
    frame->acFileSaveData()->trigger();
    idle();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().last(),
              QStringLiteral("Параметры контроллера: Недопустимый номер блока устройства A"));
    EXPECT_FALSE(QFileInfo::exists(QDir(exported).filePath(QStringLiteral("kompas.dat"))));
    EXPECT_EQ(target->Kompas().Devices().Items(0)->Block(), 0);
}

// Nothing typed is lost to a read-back: the pages of the controller being read take no input until the
// import has replaced what they show, and what the user types elsewhere meanwhile stays as typed.
TEST_F(ParamDownloadCommandTest, NothingTypedIsLostToTheReadBack)
{
    serveFullController();
    startWindow();
    frame->NetSettings().ServiceReplyTimeoutMs = 20000;
    // The controller holds its first reply until the user is done.
    fake->SetFaults({.Held = true});
    fake->ClearReceived();
    const QString supplierName = controller(1)->Name();
    const QString typed = QStringLiteral("new name");
    struct Seen
    {
        bool acted = false;
        QString nameAfterTyping;
        int enabledEdits = -1;      // on the controller page and the modem page
        bool cancelOffered = false; // the controller page's "Отмена"
        bool otherPageTakesInput = false;
        bool modemPageAsItsRulesSay = false; // once left, with the states its own rules gave
    } seen;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (seen.acted || fake->Received().empty())
            return;
        seen.acted = true;
        const auto enabledEdits = [&] {
            int n = 0;
            for (QWidget* w : frame->Page()->findChildren<QWidget*>()) {
                if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                     qobject_cast<QCheckBox*>(w)) &&
                    w->isEnabled())
                    ++n;
            }
            return n;
        };
        // The controller's own page, as the read-back left it shown.
        auto* name = control<QLineEdit>("NameEdit");
        QTest::keyClicks(name, typed);
        seen.nameAfterTyping = name->text();
        seen.enabledEdits = enabledEdits();
        auto* cancel = control<QPushButton>("Button3");
        seen.cancelOffered = cancel->isEnabled() && cancel->text() == QStringLiteral("Отмена");
        // A page below it.
        clickNode(block(0, TrxKind::Modem));
        seen.enabledEdits += enabledEdits();
        // Another controller's page takes what is typed, and keeps it unapplied.
        clickNode(controllerFolder(1));
        QTest::keyClicks(control<QLineEdit>("NameEdit"), typed);
        seen.otherPageTakesInput = control<QLineEdit>("NameEdit")->text() == supplierName + typed;
        TPropertyFrame* modemPage = frame->DescriptorPage(frame->GetDescriptor(TrxKind::Modem));
        auto* levelQuery = modemPage->findChild<QCheckBox*>(QStringLiteral("CheckBoxEnableLevelQuery"));
        auto* period = modemPage->findChild<QWidget*>(QStringLiteral("SpinEditLevelQueryPeriod"));
        seen.modemPageAsItsRulesSay = levelQuery && period && levelQuery->isEnabled() &&
                                      !levelQuery->isChecked() && !period->isEnabled();
        fake->SetFaults({});
        fake->SendHeld();
    });
    user.start();
    download();
    user.stop();

    ASSERT_TRUE(seen.acted);
    EXPECT_EQ(seen.nameAfterTyping, QStringLiteral("Цель"));
    EXPECT_EQ(seen.enabledEdits, 0);
    EXPECT_TRUE(seen.cancelOffered);
    EXPECT_TRUE(seen.otherPageTakesInput);
    EXPECT_TRUE(seen.modemPageAsItsRulesSay);
    // The read-back ended with everything imported, and left the user where the typing is.
    EXPECT_TRUE(controller(0)->Debug());
    EXPECT_EQ(frame->Folder(), controllerFolder(1));
    EXPECT_EQ(control<QLineEdit>("NameEdit")->text(), supplierName + typed);
    EXPECT_TRUE(frame->PageModified());
    EXPECT_EQ(controller(1)->Name(), supplierName);

    // Going back applies the typed name; the read-back controller's page takes input again, with the
    // states its own rules give its controls.
    clickNode(controllerFolder(0));
    EXPECT_EQ(controller(1)->Name(), supplierName + typed);
    EXPECT_TRUE(control<QLineEdit>("NameEdit")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("DebugIPEdit")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("DebugIPEdit")->text(), QStringLiteral("10.0.0.31"));
}

// While a controller is read back, its pages take no input, whichever control holds it; every other object
// shows its page with the states its own rules give, wherever the user comes from.
TEST_F(ParamDownloadCommandTest, OnlyTheReadBackControllersPagesAreLockedAndOthersKeepTheirOwnStates)
{
    serveFullController();
    startWindow([](TTervixDoc& doc) {
        fillTarget(doc);
        TTervix& other = *doc.Tervixs().Add();
        other.SetName(QStringLiteral("Другой"));
        other.SetSourceIP(QStringLiteral("10.0.0.3"));
    });
    frame->NetSettings().ServiceReplyTimeoutMs = 20000;
    // Pages the two controllers share, each filled otherwise: the target's level query is on, the other's
    // off.
    const int kinds[] = {TrxKind::Modem, TrxKind::CommPort, TrxKind::Aist};
    QMap<int, QMap<QString, bool>> ownStates;
    for (const int kind : kinds) {
        select(block(2, kind));
        ownStates[kind] = enabledStates(frame->Page());
    }
    const auto mapSubscription = [this] {
        return childOf(childOfKind(block(0, TrxKind::ServerGroup), TrxKind::Server), 1);
    };
    ASSERT_EQ(mapSubscription()->GetKind(), TrxKind::ClientSubscr);

    fake->SetFaults({.Held = true});
    fake->ClearReceived();
    struct Seen
    {
        bool acted = false;
        QMap<int, QStringList> lockedInputs;
        QMap<int, QMap<QString, bool>> otherStates;
        QStringList mapInputs;
    } seen;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (seen.acted || fake->Received().empty())
            return;
        seen.acted = true;
        for (const int kind : kinds) {
            clickNode(block(0, kind));
            seen.lockedInputs[kind] = controlsTakingInput(frame->Page());
            clickNode(block(2, kind));
            seen.otherStates[kind] = enabledStates(frame->Page());
        }
        // A page whose own buttons act on what it shows.
        clickNode(mapSubscription());
        seen.mapInputs = controlsTakingInput(frame->Page());
        fake->SetFaults({});
        fake->SendHeld();
    });
    user.start();
    download();
    user.stop();

    ASSERT_TRUE(seen.acted);
    for (const int kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(seen.lockedInputs[kind], QStringList());
        EXPECT_EQ(seen.otherStates[kind], ownStates[kind]);
    }
    EXPECT_EQ(seen.mapInputs, QStringList());
}

// A folder shown during a read-back may be freed by a refresh below the controller; the window then shows
// the folder above it without leaving the freed one. The page it showed gets its controls back, and the page
// shown now is locked in turn while it belongs to the controller being read.
TEST_F(ParamDownloadCommandTest, APageShownInPlaceOfAFreedOneDuringTheReadBackTakesOverTheLock)
{
    serveFullController();
    startWindow([](TTervixDoc& doc) { fillTarget(doc); });
    frame->NetSettings().ServiceReplyTimeoutMs = 20000;
    fake->SetFaults({.Held = true});
    fake->ClearReceived();
    struct Seen
    {
        bool acted = false;
        bool devicePageLocked = false;
        TPropertyFrame* devicePage = nullptr;
        TPropertyFrame* shownPage = nullptr;
        bool devicePageLockedAfter = true;
        bool shownPageLocked = false;
    } seen;
    QTimer user;
    user.setInterval(10);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (seen.acted || fake->Received().empty())
            return;
        seen.acted = true;
        TCustomFolder* devices = block(0, TrxKind::KompasRoot);
        devices->SetExpanded(true);
        clickNode(childOf(devices, 0));
        seen.devicePage = frame->Page();
        seen.devicePageLocked = seen.devicePage && seen.devicePage->Locked();
        // The device's folder goes and comes back anew; the window shows the devices' folder instead.
        devices->Reload();
        QCoreApplication::processEvents();
        seen.shownPage = frame->Folder() == devices ? frame->Page() : nullptr;
        seen.devicePageLockedAfter = seen.devicePage && seen.devicePage->Locked();
        seen.shownPageLocked = seen.shownPage && seen.shownPage->Locked();
        fake->SetFaults({});
        fake->SendHeld();
    });
    user.start();
    download();
    user.stop();

    ASSERT_TRUE(seen.acted);
    EXPECT_TRUE(seen.devicePageLocked);
    ASSERT_NE(seen.shownPage, nullptr);
    ASSERT_NE(seen.shownPage, seen.devicePage);
    EXPECT_FALSE(seen.devicePageLockedAfter);
    EXPECT_TRUE(seen.shownPageLocked);
    // The read-back over, nothing stays locked.
    EXPECT_FALSE(seen.shownPage->Locked());
    EXPECT_FALSE(seen.devicePage->Locked());
}

// Started on any page of the controller, the read-back ends on the controller's page, which shows what came.
TEST_F(ParamDownloadCommandTest, AReadBackStartedBelowTheControllerEndsOnItsPage)
{
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*(TCustomFolder*)> start; // from the controller's folder
    };
    const Case cases[] = {
        {"modem", [](TCustomFolder* c) { return childOfKind(c, TrxKind::Modem); }},
        {"KOMPAS device", [](TCustomFolder* c) { return childOf(childOfKind(c, TrxKind::KompasRoot), 0); }},
        {"client subscription",
         [](TCustomFolder* c) {
             return childOf(childOfKind(childOfKind(c, TrxKind::ServerGroup), TrxKind::Server), 0);
         }},
    };
    serveFullController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.reset();
        startWindow([](TTervixDoc& doc) { fillTarget(doc).SetDebug(false); });
        select(c.start(controllerFolder(0)));
        frame->acDeviceParamDownload()->trigger();
        idle();
        EXPECT_EQ(frame->Folder(), controllerFolder(0));
        ASSERT_TRUE(frame->Page());
        EXPECT_EQ(control<QLineEdit>("DebugIPEdit")->text(), QStringLiteral("10.0.0.31"));
        EXPECT_TRUE(control<QCheckBox>("DebugCheck")->isChecked());
        EXPECT_TRUE(controller(0)->Debug());
        frame->SetModified(false);
    }
}

// What is typed on the page goes into the controller before the read-back starts; what cannot go in stops
// it, with the page as the user left it.
TEST_F(ParamDownloadCommandTest, AnEditThatCannotBeAppliedStopsTheReadBack)
{
    serveFullController();
    startWindow();
    select(controllerFolder(0));
    QTest::mouseClick(control<QCheckBox>("DebugCheck"), Qt::LeftButton);
    auto* port = control<QLineEdit>("DebugPortEdit");
    port->clear();
    QTest::keyClicks(port, QStringLiteral("x1"));
    fake->ClearReceived();
    QTest::mouseClick(control<QPushButton>("Button10"), Qt::LeftButton);
    idle();

    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(fake->Received().empty());
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(port->text(), QStringLiteral("x1"));
    EXPECT_TRUE(control<QCheckBox>("DebugCheck")->isChecked());
    EXPECT_TRUE(frame->PageModified());
    EXPECT_FALSE(controller(0)->Debug());
}

TEST_F(ParamDownloadCommandTest, ImportLinesFollowTheTransferLines)
{
    // A common.dat of the wrong version: the import refuses it with a line of its own.
    handler->SetFile(QStringLiteral("common.dat"), hexBytes("FFFF"));
    startWindow();
    download();
    const QStringList lines = logLines();
    ASSERT_GT(lines.size(), 21);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Чтение файла common.dat ... OK")));
    EXPECT_TRUE(lines[21].contains(QStringLiteral("common.dat"))) << lines[21].toStdString();
}

} // namespace
