// The IEC device page driven through the page harness: role and protocol, what each shows and stores,
// field sizes, event queues, maps and the service channels.

#include "app/trxkinds.h"
#include "editor/addrmapframe.h"
#include "model/binarystream.h"
#include "model/iecclients.h"
#include "model/streaming.h"
#include "pages/iecclientframe.h"
#include "pages/pagecontrols.h"
#include "pages/radiogroup.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "model/tervix.h"
#include "pages/iecframe.h"
#include "support/extremefiles.h"
#include "support/pagefields.h"
#include "support/propertylisting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

// Clicks the protocol tab as a user does.
void chooseProtocol(TIecClientFrame* page, int index)
{
    QTabBar* bar = page->ProtocolGroup->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCoreApplication::processEvents();
}

void chooseRole(TIecClientFrame* page, int index)
{
    click(page->ModeGroup->Button(index));
}

std::vector<int> sizes(const TIecClientFrame* page)
{
    return {page->FldCmnCombo->currentIndex() + 1, page->FldObjCombo->currentIndex() + 1,
            page->FldCotCombo->currentIndex() + 1, page->FldLnkCombo->currentIndex() + 1};
}

// iec104.dat as the links would be sent to the controller.
QByteArray iec104Dat(const TIecClients& clients)
{
    TBinaryWriter stream;
    clients.WriteIec104Dat(stream);
    return stream.data();
}

class IecPageTest : public ::testing::Test
{
protected:
    TIecClientFrame* bind()
    {
        page = h.Bind<TIecClientFrame>(TrxKind::IecDevice, client);
        EXPECT_TRUE(page);
        return page;
    }

    TIecClients clients;
    TIecClient* client = clients.Add();
    PageHarness h;
    TIecClientFrame* page = nullptr;
};

TEST_F(IecPageTest, SwitchingTheProtocolSwapsOnlyTheOtherProtocolsDefaultSizes)
{
    client->SetLan(false);
    client->SetFldCmn(1);
    client->SetFldObj(2);
    client->SetFldCot(1);
    client->SetFldLnk(1);
    bind();
    EXPECT_EQ(page->GroupBox4->title(), QStringLiteral("Протокол (вер. 9)"));
    EXPECT_FALSE(h.modified());
    chooseProtocol(page, 1);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(sizes(page), (std::vector<int>{2, 3, 2, 1}));
    // The caption tells the version of the link as read.
    EXPECT_EQ(page->GroupBox4->title(), QStringLiteral("Протокол (вер. 9)"));
    chooseProtocol(page, 0);
    EXPECT_EQ(sizes(page), (std::vector<int>{1, 2, 1, 1}));

    // Sizes set by hand stay as they are both ways.
    page->FldObjCombo->setCurrentIndex(0);
    chooseProtocol(page, 1);
    EXPECT_EQ(sizes(page), (std::vector<int>{1, 1, 1, 1}));
    chooseProtocol(page, 0);
    EXPECT_EQ(sizes(page), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(client->Lan());
    EXPECT_EQ(client->FldObj(), 1);

    // A 104 link showing the 101 sizes keeps them when switched to 101.
    client->SetLan(true);
    client->SetFldObj(2);
    bind();
    EXPECT_EQ(page->GroupBox4->title(), QStringLiteral("Протокол (вер. 12)"));
    chooseProtocol(page, 0);
    EXPECT_EQ(sizes(page), (std::vector<int>{1, 2, 1, 1}));
}

// A refused field on the protocol tab the user did not choose: the protocol stays as chosen with its sizes,
// the protocol tabs take the focus, and the message says on which tab the field is. Corrected there, the
// chosen protocol is stored.
TEST_F(IecPageTest, ARefusedFieldOnTheOtherProtocolTabLeavesTheChosenProtocol)
{
    struct Case
    {
        bool lan;
        const char* field;
        QString typed;
        QString good;
        QString message;
    };
    const std::vector<int> sizes101{1, 2, 1, 1};
    const std::vector<int> sizes104{2, 3, 2, 1};
    const Case cases[] = {
        {true, "PortEdit", QStringLiteral("70000"), QStringLiteral("2405"),
         QStringLiteral("Недопустимое значение поля \"МЭК 60870-5-104: TCP/IP Порт\": \"70000\"\r\n"
                        "Возможные значения: 0..65535")},
        {true, "PortEdit", QStringLiteral("abc"), QStringLiteral("2405"),
         QStringLiteral("Недопустимое значение поля \"МЭК 60870-5-104: TCP/IP Порт\": \"abc\"\r\n"
                        "Возможные значения: 0..65535")},
        {false, "SpinEditTimeout", QStringLiteral("50"), QStringLiteral("5000"),
         QStringLiteral("Недопустимое значение поля \"МЭК 60870-5-101: Таймаут ответа\": \"50\"\r\n"
                        "Возможные значения: 100..65535")},
        {false, "SpinEditSuspendTime", QStringLiteral("3601"), QStringLiteral("10"),
         QStringLiteral("Недопустимое значение поля \"МЭК 60870-5-101: Приостановка опроса\": \"3601\"\r\n"
                        "Возможные значения: 0..3600")},
    };
    // The suspension is on, so that its time can be typed.
    client->SetSuspendwoReply(true);
    client->SetSuspendTime(10000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field + (" " + c.typed.toStdString()));
        client->SetSlave(true);
        client->SetLan(c.lan);
        client->SetFldCmn(c.lan ? 2 : 1);
        client->SetFldObj(c.lan ? 3 : 2);
        client->SetFldCot(c.lan ? 2 : 1);
        client->SetFldLnk(1);
        bind();
        const int fieldTab = c.lan ? 1 : 0;
        const int chosen = 1 - fieldTab;
        auto* field = h.find<QWidget>(QString::fromLatin1(c.field));
        retypeText(field, c.typed);
        chooseProtocol(page, chosen);
        const std::vector<int> chosenSizes = chosen == 1 ? sizes104 : sizes101;
        EXPECT_EQ(sizes(page), chosenSizes);

        EXPECT_FALSE(h.Apply());
        ASSERT_FALSE(h.errors().isEmpty());
        EXPECT_EQ(h.errors().last(), c.message);
        EXPECT_EQ(page->ProtocolGroup->currentIndex(), chosen);
        EXPECT_EQ(sizes(page), chosenSizes);
        EXPECT_EQ(page->window()->focusWidget(), page->ProtocolGroup->tabBar());

        // The user goes to the field's tab, corrects it and comes back to his protocol.
        chooseProtocol(page, fieldTab);
        retypeText(field, c.good);
        chooseProtocol(page, chosen);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Lan(), chosen == 1);
        EXPECT_EQ((std::vector<int>{client->FldCmn(), client->FldObj(), client->FldCot(), client->FldLnk()}),
                  chosenSizes);
    }
}

TEST_F(IecPageTest, RoleAndProtocolDecideWhatIsShown)
{
    struct Case
    {
        bool slave;
        bool lan;
        bool iec104Stop101;
        bool stopIec101Poll;
        bool reserve;
        bool polls;
        bool linkSize;
        QString firstMapTitle;
    };
    const Case cases[] = {
        {false, true, true, false, false, false, false, "ВАК"},
        {false, false, false, false, false, false, true, "ВАК"},
        {true, true, false, false, true, true, false, "МЭК"},
        {true, false, false, true, false, true, true, "МЭК"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.slave ? "ПУ" : "КП", c.lan ? "104" : "101").toStdString());
        client->SetSlave(c.slave);
        client->SetLan(c.lan);
        bind();
        EXPECT_EQ(!page->CheckBoxIec104Stop101->isHidden(), c.iec104Stop101);
        EXPECT_EQ(!page->CheckBoxStopIec101Poll->isHidden(), c.stopIec101Poll);
        EXPECT_EQ(!page->CBReserveConnection->isHidden(), c.reserve);
        EXPECT_EQ(!page->CheckBoxGenerateReserveTs->isHidden(), c.reserve);
        EXPECT_EQ(page->Pages->isTabVisible(page->Pages->indexOf(page->TabSheetPolls)), c.polls);
        EXPECT_FALSE(page->Pages->isTabVisible(page->Pages->indexOf(page->TabSheet5)));
        EXPECT_EQ(!page->FldLnkCombo->isHidden(), c.linkSize);
        EXPECT_EQ(!page->IPEdit->isHidden(), c.slave);
        EXPECT_EQ(!page->AddrMapFrameOut->isHidden(), c.slave);
        EXPECT_EQ(page->PageControl1->isTabVisible(1), c.lan);
        EXPECT_EQ(page->AddrMap->Model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                  c.firstMapTitle);
        EXPECT_EQ(page->AddrMap->Model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                  c.slave ? QStringLiteral("ВАК") : QStringLiteral("МЭК"));
        EXPECT_EQ(page->AddrMap->Model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                  QStringLiteral("Кол-во"));
    }
    // A КП 101 link shows the stop option in neither box and keeps what it holds; made a КП 101 link on the
    // page, it stores it false.
    client->SetSlave(false);
    client->SetUseStopIec101(true);
    bind();
    retypeText(page->SpinEditIec101CommonAddr, QStringLiteral("7"));
    EXPECT_EQ(page->SpinEditIec104CommonAddr->Text(), QStringLiteral("7"));
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(client->UseStopIec101());
    EXPECT_EQ(client->Addr(), 7);
    client->SetSlave(true);
    bind();
    chooseRole(page, 0);
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(client->UseStopIec101());
}

// The device address has a spin on each protocol tab: both show what the user types, in range or not, and
// the address stored is the one typed, whichever tab the apply starts from.
TEST_F(IecPageTest, BothAddressSpinsShowTheAddressAsTypedAndStoreIt)
{
    struct Case
    {
        bool typedOn104;
        bool appliedOn104;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.typedOn104) + std::to_string(c.appliedOn104));
        client->SetLan(c.typedOn104);
        client->SetAddr(5);
        bind();
        VclSpinEdit* typed = c.typedOn104 ? page->SpinEditIec104CommonAddr : page->SpinEditIec101CommonAddr;
        VclSpinEdit* mirror = c.typedOn104 ? page->SpinEditIec101CommonAddr : page->SpinEditIec104CommonAddr;
        retypeText(typed, QStringLiteral("1000"));
        EXPECT_EQ(mirror->Text(), QStringLiteral("1000"));
        // Leaving the spin changes nothing of that: whatever it then shows, the other shows too.
        typed->clearFocus();
        EXPECT_EQ(mirror->Text(), typed->Text());

        retypeText(typed, QStringLiteral("77"));
        EXPECT_EQ(mirror->Text(), QStringLiteral("77"));
        if (c.appliedOn104 != c.typedOn104)
            chooseProtocol(page, c.appliedOn104 ? 1 : 0);
        EXPECT_EQ(page->SpinEditIec101CommonAddr->Text(), page->SpinEditIec104CommonAddr->Text());
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Addr(), 77);
        EXPECT_EQ(client->Lan(), c.appliedOn104);
    }
}

TEST_F(IecPageTest, ShownAndCheckedOptionsAreStoredFromAnyTabAndClearedWhenHidden)
{
    client->SetSlave(true);
    client->SetLan(true);
    client->SetRetransmitEI(true);
    client->SetIec104ForceSendAck(true);
    client->SetEnableMasterData(true);
    client->SetTSInversion(true);
    client->SetStopIec104ByAIST(true);
    client->SetPeriodicalyPoll(true);
    client->SetPerRefr(120000);
    client->SetPerRefrCounter(3600000);
    client->SetCounterPeriodicalyPoll(true);
    bind();
    EXPECT_TRUE(page->SpinEditPollTime->isEnabled());
    EXPECT_EQ(page->SpinEditPollTime->Text(), QStringLiteral("2"));
    EXPECT_EQ(page->ComboBoxTimeDiv->currentText(), QStringLiteral("минуты"));

    // Applied while the "Протокол" tab is current: nothing shown elsewhere is lost.
    retypeText(page->IPEdit, QStringLiteral("10.0.0.7"));
    QTest::keyClick(page->IPEdit, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(page->Pages->currentWidget(), page->tsProto);
    EXPECT_TRUE(client->RetransmitEI());
    EXPECT_TRUE(client->Iec104ForceSendAck());
    EXPECT_TRUE(client->EnableMasterData());
    EXPECT_TRUE(client->TSInversion());
    EXPECT_TRUE(client->StopIec104ByAIST());
    EXPECT_TRUE(client->PeriodicalyPoll());
    EXPECT_EQ(client->PerRefr(), 120000u);
    EXPECT_EQ(client->IP(), QStringLiteral("10.0.0.7"));

    // ПУ → КП: the options of the master role go, and so do the polls, whatever the hidden tab shows.
    chooseRole(page, 0);
    EXPECT_TRUE(page->CheckBoxRetransmitEI->isChecked());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(client->Slave());
    EXPECT_FALSE(client->RetransmitEI());
    EXPECT_FALSE(client->Iec104ForceSendAck());
    EXPECT_FALSE(client->EnableMasterData());
    EXPECT_FALSE(client->PeriodicalyPoll());
    EXPECT_EQ(client->PerRefr(), 0u);
    EXPECT_FALSE(client->CounterPeriodicalyPoll());
    EXPECT_EQ(client->PerRefrCounter(), 0u);
    EXPECT_TRUE(client->TSInversion());
    EXPECT_TRUE(client->StopIec104ByAIST());

    // A period of 0 shows the least number of seconds, nothing of the period shown before, with the box off.
    bind();
    EXPECT_FALSE(page->CheckBoxEnablePoll->isChecked());
    EXPECT_EQ(page->SpinEditPollTime->Text(), QStringLiteral("1"));
    EXPECT_EQ(page->ComboBoxTimeDiv->currentIndex(), 0);
    EXPECT_FALSE(page->SpinEditPollTime->isEnabled());
}

// The box shows a suspension the link acts on: one switched on that lasts; the controller's file holds
// no suspension otherwise.
TEST_F(IecPageTest, SuspendBoxIsTickedForASuspensionSwitchedOnThatLasts)
{
    struct Case
    {
        bool on;
        quint32 ms;
        bool ticked;
        const char* seconds;
    };
    const Case cases[] = {
        {true, 5000, true, "5"},
        {true, 0, false, "0"},
        {false, 5000, false, "5"},
        {false, 0, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.on) + " " + std::to_string(c.ms));
        client->SetSlave(true);
        client->SetLan(false);
        client->SetSuspendwoReply(c.on);
        client->SetSuspendTime(c.ms);
        bind();
        EXPECT_EQ(page->CheckBoxEnableSuspend->isChecked(), c.ticked);
        EXPECT_EQ(page->SpinEditSuspendTime->isEnabled(), c.ticked);
        EXPECT_EQ(page->SpinEditSuspendTime->Text(), QString::fromLatin1(c.seconds));

        // Applied as shown: the suspension stays on exactly when the box is ticked.
        retypeText(page->SpinEditRetries, QStringLiteral("2"));
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->SuspendwoReply(), c.ticked);
        EXPECT_EQ(client->SuspendTime(), c.ms);
    }
}

TEST_F(IecPageTest, GeneratedTsIsKeptOnA101LinkAndItsReserveNeedsTheReserveChannel)
{
    client->SetSlave(true);
    client->SetLan(true);
    client->SetUseIPReserve(false);
    client->SetIPReserve(QStringLiteral("10.0.0.2"));
    client->SetGenerateTS(true);
    client->SetGenerateReserveTS(true);
    bind();
    EXPECT_FALSE(page->IPEditReserve->isEnabled());
    EXPECT_FALSE(page->PortEditReserve->isEnabled());
    EXPECT_TRUE(page->SpinEditGenTsAddr->isEnabled());
    EXPECT_FALSE(page->CheckBoxGenerateReserveTs->isEnabled());
    EXPECT_FALSE(page->SpinEditGenReserveTsAddr->isEnabled());

    showTabOf(page->Pages, page->CBReserveConnection);
    click(page->CBReserveConnection);
    EXPECT_TRUE(page->IPEditReserve->isEnabled());
    EXPECT_TRUE(page->CheckBoxGenerateReserveTs->isEnabled());
    EXPECT_TRUE(page->SpinEditGenReserveTsAddr->isEnabled());
    retypeText(page->SpinEditGenReserveTsPause, QStringLiteral("30"));
    QTest::keyClick(page->SpinEditGenReserveTsPause, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_TRUE(client->UseIPReserve());
    EXPECT_TRUE(client->GenerateReserveTS());
    EXPECT_EQ(client->GenReserveTSPause(), 30000u);

    // On 101 the generated TS is not shown yet kept; its reserve needs the reserve channel shown.
    showTabOf(page->Pages, page->ProtocolGroup);
    chooseProtocol(page, 0);
    EXPECT_TRUE(page->CheckBoxGenerateTs->isHidden());
    EXPECT_TRUE(h.Apply());
    EXPECT_TRUE(client->GenerateTS());
    EXPECT_FALSE(client->GenerateReserveTS());
}

// The generated-TS group: each field in its row beside its caption, the reserve column beside the main one
// under its "Резерв" box, each pause followed by its unit, nothing over anything else or over the frame.
TEST_F(IecPageTest, TheGeneratedTsGroupShowsEachFieldInItsRowBesideItsReserve)
{
    client->SetSlave(true);
    client->SetLan(true);
    client->SetUseIPReserve(true);
    client->SetGenerateTS(true);
    client->SetGenerateReserveTS(true);
    bind();
    QGroupBox* group = page->GroupBoxGenTs;
    showTabOf(page->Pages, group);
    ASSERT_TRUE(group->isVisible());

    QList<QWidget*> parts;
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            parts << w;
    const auto name = [](const QWidget* w) {
        const auto* label = qobject_cast<const QLabel*>(w);
        return (label ? label->text() : w->objectName()).toStdString();
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(group->contentsRect().contains(parts[i]->geometry()))
            << name(parts[i]) << " on the frame";
        for (qsizetype j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
                << name(parts[i]) << " over " << name(parts[j]);
    }

    const auto sameRow = [](const QWidget* a, const QWidget* b) {
        return a->geometry().center().y() >= b->y() && a->geometry().center().y() <= b->geometry().bottom();
    };
    const auto labelRightOf = [&](const QWidget* w) -> const QLabel* {
        const QLabel* nearest = nullptr;
        for (const QWidget* part : parts) {
            const auto* label = qobject_cast<const QLabel*>(part);
            if (label && sameRow(label, w) && label->x() > w->geometry().right() &&
                (!nearest || label->x() < nearest->x()))
                nearest = label;
        }
        return nearest;
    };
    const struct
    {
        VclSpinEdit* main;
        VclSpinEdit* reserve;
        QString caption;
        QString unit;
    } rows[] = {
        {page->SpinEditGenTsAddr, page->SpinEditGenReserveTsAddr, QStringLiteral("Адрес (ВАК)"), QString()},
        {page->SpinEditGenTsVal, page->SpinEditGenReserveTsVal,
         QStringLiteral("Значение ТС при потери связи"), QString()},
        {page->SpinEditGenTsPause, page->SpinEditGenReserveTsPause,
         QStringLiteral("Пауза перед установкой значения при потере связи"), QStringLiteral("с")},
    };
    const QWidget* above = page->CheckBoxGenerateReserveTs;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.caption.toStdString());
        EXPECT_TRUE(sameRow(row.reserve, row.main));
        EXPECT_GT(row.reserve->x(), row.main->geometry().right());
        EXPECT_GT(row.reserve->y(), above->geometry().bottom()) << "not below " << name(above);
        above = row.reserve;
        const QLabel* caption = nullptr;
        for (const QWidget* part : parts)
            if (const auto* label = qobject_cast<const QLabel*>(part); label && label->buddy() == row.main)
                caption = label;
        ASSERT_TRUE(caption);
        EXPECT_EQ(caption->text(), row.caption);
        EXPECT_TRUE(sameRow(caption, row.main));
        EXPECT_LT(caption->geometry().right(), row.main->x());
        if (row.unit.isEmpty())
            continue;
        for (const VclSpinEdit* spin : {row.main, row.reserve}) {
            const QLabel* unit = labelRightOf(spin);
            ASSERT_TRUE(unit) << spin->objectName().toStdString();
            EXPECT_EQ(unit->text(), row.unit) << spin->objectName().toStdString();
            if (spin == row.main) {
                EXPECT_LT(unit->geometry().right(), row.reserve->x());
            }
        }
    }
    // The reserve column lies under its box.
    EXPECT_LE(page->CheckBoxGenerateReserveTs->x(), page->SpinEditGenReserveTsAddr->geometry().right());
    EXPECT_GE(page->CheckBoxGenerateReserveTs->geometry().right(), page->SpinEditGenReserveTsAddr->x());
}

// The queue rows are never shown: the page writes its five items when the role they are sized for is
// chosen, and keeps what the link holds otherwise, an empty list included.
TEST_F(IecPageTest, FiveQueueItemsAreWrittenForAChosenRoleAndHeldQueuesKeptOtherwise)
{
    struct Expected
    {
        TQueueType type;
        qint16 count;
        qint16 dataClass;
        quint32 masterSize;
        quint32 slaveSize;
    };
    const Expected expected[] = {{QUEUE_TS, -1, 1, 512, 0},
                                 {QUEUE_TIT, 5, 1, 512, 0},
                                 {QUEUE_TII, 5, 1, 512, 0},
                                 {QUEUE_GPOLL, -1, 2, 512, 512},
                                 {QUEUE_CPOLL, -1, 2, 256, 256}};
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "ПУ" : "КП");
        client->QueueParams().Clear();
        client->SetSlave(!master);
        bind();
        retypeText(page->PortEdit, QStringLiteral("2405"));
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->QueueParams().Count(), 0);
        chooseRole(page, master ? 1 : 0);
        EXPECT_TRUE(h.Apply());
        const TQueueParams& params = client->QueueParams();
        ASSERT_EQ(params.Count(), 5);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(params[i]->QueueType(), expected[i].type);
            EXPECT_EQ(params[i]->MaxPopCount(), expected[i].count);
            EXPECT_EQ(params[i]->DataClass(), expected[i].dataClass);
            EXPECT_EQ(params[i]->Size(), master ? expected[i].masterSize : expected[i].slaveSize);
            EXPECT_EQ(params[i]->Flags(), 0u);
            EXPECT_EQ(params[i]->Priority(), 0);
        }
    }
    // What the link holds is carried through: a class beyond the spin left untouched comes back as it
    // was, "все" in any case means no limit.
    TQueueParam* tit = client->QueueParams()[1];
    tit->SetDataClass(3);
    tit->SetMaxPopCount(10);
    bind();
    EXPECT_EQ(page->ComboBoxTIT->currentText(), QStringLiteral("10"));
    // A count that is neither a number nor "все" is drawn red.
    page->ComboBoxTIT->setEditText(QStringLiteral("5x"));
    EXPECT_TRUE(HasRedText(page->ComboBoxTIT));
    page->ComboBoxTIT->setEditText(QStringLiteral("7"));
    EXPECT_FALSE(HasRedText(page->ComboBoxTIT));
    page->ComboBoxTII->setEditText(QStringLiteral("вСе"));
    EXPECT_FALSE(HasRedText(page->ComboBoxTII));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->QueueParams()[1]->DataClass(), 3);
    EXPECT_EQ(client->QueueParams()[1]->MaxPopCount(), 7);
    EXPECT_EQ(client->QueueParams()[2]->MaxPopCount(), -1);

    // Queues no row shows as they are (a service queue, sizes, flags and priorities of a controller's own)
    // stay whole while nothing they follow changes.
    client->QueueParams().Clear();
    TQueueParam& service = *client->QueueParams().Add();
    service.SetQueueType(QUEUE_SERVICE);
    service.SetSize(0xFFFFFFFF);
    service.SetFlags(7);
    TQueueParam& ts = *client->QueueParams().Add();
    ts.SetDataClass(-1);
    ts.SetMaxPopCount(-32768);
    ts.SetPriority(9);
    bind();
    retypeText(page->PortEdit, QStringLiteral("2406"));
    EXPECT_TRUE(h.Apply());
    ASSERT_EQ(client->QueueParams().Count(), 2);
    EXPECT_EQ(client->QueueParams()[0]->QueueType(), QUEUE_SERVICE);
    EXPECT_EQ(client->QueueParams()[0]->Size(), 0xFFFFFFFFu);
    EXPECT_EQ(client->QueueParams()[0]->Flags(), 7u);
    EXPECT_EQ(client->QueueParams()[1]->DataClass(), -1);
    EXPECT_EQ(client->QueueParams()[1]->MaxPopCount(), -32768);
    EXPECT_EQ(client->QueueParams()[1]->Priority(), 9);
}

// A link as a controller may send it back, with what the page cannot show: both role bits of the flag word
// or neither, a serial channel, options the role or the protocol hides, both poll bits, a counter poll of a
// КП link. Applied, the page keeps all of it; a role chosen anew stores the role's bits and rules.
TEST_F(IecPageTest, WhatALinkHoldsOutOfSightIsKeptUntilTheRoleIsChosen)
{
    struct Case
    {
        const char* what;
        quint16 wordA;
        bool lan;
    };
    const Case cases[] = {
        {"ПУ 101, both role bits", 0xFFFF, false},
        {"КП 104, neither role bit", 0xF000, true},
        {"КП 101, neither role bit", 0xF000, false},
        {"ПУ 104", 0xF002, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->SetFlagWordA(c.wordA);
        client->SetLan(c.lan);
        client->SetIO(255);
        client->SetIec104ForceSendAck(true);
        client->SetStopIec104ByTK113(true);
        client->SetStopIec104ByTM800A(true);
        client->SetGenerateReserveTS(true);
        client->SetGenerateEIOnReset(true);
        client->SetRetransmitEI(true);
        client->SetTSInversion(true);
        client->SetTransparentPoll(true);
        client->SetGeneratePoll(true);
        client->SetCounterPeriodicalyPoll(true);
        client->SetPerRefrCounter(7200000);
        const std::string held = listProperties(*client);
        bind();
        h.frame()->SetPageModified(true);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->FlagWordA(), c.wordA);
        EXPECT_EQ(listProperties(*client), held);

        // The role shown, chosen by a click (away and back), is stored as shown: its two bits.
        const bool master = client->Slave();
        chooseRole(page, master ? 0 : 1);
        chooseRole(page, master ? 1 : 0);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->FlagWordA(), (c.wordA & ~3) | (master ? 2 : 1));
        EXPECT_EQ(client->IO(), 255);
        EXPECT_TRUE(client->TSInversion());
        chooseRole(page, master ? 0 : 1);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->FlagWordA() & 3, master ? 1 : 2);
        EXPECT_EQ(client->IO(), 255);
        // What the new role hides goes.
        EXPECT_NE(client->GenerateEIOnReset(), client->RetransmitEI());
    }
}

// A click on a choice stores that choice as shown: a link holding both poll bits shows "прозрачно"; that
// item clicked (alone, or after another one) stores it alone at the first apply. Shown again without a
// click, the bits the link holds stay.
TEST_F(IecPageTest, APollChoiceClickedIsStoredAsShown)
{
    struct Case
    {
        const char* what;
        std::vector<int> clicks;
        bool transparent;
        bool generate;
    };
    const Case cases[] = {
        {"the shown item clicked", {1}, true, false},
        {"another item and back", {2, 1}, true, false},
        {"another item", {0}, false, false},
        {"no click", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->SetSlave(true);
        client->SetTransparentPoll(true);
        client->SetGeneratePoll(true);
        bind();
        showTabOf(page->Pages, page->RadioGroup1);
        ASSERT_EQ(page->RadioGroup1->ItemIndex(), 1);
        for (const int item : c.clicks)
            click(page->RadioGroup1->Button(item));
        h.frame()->SetPageModified(true);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->TransparentPoll(), c.transparent);
        EXPECT_EQ(client->GeneratePoll(), c.generate);
    }
}

// A period of 0 (its poll off) stays 0 on an apply that does not touch it, whichever link the page showed
// before; the spin shows no number of that link. Ticked on, the period is the one shown.
TEST_F(IecPageTest, AZeroPollPeriodIsKeptAndNeverTakesTheLinkShownBefore)
{
    TIecClient* other = clients.Add();
    other->SetSlave(true);
    other->SetPerRefr(18000000);
    other->SetPeriodicalyPoll(true);
    other->SetPerRefrCounter(7200000);
    other->SetCounterPeriodicalyPoll(true);
    client->SetSlave(true);
    client->SetPerRefr(0);
    client->SetPerRefrCounter(0);
    // A flag held beside a period of 0 is shown off but kept.
    client->SetCounterPeriodicalyPoll(true);
    const std::string held = listProperties(*client);
    for (const bool otherFirst : {false, true}) {
        SCOPED_TRACE(otherFirst);
        if (otherFirst) {
            ASSERT_TRUE(h.Bind<TIecClientFrame>(TrxKind::IecDevice, other));
        }
        bind();
        EXPECT_EQ(page->SpinEditPollTime->Text(), QStringLiteral("1"));
        EXPECT_EQ(page->ComboBoxTimeDiv->currentIndex(), 0);
        EXPECT_FALSE(page->CheckBoxEnablePoll->isChecked());
        EXPECT_EQ(page->SpinEditCounterPollTime->Text(), QStringLiteral("1"));
        click(page->CheckBoxPollOnConnect);
        click(page->CheckBoxPollOnConnect);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(listProperties(*client), held);
    }

    showTabOf(page->Pages, page->CheckBoxEnablePoll);
    click(page->CheckBoxEnablePoll);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->PerRefr(), 1000u);
    EXPECT_TRUE(client->PeriodicalyPoll());
    EXPECT_EQ(other->PerRefr(), 18000000u);
}

// A refused apply takes back all it stored, the bits of the flag words no control shows included: a link
// holding both role bits or neither, the other role clicked and a port beyond 16 bits typed, keeps its
// words, the document its text, and the controller would be sent the iec104.dat it was sent before.
TEST_F(IecPageTest, ARefusedApplyKeepsEveryBitTheLinkHolds)
{
    for (const quint16 wordA : {quint16(0x0003), quint16(0x0000), quint16(0xFFFF), quint16(0x0F0D)}) {
        SCOPED_TRACE(wordA);
        client->SetLan(true);
        client->SetFlagWordA(wordA);
        client->SetFlagWordB(0xFFE5);
        client->SetFlagWordC(0xFF83);
        const QString text = ComponentToString(clients);
        const QByteArray file = iec104Dat(clients);
        bind();
        chooseRole(page, client->Slave() ? 0 : 1);
        click(page->CheckBoxGenerateTs);
        retypeText(page->PortEdit, QStringLiteral("70000"));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(),
                  QStringLiteral("Недопустимое значение поля \"TCP/IP Порт\": \"70000\"\r\n"
                                 "Возможные значения: 0..65535"));
        EXPECT_EQ(client->FlagWordA(), wordA);
        EXPECT_EQ(client->FlagWordB(), 0xFFE5);
        EXPECT_EQ(client->FlagWordC(), 0xFF83);
        EXPECT_EQ(ComponentToString(clients), text);
        EXPECT_EQ(iec104Dat(clients), file);
        EXPECT_FALSE(h.frame()->Modified());
        EXPECT_TRUE(h.modified());
        h.Cancel();
    }
}

TEST_F(IecPageTest, ABadValueStopsTheApplyWithNothingStored)
{
    client->SetSlave(false);
    client->SetLan(true);
    client->SetAddrState(5);
    const qint32 addr = client->Addr();
    const QString ip = client->IP();
    bind();
    chooseRole(page, 1);
    retypeText(page->SpinEditIec104CommonAddr, QStringLiteral("33"));
    retypeText(page->IPEdit, QStringLiteral("10.1.1.1"));
    retypeText(page->PortEdit, QStringLiteral("abc"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'abc' is not a valid integer value"));
    // Neither the role nor the fields typed before the port are stored.
    EXPECT_FALSE(client->Slave());
    EXPECT_EQ(client->Addr(), addr);
    EXPECT_EQ(client->IP(), ip);
    EXPECT_EQ(client->Port(), 2404);
    h.Cancel();

    struct Case
    {
        QWidget* control;
        QString text;
        QString error;
    };
    const QString range =
        QStringLiteral("Недопустимое значение поля \"%1\": \"%2\"\r\nВозможные значения: %3");
    const Case cases[] = {
        {page->PortEdit, "65536", range.arg("TCP/IP Порт", "65536", "0..65535")},
        {page->SpinEditIecConnectionWait, "300", range.arg("Ожидание соединения (T0)", "300", "1..255")},
        {page->SpinEditIecTestTime, "256", range.arg("Тестирование соединения (T3)", "256", "1..255")},
    };
    const quint8 t0 = client->IecConnectionWait();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        bind();
        showTabOf(page->Pages, c.control);
        if (auto* tabs = qobject_cast<QTabWidget*>(c.control->parentWidget()->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(c.control->parentWidget());
        retypeText(c.control, c.text);
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), c.error);
        h.Cancel();
    }
    EXPECT_EQ(client->IecConnectionWait(), t0);

    // A service channel is an unsigned number: a negative one is refused, not wrapped; the map before it
    // is not stored.
    client->QueueParams().Clear();
    bind();
    showTabOf(page->Pages, page->SvcGrid);
    typeCell(page->AddrMap->Grid(), 0, 0, QStringLiteral("100"));
    typeCell(page->AddrMap->Grid(), 0, 1, QStringLiteral("200"));
    typeCell(page->AddrMap->Grid(), 0, 2, QStringLiteral("3"));
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("-1"), true);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'-1' is not a valid integer value"));
    EXPECT_EQ(client->AddrState(), 5u);
    EXPECT_EQ(client->Map().Count(), 0);
    EXPECT_EQ(client->QueueParams().Count(), 0);

    // A map cell that is no number leaves that map as it was.
    typeCell(page->SvcGrid, 0, 1, QStringLiteral("4294967295"));
    typeCell(page->AddrMap->Grid(), 0, 2, QStringLiteral("x"), true);
    EXPECT_TRUE(h.modified());
    EXPECT_EQ(h.errors().last(), QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(client->Map().Count(), 0);
    typeCell(page->AddrMap->Grid(), 0, 2, QStringLiteral("4"), true);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(client->AddrState(), 4294967295u);
    ASSERT_EQ(client->Map().Count(), 1);
    EXPECT_EQ(client->Map()[0]->Count(), 4);
    // The queues, which nothing changed, stay as the link holds them.
    EXPECT_EQ(client->QueueParams().Count(), 0);
    // The page's Enter handling replaces the frame's Down-arrow append.
    QTest::keyClick(page->AddrMap->Grid(), Qt::Key_Down);
    EXPECT_EQ(page->AddrMap->GetRowCount(), 1);
}

// The refusal names a generated-TS pause by its whole caption; the reserve column by the main one's.
TEST_F(IecPageTest, AGeneratedTsPauseIsRefusedByItsWholeCaption)
{
    client->SetSlave(true);
    client->SetLan(true);
    client->SetUseIPReserve(true);
    client->SetIPReserve(QStringLiteral("10.0.0.2"));
    client->SetGenerateTS(true);
    client->SetGenerateReserveTS(true);
    client->SetGenTSPause(5000);
    client->SetGenReserveTSPause(6000);
    const struct
    {
        VclSpinEdit* TIecClientFrame::*spin;
        const char* message;
    } cases[] = {
        {&TIecClientFrame::SpinEditGenTsPause,
         "Недопустимое значение поля \"Пауза перед установкой значения при потере связи\": \"7201\"\r\n"
         "Возможные значения: 0..7200"},
        {&TIecClientFrame::SpinEditGenReserveTsPause,
         "Недопустимое значение поля \"Резерв: Пауза перед установкой значения при потере связи\": "
         "\"7201\"\r\nВозможные значения: 0..7200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        bind();
        VclSpinEdit* spin = page->*c.spin;
        showTabOf(page->Pages, spin);
        ASSERT_TRUE(spin->isEnabled());
        retypeText(spin, QStringLiteral("7201"));
        EXPECT_FALSE(h.Apply());
        EXPECT_EQ(h.errors().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(QApplication::focusWidget(), spin);
        h.Cancel();
    }
    EXPECT_EQ(client->GenTSPause(), 5000u);
    EXPECT_EQ(client->GenReserveTSPause(), 6000u);
}

// The stop option is shown in one box or the other; the box that does not hold this link's value holds no
// other link's either, so changing role or protocol never brings a value over from the link shown before.
TEST_F(IecPageTest, TheStopOptionNeverComesFromTheLinkShownBefore)
{
    TIecClient* other = clients.Add();
    other->SetSlave(false);
    other->SetLan(true);
    other->SetUseStopIec101(true);
    ASSERT_TRUE(h.Bind<TIecClientFrame>(TrxKind::IecDevice, other));
    client->SetSlave(true);
    client->SetLan(false);
    client->SetUseStopIec101(false);
    bind();
    EXPECT_FALSE(page->CheckBoxIec104Stop101->isChecked());
    chooseRole(page, 0);
    chooseProtocol(page, 1);
    EXPECT_FALSE(page->CheckBoxIec104Stop101->isHidden());
    EXPECT_TRUE(h.Apply());
    EXPECT_FALSE(client->UseStopIec101());

    // Its own value shows and is kept.
    other->SetUseStopIec101(true);
    page = h.Bind<TIecClientFrame>(TrxKind::IecDevice, other);
    EXPECT_TRUE(page->CheckBoxIec104Stop101->isChecked());
    EXPECT_FALSE(page->CheckBoxStopIec101Poll->isChecked());
}

// Whether every tab that holds control can be shown: a hidden tab, or the protocol tab the link is not on,
// is no place to edit.
bool onTabsToShow(QWidget* control, QWidget* page)
{
    for (QWidget* w = control; w && w != page; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        const int index = tabs ? tabs->indexOf(w) : -1;
        if (index >= 0 &&
            (!tabs->isTabVisible(index) ||
             (tabs->objectName() == QStringLiteral("ProtocolGroup") && tabs->currentIndex() != index)))
            return false;
    }
    return true;
}

// Changes each control of the page a user can reach as the user does, and changes it back: a box ticked and
// unticked, a radio button clicked away and back, a combo moved and returned, a number or text retyped, a
// cell of the first row retyped. skip leaves out controls whose change back is decided to store (a choice
// the link's bits show only in part).
void editEachAndChangeBack(TPropertyFrame* page, const std::function<bool(QWidget*)>& skip)
{
    for (QWidget* c : inputControls(page)) {
        if (!onTabsToShow(c, page) || skip(c))
            continue;
        showControl(c);
        if (!c->isVisibleTo(page) || !c->isEnabled())
            continue;
        SCOPED_TRACE(controlName(c).toStdString());
        const QString before = controlState(c);
        if (auto* radio = qobject_cast<QRadioButton*>(c)) {
            QRadioButton* checked = nullptr;
            for (auto* sibling :
                 radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (sibling->isChecked())
                    checked = sibling;
            if (!checked || checked == radio)
                continue;
            click(radio);
            click(checked);
        } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
            click(box);
            click(box);
        } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
            const int index = combo->currentIndex();
            const QString text = combo->currentText();
            QStringList tried;
            if (!editControl(combo, 0, tried))
                continue;
            for (int i = 0; i < combo->count() && combo->currentIndex() != index; ++i)
                QTest::keyClick(combo, combo->currentIndex() > index ? Qt::Key_Up : Qt::Key_Down);
            if (combo->isEditable())
                retypeText(combo->lineEdit(), text);
        } else if (auto* view = qobject_cast<QTableView*>(c)) {
            if (view->model()->rowCount() == 0)
                continue;
            for (int field = 0; field < controlFields(view); ++field) {
                const QString cell = view->model()->index(0, field).data().toString();
                QStringList tried;
                if (editControl(view, field, tried))
                    typeIntoCell(view, field, cell);
            }
        } else {
            QStringList tried;
            if (!editControl(c, 0, tried))
                continue;
            retypeText(c, before);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(controlState(c), before);
    }
}

// IEC links as a controller may send them back: each role on each protocol, flag words as random bit
// patterns, poll periods held with their poll on or off (0), the driver's schedule at its ends. Every
// control of the device page and of the driver page changed and changed back, then applied, leaves the
// files and the document's text as they were.
TEST(IecReadBackTest, EditsChangedBackLeaveTheFilesAndTheDocumentAsTheyWere)
{
    const quint32 periods[] = {0, 1500, 300000, 7200000};
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto any = [&](quint32 n) { return quint32(random() % n); };
        TTervixCollection start;
        TIecClients& written = start.Add()->IecClients();
        written.SetSimpleMode(any(2));
        written.SetActivePeriod(periods[any(4)]);
        written.SetPassivePeriod(periods[any(4)]);
        written.SetPauseTime(periods[any(4)]);
        written.SetTuWorkTime(periods[any(4)]);
        for (int i = 0; i < 4; ++i) {
            TIecClient& link = *written.Add();
            link.SetLan(i < 2);
            link.SetSlave(i % 2);
            link.QueueParams().setDefaults(link.Slave());
            link.SetFlagWordA(quint16(random()));
            link.SetFlagWordB(quint16(random()));
            link.SetFlagWordC(quint16(random()));
            link.SetPerRefr(periods[any(4)]);
            link.SetPeriodicalyPoll(link.PerRefr() != 0);
            link.SetPerRefrCounter(periods[any(4)]);
            link.SetCounterPeriodicalyPoll(link.PerRefrCounter() != 0);
            link.SetIP(QStringLiteral("10.0.0.%1").arg(i + 1));
            link.SetUseIPReserve(any(2));
            link.SetIPReserve(QStringLiteral("10.0.1.%1").arg(i + 1));
            link.SetPortReserve(quint16(random()));
            link.SetSuspendwoReply(any(2));
            link.SetSuspendTime(periods[any(4)]);
            link.Map().Add()->SetCount(any(3) + 1);
        }
        const TParamFiles files = writeParamFiles(*start.Items(0));
        for (int shown = -1; shown < 4; ++shown) {
            SCOPED_TRACE(shown);
            TTervixCollection doc;
            TTervix& t = *doc.Add();
            ASSERT_EQ(importParamFiles(t, files), QStringList{});
            ASSERT_EQ(differingFiles(files, writeParamFiles(t)), QStringList{});
            const QString text = ComponentToString(t);
            PageHarness h;
            TPropertyFrame* page = nullptr;
            std::function<bool(QWidget*)> skip = [](QWidget*) { return false; };
            if (shown < 0) {
                page = h.Bind<TIecFrame>(TrxKind::IecRoot, &t.IecClients());
            } else {
                const TIecClient& link = *t.IecClients().Items(shown);
                auto* device = h.Bind<TIecClientFrame>(TrxKind::IecDevice, t.IecClients().Items(shown));
                page = device;
                // Both role bits or neither, both poll bits: a click on the item shown stores it.
                const bool rolePartial = (link.FlagWordA() & 3) == 0 || (link.FlagWordA() & 3) == 3;
                const bool pollPartial = link.TransparentPoll() && link.GeneratePoll();
                skip = [=](QWidget* c) {
                    return (rolePartial && device->ModeGroup->isAncestorOf(c)) ||
                           (pollPartial && device->RadioGroup1->isAncestorOf(c));
                };
            }
            ASSERT_NE(page, nullptr);
            editEachAndChangeBack(page, skip);
            h.frame()->SetPageModified(true);
            EXPECT_TRUE(h.Apply());
            EXPECT_EQ(h.errors(), QStringList{});
            EXPECT_EQ(differingFiles(files, writeParamFiles(t)), QStringList{});
            EXPECT_EQ(ComponentToString(t), text);
        }
    }
}

} // namespace
