// What a page stores against what the controller's parameter files can hold: a number a page accepts is
// one the writers write, exactly as typed; one the files cannot hold is refused by the page, naming the
// page's control, and the apply then stores nothing.

#include "app/trxkinds.h"
#include "model/binarystream.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/konus.h"
#include "model/modbustcp.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "support/pageharness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// One controller with one object of every kind a page edits, each as a new document would hold it.
struct Controller
{
    // Builds one controller holding one object of each kind the tables bind, each as a new
    // document holds it. A fresh Controller is made for every row and case, so no edit from an
    // earlier row reaches a later one.
    Controller()
    {
        // The device's name D1 is what the measured case that renames it expects back ("D1 2")
        // after its refused apply.
        TKompasDevice* kompas = t->Kompas().Devices().Add();
        kompas->SetName(QStringLiteral("D1"));
        kompas->SetBlock(1);
        // A subscription under the first subscriber, a subscription under the first server and one
        // under the first Modbus device give the subscription kinds in the tables an object to
        // bind to.
        t->Subscribers().Add()->Subscriptions().Add();
        t->Servers().Add()->Subscrs().Add();
        t->Modbus().Devices().Add()->Subscrs().Add();
        t->IecClients().Add();
        t->GranitClients().Add();
        // The second Granit client is made a slave. The GranitKP measured cases read and write
        // Items(1), the first client being left as added.
        t->GranitClients().Add()->SetSlave(true);
        t->KonusDevices().Add();
        t->Tm800aDevices().Add();
        t->Tm512Devices().Add();
        t->IcpDevices().Add();
        t->ModbusTCPDevices().Add();
    }

    // Every parameter file of the controller, in both layouts; the writer's message when one fails.
    QString writeFailure()
    {
        // Writes both layouts, new then old, each into its own TBinaryWriter. The first Exception
        // ends both loops and its message is returned.
        try {
            for (const bool oldFormat : {false, true}) {
                TBinaryWriter stream;
                t->SaveParamArchive(stream, oldFormat);
            }
        } catch (const Exception& e) {
            return e.Message();
        }
        // An empty string means both layouts were written. The tests compare against QString()
        // after every accepted or cancelled apply.
        return {};
    }

    // Declared before t: members are initialised in declaration order, so Add() runs on a
    // collection that already exists.
    TTervixCollection controllers;
    TTervix* t = controllers.Add();
};

using ObjectOf = std::function<TPersistent*(TTervix&)>;

// Puts text into a line edit or spin edit as the user leaves it there.
void putText(QWidget* control, const QString& text)
{
    // The text is set directly, with no keystrokes, so the page only sees the final text.
    // VclSpinEdit is tried first and goes through its own SetText. An editable combo box gets edit
    // text. Any other widget is left as it was.
    if (auto* spin = qobject_cast<VclSpinEdit*>(control))
        spin->SetText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->setEditText(text);
}

// Anything but a spin edit or a line edit reads as an empty string, so the reload comparison in
// the field test suits only those two controls.
QString controlText(const QWidget* control)
{
    if (auto* spin = qobject_cast<const VclSpinEdit*>(control))
        return spin->Text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

// The opening of the page's own field refusal. fieldMessage below builds the whole text with the
// same opening, so the two must stay in step.
const QString kFieldMessageStart = QStringLiteral("Недопустимое значение поля \"");

// One numeric control on one page kind. Applying limit must succeed and write, while applying
// beyond must be refused. A control may have two rows, one for its top and one for its bottom. For
// example, GroupTSEdit has "32"/"33" and, with inverted objects, "3"/"2".
struct FieldLimit
{
    // The TrxKind value passed to bind, which picks both the page and the object it edits.
    int kind;
    // The object name the control is found by, also matched against every VclSpinEdit in the
    // coverage test.
    const char* control;
    const char* limit;  // the largest number the page accepts, or the smallest
    const char* beyond; // one more, or one less
    // The model as the page must load it for the control to be read (a box checked, a role chosen).
    std::function<void(TTervix&)> prepare = {};
    // What the control shows when the stored value is loaded again, when not the number typed.
    const char* reloaded = nullptr;
};

// Model states under which a page reads the controls of a row.
void granitPolls(TTervix& t)
{
    // Sets both poll periods on every Granit client, PU and KP alike, so their poll-time spin
    // edits are read. The 60000 rows using this expect "1000" shown after reload, not the number
    // typed.
    for (int i = 0; i < t.GranitClients().Count(); ++i) {
        t.GranitClients().Items(i)->SetTSPollPeriod(5000);
        t.GranitClients().Items(i)->SetTITPollPeriod(5000);
    }
}

// Gives the four IEC start addresses of every Granit client the value 1, so the four start-address
// spin edits of both Granit pages are read.
void granitStartAddresses(TTervix& t)
{
    for (int i = 0; i < t.GranitClients().Count(); ++i) {
        TGranitClient& c = *t.GranitClients().Items(i);
        c.SetTSIecAddr(1);
        c.SetTITIecAddr(1);
        c.SetTUIecAddr(1);
        c.SetOnlineIecAddr(1);
    }
}

// The TS object inverted is the first of the third group, so three groups are the fewest the page takes.
void kompasInversionStartingGroup3(TTervix& t)
{
    TKompasDevice& d = *t.Kompas().Devices().Items(0);
    // With 4 TS groups stored, the row expects 3 groups to be accepted and 2 to be refused.
    d.SetNumGroupTS(4);
    d.TSInversions().SetValues({16});
}

// LAN on and slave set: the 104 common address, both ports and the LAN timer rows use this state.
void iecLan(TTervix& t)
{
    t.IecClients().Items(0)->SetLan(true);
    t.IecClients().Items(0)->SetSlave(true);
}

// Only LAN is cleared; the slave flag stays as the new client holds it. The 101 common address row
// uses this.
void iecSerial(TTervix& t)
{
    t.IecClients().Items(0)->SetLan(false);
}

void iecMaster(TTervix& t)
{
    // Sets the slave flag alone, for the suspend-time row.
    t.IecClients().Items(0)->SetSlave(true);
}

void iecPolls(TTervix& t)
{
    // Slave set, and both poll periods at 5000 with their periodic flags on, so both poll-time
    // spin edits are read. Like the Granit poll rows, they expect "1000" shown after reloading
    // 60000.
    TIecClient& c = *t.IecClients().Items(0);
    c.SetSlave(true);
    c.SetPerRefr(5000);
    c.SetPeriodicalyPoll(true);
    c.SetPerRefrCounter(5000);
    c.SetCounterPeriodicalyPoll(true);
}

// Every numeric field of every page that is a line edit or a spin edit.
const std::vector<FieldLimit>& fieldLimits()
{
    // Built once on first call and shared by reference. The coverage test below requires every
    // VclSpinEdit of every page to appear here by kind and object name, so a new spin edit needs a
    // row. Limits are text and are compared with the reloaded control text exactly, so
    // "4294967295" must be written as the control shows it.
    static const std::vector<FieldLimit> rows = {
        {TrxKind::Tervix, "DebugPortEdit", "65535", "65536",
         [](TTervix& t) {
             // The debug port is only read with debugging on and a debug address set, so both are
             // stored before the page binds.
             t.SetDebug(true);
             t.SetDebugIP(QStringLiteral("10.0.0.9"));
         }},

        {TrxKind::Modem, "AddressEdit", "255", "256"},
        {TrxKind::Modem, "ReadTimeoutEdit", "65535", "65536"},
        {TrxKind::Modem, "ActivityTimeoutEdit", "65535", "65536"},
        {TrxKind::Modem, "SpinTimeoutFn2", "10000", "10001"},
        {TrxKind::Modem, "SpinEditLevelAddr", "65535", "65536",
         [](TTervix& t) { t.Modem().SetLevelQueryEnabled(true); }},
        {TrxKind::Modem, "SpinEditLevelQueryPeriod", "60000", "60001",
         [](TTervix& t) { t.Modem().SetLevelQueryEnabled(true); }},

        {TrxKind::Subscriber, "PortEdit", "65535", "65536"},
        {TrxKind::Subscriber, "MaxCountEdit", "255", "256"},
        {TrxKind::Subscriber, "MaxMergeEdit", "255", "256"},
        {TrxKind::Subscription, "AddressEdit", "65535", "65536"},
        {TrxKind::Subscription, "CountEdit", "65535", "65536"},
        {TrxKind::Server, "PortEdit", "65535", "65536"},
        {TrxKind::ClientSubscr, "StartAddressSpin", "65535", "65536"},
        {TrxKind::ClientSubscr, "CountSpin", "65535", "65536"},
        {TrxKind::ClientSubscr, "TargetSpin", "65535", "65536"},

        {TrxKind::KompasDevice, "AddressEdit", "255", "256"},
        {TrxKind::KompasDevice, "GroupTSEdit", "32", "33"},
        {TrxKind::KompasDevice, "GroupTSEdit", "3", "2", kompasInversionStartingGroup3},
        {TrxKind::KompasDevice, "GroupTITEdit", "255", "256"},
        {TrxKind::KompasDevice, "GroupTIIEdit", "255", "256"},
        {TrxKind::KompasDevice, "NumGroupsTuEdit", "32", "33"},
        {TrxKind::KompasDevice, "TimeoutTSEdit", "4294967", "4294968"},
        {TrxKind::KompasDevice, "TimeoutTITEdit", "4294967", "4294968"},
        {TrxKind::KompasDevice, "TimeoutTIIEdit", "4294967", "4294968"},
        {TrxKind::KompasDevice, "SuspendCountEdit", "255", "256"},
        {TrxKind::KompasDevice, "SuspendTimeEdit", "4294967", "4294968"},
        {TrxKind::KompasDevice, "DeadbandEdit", "65535", "65536"},
        {TrxKind::KompasDevice, "OnlineTimeEdit", "4294967", "4294968"},
        {TrxKind::KompasDevice, "WriteTimeoutEdit", "65", "66"},
        {TrxKind::KompasDevice, "SpinEditTuArrayPause", "18000", "18001"},

        {TrxKind::ModbusDevice, "AddressEdit", "255", "256"},
        {TrxKind::ModbusDevice, "MaxCountEdit", "65535", "65536"},
        {TrxKind::ModbusSubscription, "StartingAddressEdit", "65535", "65536"},
        {TrxKind::ModbusSubscription, "CountEdit", "65535", "65536"},
        {TrxKind::ModbusSubscription, "SourceAddressEdit", "65535", "65536"},
        {TrxKind::ModbusTCPDevice, "edIP_Port", "65535", "65536"},
        {TrxKind::ModbusTCPDevice, "spDeviceAddress", "254", "255"},
        {TrxKind::ModbusTCPDevice, "seAnsTimeout", "65535", "65536"},
        {TrxKind::ModbusTCPDevice, "seReqPeriod", "9999999", "10000000"},
        {TrxKind::ModbusTCPDevice, "spTsCount", "65535", "65536"},
        {TrxKind::ModbusTCPDevice, "seVAK_LinkUP", "65535", "65536"},
        {TrxKind::ModbusTCPDevice, "seTSAddress", "4294967295", "4294967296"},

        {TrxKind::Aist, "SpinEditRecvTimeout", "65535", "65536"},
        {TrxKind::Aist, "SpinEditMaxParamTx", "31", "32"},

        {TrxKind::IecRoot, "SpinEditActivePeriod", "3600", "3601"},
        {TrxKind::IecRoot, "SpinEditPassivePeriod", "3600", "3601"},
        {TrxKind::IecRoot, "SpinEditSleepPeriod", "3600", "3601"},
        {TrxKind::IecRoot, "SpinEditTuWorkTime", "3600", "3601"},

        {TrxKind::KompasRoot, "SpinEditQSPeriod", "864000", "864001",
         [](TTervix& t) { t.Kompas().SetQueryStatePeriod(5000); }},

        {TrxKind::GranitRoot, "SpinEditPauseAfterTx", "60000", "60001"},
        {TrxKind::GranitRoot, "SpinEditCmnPollPeriod", "4294967", "4294968"},
        {TrxKind::GranitPU, "SpinEditAddr", "255", "256"},
        {TrxKind::GranitPU, "SpinEditTimeout", "2147483647", "2147483648"},
        {TrxKind::GranitPU, "SpinEditRetries", "100", "101"},
        {TrxKind::GranitPU, "SpinEditLinkTimeout", "4294967", "4294968"},
        {TrxKind::GranitPU, "SpinEditPollTime", "60000", "60001", granitPolls, "1000"},
        {TrxKind::GranitPU, "SpinEditPollTime", "1", "0", granitPolls},
        {TrxKind::GranitPU, "SpinEditTitPollTime", "60000", "60001", granitPolls, "1000"},
        {TrxKind::GranitPU, "SpinEditTsAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitPU, "SpinEditTitAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitPU, "SpinEditTuAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitPU, "SpinEditOnlineAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitKP, "SpinEditAddr", "255", "256"},
        {TrxKind::GranitKP, "SpinEditTimeout", "2147483647", "2147483648"},
        {TrxKind::GranitKP, "SpinEditLinkTimeout", "2147483647", "2147483648"},
        {TrxKind::GranitKP, "SpinEditPollTime", "60000", "60001", granitPolls, "1000"},
        {TrxKind::GranitKP, "SpinEditTitPollTime", "60000", "60001", granitPolls, "1000"},
        {TrxKind::GranitKP, "SpinEditTsAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitKP, "SpinEditTitAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitKP, "SpinEditTuAddr", "4294967295", "4294967296", granitStartAddresses},
        {TrxKind::GranitKP, "SpinEditOnlineAddr", "4294967295", "4294967296", granitStartAddresses},

        {TrxKind::IecDevice, "SpinEditIec101CommonAddr", "254", "255", iecSerial},
        {TrxKind::IecDevice, "SpinEditIec104CommonAddr", "254", "255", iecLan},
        {TrxKind::IecDevice, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::IecDevice, "SpinEditRetries", "100", "101"},
        {TrxKind::IecDevice, "SpinEditSuspendTime", "3600", "3601", iecMaster},
        {TrxKind::IecDevice, "PortEdit", "65535", "65536", iecLan},
        {TrxKind::IecDevice, "PortEditReserve", "65535", "65536", iecLan},
        {TrxKind::IecDevice, "SpinEditIecConnectionWait", "255", "256", iecLan},
        {TrxKind::IecDevice, "SpinEditIecAckTimeout", "255", "256", iecLan},
        {TrxKind::IecDevice, "SpinEditIecTestTime", "255", "256", iecLan},
        {TrxKind::IecDevice, "SpinEditIecAckSend", "360000", "360001", iecLan},
        {TrxKind::IecDevice, "SpinEditIecWindowK", "100", "101", iecLan},
        {TrxKind::IecDevice, "SpinEditIecWindowW", "100", "101", iecLan},
        {TrxKind::IecDevice, "SpinEditGenTsAddr", "65535", "65536"},
        {TrxKind::IecDevice, "SpinEditGenTsVal", "1", "2"},
        {TrxKind::IecDevice, "SpinEditGenTsPause", "7200", "7201"},
        {TrxKind::IecDevice, "SpinEditGenReserveTsAddr", "65535", "65536"},
        {TrxKind::IecDevice, "SpinEditGenReserveTsVal", "1", "2"},
        {TrxKind::IecDevice, "SpinEditGenReserveTsPause", "7200", "7201"},
        {TrxKind::IecDevice, "SpinEditPollTime", "60000", "60001", iecPolls, "1000"},
        {TrxKind::IecDevice, "SpinEditCounterPollTime", "60000", "60001", iecPolls, "1000"},
        {TrxKind::IecDevice, "SpinEditTS", "2", "3"},
        {TrxKind::IecDevice, "SpinEditTIT", "2", "3"},
        {TrxKind::IecDevice, "SpinEditTII", "2", "3"},
        {TrxKind::IecDevice, "SpinEditGPoll", "2", "3"},
        {TrxKind::IecDevice, "SpinEditCPoll", "2", "3"},

        {TrxKind::TK113, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::TK113, "SpinEditLinkTimeout", "4294967", "4294968"},
        {TrxKind::TK113, "SpinEditReserveEnablePause", "120", "121"},

        {TrxKind::KonusRoot, "SpinEditActiveState", "1", "2"},
        {TrxKind::KonusRoot, "SpinEditTransmitPause", "255", "256"},
        {TrxKind::KonusRoot, "SpinEditRadioTSAddr", "2147483647", "2147483648"},
        {TrxKind::KonusPu, "SpinEditKpAddr", "63", "64"},
        {TrxKind::KonusPu, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::KonusPu, "SpinEditLinkTimeout", "65535", "65536"},
        {TrxKind::KonusPu, "SpinEditDataTopicalTime", "4294967", "4294968"},
        {TrxKind::KonusPuPu, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::KonusPuPu, "SpinEditLinkTimeout", "65535", "65536"},

        {TrxKind::TM800ADevice, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::TM800ADevice, "SpinEditLinkTimeout", "4294967", "4294968"},
        {TrxKind::TM800ADevice, "SpinEditSendPeriod", "65535", "65536"},
        {TrxKind::TM800ADevice, "SpinEditReserveEnablePause", "120", "121"},
        {TrxKind::TM512Device, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::TM512Device, "SpinEditLinkTimeout", "4294967", "4294968"},
        {TrxKind::TM512Device, "SpinEditSendPeriod", "65535", "65536"},
        {TrxKind::TM512Device, "SpinEditIecWait", "86400", "86401"},
        {TrxKind::TM512Device, "SpinEditTsCondAddress", "16777215", "16777216"},
        {TrxKind::TM512Device, "SpinEditTsCondValue", "1", "2"},
        {TrxKind::TM512Device, "SpinEditTsGrpCount", "60", "61"},
        {TrxKind::TM512Device, "SpinEditTsStartAddr", "16777215", "16777216"},
        {TrxKind::TM512Device, "SpinEditTitGrpCount", "8", "9"},
        {TrxKind::TM512Device, "SpinEditTitStartAddr", "16777215", "16777216"},
        {TrxKind::IcpDevice, "SpinEditTimeout", "65535", "65536"},
        {TrxKind::IcpDevice, "SpinEditLinkTimeout", "4294967", "4294968"},
        {TrxKind::IcpDevice, "SpinEditLinkTsAddr", "16777215", "16777216"},
        {TrxKind::IcpDevice, "SpinEditTitAddr", "16777207", "16777208"},
    };
    return rows;
}

// A single PageHarness serves a whole test. Each row binds a new page through it, and its error
// list grows over all rows, so callers measure from a count taken before each apply.
class PageLimitsTest : public ::testing::Test
{
protected:
    // Binds the page of kind to the object of a new controller.
    TPropertyFrame* bind(Controller& c, int kind)
    {
        // Null when the controller has no object for this kind; the expectation reports the kind,
        // and bind then returns null so callers skip the row.
        TPersistent* object = PageObject(*c.t, kind);
        EXPECT_NE(object, nullptr) << kind;
        // Binding again to the same controller is expected to give back the page already shown;
        // the field and cell tests check this before reading the reloaded control.
        return object ? h.Bind<TPropertyFrame>(kind, object) : nullptr;
    }

    // The control's text applied as the user leaves it there; the message when the page refuses it.
    std::optional<QString> applyText(TPropertyFrame* page, QWidget* control, const QString& text)
    {
        // The text goes in without keystrokes, so the page is marked modified by hand before the
        // apply.
        putText(control, text);
        page->SetModified(true);
        // Messages earlier in the harness's life belong to other rows; only those after this count
        // belong to this apply.
        const int before = int(h.errors().size());
        if (h.Apply())
            return std::nullopt;
        const QStringList errors = h.errors().mid(before);
        // A refusal with no message still returns a value, so it can never be mistaken for
        // success, which is nullopt.
        return errors.isEmpty() ? QStringLiteral("<no message>") : errors.last();
    }

    PageHarness h;
};

TEST_F(PageLimitsTest, TheNumberAtAFieldsLimitIsWrittenAndOneBeyondItIsRefusedByThePage)
{
    for (const FieldLimit& row : fieldLimits()) {
        SCOPED_TRACE(
            QStringLiteral("kind %1, %2").arg(row.kind).arg(QLatin1StringView(row.control)).toStdString());
        Controller c;
        // The model is prepared before binding, so the page loads the state under which it reads
        // the row's control.
        if (row.prepare)
            row.prepare(*c.t);
        TPropertyFrame* page = bind(c, row.kind);
        // A missing page gives a null control, which fails the expectation below and skips the
        // row.
        auto* control = page ? page->findChild<QWidget*>(QLatin1StringView(row.control)) : nullptr;
        EXPECT_NE(control, nullptr);
        if (!control)
            continue;

        // The limit must be accepted with no message, and then both file layouts must write what
        // was stored.
        const std::optional<QString> refused = applyText(page, control, QLatin1StringView(row.limit));
        EXPECT_EQ(refused, std::nullopt);
        EXPECT_EQ(c.writeFailure(), QString());
        // Stored as typed: the page shows it again when it shows the object again.
        putText(control, QString());
        page->SetModified(false);
        EXPECT_EQ(bind(c, row.kind), page);
        // The number typed, or the row's reloaded text: for example, SpinEditPollTime on GranitPU
        // takes "60000" and shows "1000".
        EXPECT_EQ(controlText(control), QLatin1StringView(row.reloaded ? row.reloaded : row.limit));

        const QString beyond = QLatin1StringView(row.beyond);

        // The same control, one step beyond, must now be refused.
        const std::optional<QString> message = applyText(page, control, beyond);
        EXPECT_NE(message, std::nullopt);
        if (!message)
            continue;
        // Two forms of refusal are accepted: the page's field message, or a message that opens
        // with a single quote.
        EXPECT_TRUE(message->startsWith(kFieldMessageStart) || message->startsWith(QLatin1Char('\'')))
            << message->toStdString();
        // The refused text must appear quoted in either style: for beyond "256", the message holds
        // "256" in double quotes or '256' in single quotes.
        EXPECT_TRUE(message->contains(QLatin1Char('"') + beyond + QLatin1Char('"')) ||
                    message->contains(QLatin1Char('\'') + beyond + QLatin1Char('\'')))
            << message->toStdString();
        // Cancel drops the refused edit; the write that follows shows the refused value never
        // reached the model in a form the files cannot hold.
        h.Cancel();
        EXPECT_EQ(c.writeFailure(), QString());
    }
}

// Walks every kind from 0 to kTrxKindCount - 1 and skips those with no object or no page in a new
// controller. findChildren searches all descendants, so spin edits on hidden tabs count too. Line
// edits are not checked here.
TEST_F(PageLimitsTest, EverySpinEditOfEveryPageHasARowInTheLimitsTable)
{
    for (int kind = 0; kind < kTrxKindCount; ++kind) {
        Controller c;
        if (!PageObject(*c.t, kind))
            continue;
        TPropertyFrame* page = bind(c, kind);
        if (!page)
            continue;
        for (const VclSpinEdit* spin : page->findChildren<VclSpinEdit*>()) {
            // Both fieldLimits() calls return the same static vector, so begin and end belong to
            // one range.
            const bool listed =
                std::any_of(fieldLimits().begin(), fieldLimits().end(), [&](const FieldLimit& row) {
                    return row.kind == kind && spin->objectName() == QLatin1StringView(row.control);
                });
            EXPECT_TRUE(listed) << "kind " << kind << ": " << spin->objectName().toStdString();
        }
    }
}

// A numeric cell of a page's grid: the other cells of its row hold what makes the row valid.
struct CellLimit
{
    // A grid cell on one page kind, tested the same way as FieldLimit: limit written and shown
    // again, beyond refused.
    int kind;
    const char* grid;
    int row;
    int col;
    const char* limit;  // the largest number the cell accepts, or the smallest
    const char* beyond; // one more, or one less
    // Pairs of column and text typed into the same row before the tested cell, so that only the
    // tested cell can cause a refusal.
    std::vector<std::pair<int, const char*>> fill = {};
    // What the cell shows when the stored value is loaded again, when not the text typed.
    const char* reloaded = nullptr;
    // Runs before binding, as in FieldLimit, for grids the page only fills under some setting.
    std::function<void(TTervix&)> prepare = {};
    // The field the refusal names, where the case checks it.
    const char* field = nullptr;
};

// A service channel's address: beyond 32 bits it is refused by the channel's name.
CellLimit serviceChannel(int kind, int row)
{
    // The row chooses the channel name, so row must be 0, 1 or 2. Fill, reloaded and prepare keep
    // their defaults, so the row is typed with no other cells.
    static const char* const channels[] = {"Состояние связи", "Счетчик посылок", "Счетчик ошибок"};
    return {.kind = kind,
            .grid = "SvcGrid",
            .row = row,
            .col = 1,
            .limit = "4294967295",
            .beyond = "4294967296",
            .field = channels[row]};
}

void granitAfbMaps(TTervix& t)
{
    // Turns on the first Granit client's TI map, under which the GridAfbTIT rows are tested.
    t.GranitClients().Items(0)->SetAfbMapTIEnabled(true);
}

const std::vector<CellLimit>& cellLimits()
{
    // Rows at the bottom of a range use "0" and "-1". Real-number rows rest on 4-byte singles. The
    // largest single is about 3.4028234663852886E38, and the next step above it is 2^104, so half
    // a step above lands at 3.4028235677973366E38. That text is refused, while
    // "3.40282356779733E38", just under it, rounds back to the largest single and is accepted.
    static const std::vector<CellLimit> rows = {
        {TrxKind::KonusPu, "GridTsGroup", 0, 0, "255", "256", {{1, "1"}}},
        {TrxKind::KonusPu, "GridTsGroup", 0, 1, "16777199", "16777200", {{0, "1"}}},
        {TrxKind::KonusPu, "GridTitGroup", 0, 0, "255", "256", {{1, "1"}}},
        {TrxKind::KonusPu, "GridFrameTu", 0, 0, "255", "256", {{1, "1"}}},
        serviceChannel(TrxKind::KonusPu, 0),
        {TrxKind::KonusPuPu, "GridTsGroup", 0, 0, "255", "256", {{1, "1"}, {2, "1"}}},
        {TrxKind::KonusPuPu, "GridTsGroup", 0, 1, "8", "9", {{0, "1"}, {2, "1"}}},
        {TrxKind::KonusPuPu, "GridTitGroup", 0, 2, "16777207", "16777208", {{0, "1"}, {1, "1"}}},
        serviceChannel(TrxKind::KonusPuPu, 1),
        {TrxKind::TK113, "GridTsGroup", 0, 0, "255", "256", {{1, "1"}, {2, "1"}}},
        {TrxKind::TK113, "GridTitGroup", 0, 1, "65535", "65536", {{0, "1"}, {2, "1"}}},
        {TrxKind::TK113, "GridFrameTII", 0, 2, "65519", "65520", {{0, "1"}, {1, "1"}}},
        serviceChannel(TrxKind::TK113, 2),
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         0,
         "65535",
         "65536",
         {{1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}}},
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         1,
         "255",
         "256",
         {{0, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}}},
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         2,
         "255",
         "256",
         {{0, "1"}, {1, "1"}, {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}}},
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         3,
         "65535",
         "65536",
         {{0, "1"}, {1, "1"}, {2, "1"}, {4, "1"}, {5, "1"}, {6, "1"}}},
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         4,
         "65535",
         "65536",
         {{0, "1"}, {1, "1"}, {2, "1"}, {3, "1"}, {5, "1"}, {6, "1"}}},
        {TrxKind::TK113,
         "GridFrameTu",
         0,
         6,
         "255",
         "256",
         {{0, "1"}, {1, "1"}, {2, "1"}, {3, "1"}, {4, "1"}, {5, "1"}}},
        {TrxKind::KonusPu, "GridFrameTu", 0, 1, "16777199", "16777200", {{0, "20"}}},
        {TrxKind::TM800ADevice, "GridTsRecvSubcycle", 0, 0, "63", "64", {{1, "1"}}},
        {TrxKind::TM800ADevice, "GridTitSendSubcycle", 0, 1, "16777151", "16777152", {{0, "1"}}},
        serviceChannel(TrxKind::TM800ADevice, 0),
        serviceChannel(TrxKind::TM512Device, 0),
        serviceChannel(TrxKind::Aist, 0),
        // Plain numbers here: the refusal is the number conversion's own.
        {TrxKind::IecDevice, "SvcGrid", 0, 1, "4294967295", "4294967296"},
        {TrxKind::GranitPU, "GridAfbTIT", 0, 0, "15", "16", {{1, "1"}, {2, "1"}}, nullptr, granitAfbMaps},
        {TrxKind::GranitPU, "GridAfbTIT", 0, 2, "16", "17", {{0, "1"}, {1, "1"}}, nullptr, granitAfbMaps},
        {TrxKind::IecDevice, "AddrMap", 0, 0, "2147483647", "2147483648", {{1, "1"}, {2, "1"}}},
        {TrxKind::ServerConv, "GridChan", 0, 1, "4294967295", "4294967296", {{2, "1"}, {3, "0"}}},
        {TrxKind::ServerConv, "GridChan", 0, 2, "65535", "65536", {{1, "1"}, {3, "0"}}},
        {TrxKind::ServerConv, "GridChan", 0, 3, "65536", "65537", {{1, "1"}, {2, "1"}}},
        // A count of 0 and the conversion number 0 (no conversion) are the smallest the file holds.
        {TrxKind::ServerConv, "GridChan", 0, 2, "0", "-1", {{1, "1"}, {3, "1"}}},
        {TrxKind::ServerConv, "GridChan", 0, 3, "0", "-1", {{1, "1"}, {2, "1"}}},
        // Real numbers: the file keeps 4-byte singles.
        {TrxKind::ServerConv, "GridConv", 0, 5, "3e38", "4e38", {{2, "0"}, {3, "1"}, {4, "0"}}, "3E38"},
        // The largest single as the grid shows it, a hair above it, is still the largest single.
        {TrxKind::ServerConv,
         "GridConv",
         0,
         2,
         "-3.40282346638529E38",
         "-3.5e38",
         {{3, "1"}, {4, "0"}, {5, "1"}}},
        // Half a step above the largest single rounds to an infinity, which the file cannot take; anything
        // short of it still rounds to the largest single.
        {TrxKind::ServerConv,
         "GridConv",
         0,
         5,
         "3.40282356779733E38",
         "3.4028235677973366E38",
         {{2, "0"}, {3, "1"}, {4, "0"}}},
    };
    return rows;
}

// The grid's own view: the named widget or the view inside it.
QAbstractItemView* gridView(QWidget* grid)
{
    // The named widget is used when it is itself a view; otherwise its first descendant view is
    // used. A null grid gives null.
    if (auto* view = qobject_cast<QAbstractItemView*>(grid))
        return view;
    return grid ? grid->findChild<QAbstractItemView*>() : nullptr;
}

TEST_F(PageLimitsTest, TheNumberAtAGridCellsLimitIsWrittenAndOneBeyondItIsRefusedByThePage)
{
    for (const CellLimit& row : cellLimits()) {
        SCOPED_TRACE(QStringLiteral("kind %1, %2 %3,%4")
                         .arg(row.kind)
                         .arg(QLatin1StringView(row.grid))
                         .arg(row.row)
                         .arg(row.col)
                         .toStdString());
        // A fresh controller per row, prepared before binding, as in the field test.
        Controller c;
        if (row.prepare)
            row.prepare(*c.t);
        TPropertyFrame* page = bind(c, row.kind);
        QWidget* grid = page ? page->findChild<QWidget*>(QLatin1StringView(row.grid)) : nullptr;
        QAbstractItemView* view = gridView(grid);
        EXPECT_NE(view, nullptr);
        if (!view)
            continue;
        // Typing into a cell on a hidden tab page would not reach it, so first every tab page that
        // contains the view is made current. Every tab widget is walked, so nested tabs are shown
        // at each level.
        const auto applyCell = [&](const char* text) -> std::optional<QString> {
            for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(view))
                        tabs->setCurrentIndex(i);
            }
            // Fill cells are typed before the tested cell. For example, on KonusPu GridTsGroup
            // column 1 is tested with column 0 set to "1".
            for (const auto& [col, cell] : row.fill)
                typeCell(view, row.row, col, QString::fromUtf8(cell));
            typeCell(view, row.row, row.col, QString::fromUtf8(text));
            // Focus leaves the grid before the apply, as when the user moves on from the cell.
            page->setFocus();
            page->SetModified(true);
            // Same measuring as applyText: only messages added by this apply count, and a silent
            // refusal returns "<no message>".
            const int before = int(h.errors().size());
            if (h.Apply())
                return std::nullopt;
            const QStringList errors = h.errors().mid(before);
            return errors.isEmpty() ? QStringLiteral("<no message>") : errors.last();
        };

        EXPECT_EQ(applyCell(row.limit), std::nullopt);
        EXPECT_EQ(c.writeFailure(), QString());
        page->SetModified(false);
        EXPECT_EQ(bind(c, row.kind), page);
        // Reads the model's display text, not the editor. The "3e38" row expects it shown as
        // "3E38".
        EXPECT_EQ(view->model()->index(row.row, row.col).data().toString(),
                  QLatin1StringView(row.reloaded ? row.reloaded : row.limit));

        const std::optional<QString> message = applyCell(row.beyond);
        EXPECT_NE(message, std::nullopt);
        if (message) {
            // The beyond text must appear in the message. Service-channel rows also require the
            // channel's name in double quotes.
            EXPECT_TRUE(message->contains(QLatin1StringView(row.beyond))) << message->toStdString();
            if (row.field) {
                EXPECT_TRUE(message->contains(u'"' + QString::fromUtf8(row.field) + u'"'))
                    << message->toStdString();
            }
        }
        // Cancel drops the refused row, and the files must still write afterwards.
        h.Cancel();
        EXPECT_EQ(c.writeFailure(), QString());
    }
}

// A value typed and applied as the user does; what the page said and what the controller holds then.
struct MeasuredCase
{
    // Names the case for the trace.
    const char* what;
    int kind;
    std::function<void(TTervix&)> prepare;
    std::function<void(PageHarness&)> act;
    // Empty means no message is expected and the page ends unmodified. Otherwise exactly this one
    // message is expected and the page stays modified.
    QString refusal; // empty: the apply succeeds
    // Reads back from the controller the value that must equal expected, after the act and before
    // Cancel.
    std::function<QString(TTervix&)> stored;
    QString expected;
};

QString number(qint64 value)
{
    return QString::number(value);
}

// The page's full field refusal: label and text quoted, then CRLF, then the allowed range. For
// example, text "300" with range "0..100" gives the retries case's message.
QString fieldMessage(const char* label, const char* text, const char* range)
{
    return QStringLiteral("Недопустимое значение поля \"%1\": \"%2\"\r\nВозможные значения: %3")
        .arg(QString::fromUtf8(label), QString::fromUtf8(text), QString::fromUtf8(range));
}

// The control, with the tabs that hold it shown.
template <class W> W* shown(PageHarness& h, const char* name)
{
    // A missing control gives an empty list of tab widgets, so no tab changes and null is
    // returned.
    W* w = h.find<W>(QString::fromLatin1(name));
    for (QTabWidget* tabs : w ? h.page()->findChildren<QTabWidget*>() : QList<QTabWidget*>{}) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(w))
                tabs->setCurrentIndex(i);
    }
    return w;
}

// Types text into the control and presses Enter in it, which applies on these pages.
std::function<void(PageHarness&)> typeAndEnter(const char* control, const char* text)
{
    // Captures the two pointers by value; they point to string literals, so the closure can run
    // after the call returns.
    return [=](PageHarness& h) {
        auto* w = shown<QWidget>(h, control);
        retypeText(w, QString::fromUtf8(text));
        QTest::keyClick(w, Qt::Key_Return);
    };
}

std::function<void(PageHarness&)> typeAndApply(const char* control, const char* text)
{
    // Applies through the harness instead of a key. The result is not kept, because each case
    // checks the messages, the modified flag and the stored value.
    return [=](PageHarness& h) {
        retypeText(shown<QWidget>(h, control), QString::fromUtf8(text));
        h.Apply();
    };
}

TEST_F(PageLimitsTest, ValuesOnceAcceptedAndThenChangedOrRefusedAtUploadAreStoredAsTypedOrRefusedAtApply)
{
    const MeasuredCase cases[] = {
        {"KOMPAS groups beyond the device's tables, after a new name", TrxKind::KompasDevice,
         [](TTervix& t) { t.Kompas().Devices().Items(0)->SetNumGroupTS(2); },
         [](PageHarness& h) {
             // The name is edited first and applied with the refused group count, so the expected
             // "D1 2" shows that a refused apply also leaves the name as it was.
             retypeText(shown<QWidget>(h, "NameEdit"), QStringLiteral("D2"));
             typeAndApply("GroupTSEdit", "300")(h);
         },
         fieldMessage("Количество групп ТС", "300", "0..32"),
         [](TTervix& t) {
             const TKompasDevice& d = *t.Kompas().Devices().Items(0);
             return QStringLiteral("%1 %2").arg(d.Name()).arg(d.NumGroupTS());
         },
         "D1 2"},
        {"KOMPAS groups fewer than the inverted objects need", TrxKind::KompasDevice,
         [](TTervix& t) {
             TKompasDevice& d = *t.Kompas().Devices().Items(0);
             // Four groups stored with an inverted object at 20; the refusal's range "3..32" gives
             // 3 as the fewest, so 2 is refused and 4 stays.
             d.SetNumGroupTS(4);
             d.TSInversions().SetValues({20});
         },
         typeAndApply("GroupTSEdit", "2"), fieldMessage("Количество групп ТС", "2", "3..32"),
         [](TTervix& t) { return number(t.Kompas().Devices().Items(0)->NumGroupTS()); }, "4"},
        {"KOMPAS query period that is no number", TrxKind::KompasRoot,
         [](TTervix& t) { t.Kompas().SetQueryStatePeriod(5000); }, typeAndApply("SpinEditQSPeriod", "5x"),
         fieldMessage("Период опроса (сек.)", "5x", "0..864000"),
         [](TTervix& t) { return number(t.Kompas().QueryStatePeriod()); }, "5000"},
        {"IEC retries beyond the spin", TrxKind::IecDevice,
         [](TTervix& t) {
             // Serial mode and 3 retries. Enter with 300 must give the range message and keep 3.
             t.IecClients().Items(0)->SetLan(false);
             t.IecClients().Items(0)->SetRetries(3);
         },
         typeAndEnter("SpinEditRetries", "300"), fieldMessage("Повторы", "300", "0..100"),
         [](TTervix& t) { return number(t.IecClients().Items(0)->Retries()); }, "3"},
        {"IEC address beyond 16 bits", TrxKind::IecDevice,
         [](TTervix& t) {
             // The serial common address control is the one typed into. 70000 is refused with
             // range 1..254, and 5 stays.
             t.IecClients().Items(0)->SetLan(false);
             t.IecClients().Items(0)->SetAddr(5);
         },
         typeAndEnter("SpinEditIec101CommonAddr", "70000"),
         fieldMessage("Адрес устройства", "70000", "1..254"),
         [](TTervix& t) { return number(t.IecClients().Items(0)->Addr()); }, "5"},
        {"modem level query period 0 with Enter", TrxKind::Modem,
         [](TTervix& t) {
             // Level queries on with a period of 90. Enter with 0 is refused against 1..60000.
             t.Modem().SetLevelQueryEnabled(true);
             t.Modem().SetLevelQueryPeriod(90);
         },
         typeAndEnter("SpinEditLevelQueryPeriod", "0"), fieldMessage("Период запроса", "0", "1..60000"),
         [](TTervix& t) { return number(t.Modem().LevelQueryPeriod()); }, "90"},
        {"Granit start address beyond 31 bits",
         TrxKind::GranitPU,
         [](TTervix& t) { t.GranitClients().Items(0)->SetTITIecAddr(1); },
         typeAndApply("SpinEditTitAddr", "3000000000"),
         {},
         [](TTervix& t) { return number(t.GranitClients().Items(0)->TITIecAddr()); },
         "3000000000"},
        {"IEC driver time beyond 32 bits", TrxKind::IecRoot,
         [](TTervix& t) {
             // The stored passive period 60000 lies outside the page's range 1..3600. The typed
             // 9999999999 is refused and 60000 stays.
             t.IecClients().SetSimpleMode(true);
             t.IecClients().SetPassivePeriod(60000);
         },
         typeAndEnter("SpinEditPassivePeriod", "9999999999"),
         fieldMessage("Пассивный режим", "9999999999", "1..3600"),
         [](TTervix& t) { return number(t.IecClients().PassivePeriod()); }, "60000"},
        {"period beyond the unit's limits", TrxKind::GranitPU,
         [](TTervix& t) { t.GranitClients().Items(0)->SetTSPollPeriod(5000); },
         typeAndEnter("SpinEditPollTime", "100000"), fieldMessage("Запрос данных ТС", "100000", "1..60000"),
         [](TTervix& t) { return number(t.GranitClients().Items(0)->TSPollPeriod()); }, "5000"},
        {"Konus radio pause beyond a byte", TrxKind::KonusRoot,
         [](TTervix& t) {
             // Radio on and a pause of 7. Enter with 300 is refused against 1..255.
             t.KonusDevices().SetUseRadio(true);
             t.KonusDevices().SetRTSPause(7);
         },
         typeAndEnter("SpinEditTransmitPause", "300"), fieldMessage("Задержка передачи", "300", "1..255"),
         [](TTervix& t) { return number(t.KonusDevices().RTSPause()); }, "7"},
        {"Konus radio pause stored beyond a byte, another field edited",
         TrxKind::KonusRoot,
         [](TTervix& t) {
             // A stored pause of 1000, beyond the page's range, with only another field edited:
             // the apply succeeds and 1000 is kept.
             t.KonusDevices().SetUseRadio(true);
             t.KonusDevices().SetRTSPause(1000);
         },
         typeAndApply("SpinEditActiveState", "0"),
         {},
         [](TTervix& t) { return number(t.KonusDevices().RTSPause()); },
         "1000"},
        {"Modbus TCP TS address beyond the spin, only tabbed through",
         TrxKind::ModbusTCPDevice,
         [](TTervix& t) { t.ModbusTCPDevices().Items(0)->SetTS_Address(70000); },
         [](PageHarness& h) {
             // The spin holds 70000. Tabbing through it and then editing another field must store
             // nothing new for the address.
             auto* spin = shown<VclSpinEdit>(h, "seTSAddress");
             spin->setFocus();
             QTest::keyClick(spin, Qt::Key_Tab);
             // Confirms that Tab moved focus on, so the spin was left as the user leaves it.
             EXPECT_FALSE(spin->hasFocus());
             retypeText(shown<QWidget>(h, "spTsCount"), QStringLiteral("5"));
             h.Apply();
         },
         {},
         [](TTervix& t) { return number(t.ModbusTCPDevices().Items(0)->TS_Address()); },
         "70000"},
        {"IEC field size the combo cannot show",
         TrxKind::IecDevice,
         [](TTervix& t) {
             // FldCmn 3 is kept across an apply that edits only the retries.
             t.IecClients().Items(0)->SetLan(false);
             t.IecClients().Items(0)->SetFldCmn(3);
         },
         typeAndApply("SpinEditRetries", "2"),
         {},
         [](TTervix& t) { return number(t.IecClients().Items(0)->FldCmn()); },
         "3"},
        {"conversion index at the bottom of 32 bits",
         TrxKind::ServerConv,
         {},
         [](PageHarness& h) {
             // Column 1 gets 100 and the conversion index the bottom of 32 bits. The refusal
             // leaves the channel list empty, so Count() is 0.
             auto* grid = shown<QTableWidget>(h, "GridChan");
             typeCell(grid, 0, 1, QStringLiteral("100"));
             typeCell(grid, 0, 3, QStringLiteral("-2147483648"));
             h.Apply();
         },
         fieldMessage("Индекс преобразования", "-2147483648", "0..65536"),
         [](TTervix& t) { return number(t.ServerChannelConv().Count()); },
         "0"},
        {"Granit KP address refused after a new meander", TrxKind::GranitKP,
         [](TTervix& t) { t.GranitClients().Items(1)->SetMeandrIn(QStringLiteral("55")); },
         [](PageHarness& h) {
             // The meander is edited before the refused address, so "55" back shows that the
             // refusal put the meander back too.
             retypeText(shown<QWidget>(h, "EditMeandrIn"), QStringLiteral("7E"));
             typeAndApply("SpinEditAddr", "256")(h);
         },
         fieldMessage("Адрес устройства", "256", "0..255"),
         [](TTervix& t) { return t.GranitClients().Items(1)->MeandrIn(); }, "55"},
        {"IEC driver time refused after the mode and an earlier time", TrxKind::IecRoot,
         [](TTervix& t) {
             // Simple mode off and active period 7000. The click, the 10 and the refused 5000 must
             // all be undone, giving "0 7000".
             t.IecClients().SetSimpleMode(false);
             t.IecClients().SetActivePeriod(7000);
         },
         [](PageHarness& h) {
             QTest::mouseClick(shown<QAbstractButton>(h, "CheckBoxPeriodicalQuery"), Qt::LeftButton, {},
                               QPoint(4, 4));
             retypeText(shown<QWidget>(h, "SpinEditActivePeriod"), QStringLiteral("10"));
             typeAndApply("SpinEditPassivePeriod", "5000")(h);
         },
         fieldMessage("Пассивный режим", "5000", "1..3600"),
         [](TTervix& t) {
             return QStringLiteral("%1 %2")
                 .arg(t.IecClients().SimpleMode())
                 .arg(t.IecClients().ActivePeriod());
         },
         "0 7000"},
        {"KOMPAS times under a second, left untouched",
         TrxKind::KompasDevice,
         [](TTervix& t) {
             // Times of 500 and 1500 are stored. Applying only a new address must give "7 500
             // 1500", so the untouched times are not rounded.
             TKompasDevice& d = *t.Kompas().Devices().Items(0);
             d.SetWriteTimeout(500);
             d.SetTimeoutTS(1500);
         },
         typeAndApply("AddressEdit", "7"),
         {},
         [](TTervix& t) {
             const TKompasDevice& d = *t.Kompas().Devices().Items(0);
             return QStringLiteral("%1 %2 %3").arg(d.Address()).arg(d.WriteTimeout()).arg(d.TimeoutTS());
         },
         "7 500 1500"},
        {"Granit poll period with a fraction of a second, left untouched",
         TrxKind::GranitPU,
         [](TTervix& t) { t.GranitClients().Items(0)->SetTSPollPeriod(2500); },
         typeAndApply("SpinEditRetries", "2"),
         {},
         [](TTervix& t) { return number(t.GranitClients().Items(0)->TSPollPeriod()); },
         "2500"},
        {"KOMPAS TU groups fewer than the linked channels need", TrxKind::KompasDevice,
         [](TTervix& t) {
             TKompasDevice& d = *t.Kompas().Devices().Items(0);
             d.SetNumGroupTS(1);
             d.SetNumGroupsTu(4);
             // Thirty-two link entries with only index 19 set. The refusal's range "3..32" gives 3
             // TU groups as the fewest, so 2 is refused and 4 stays.
             std::vector<qint32> links(32, 0);
             links[19] = 5;
             d.Controls().SetValues(links);
         },
         typeAndApply("NumGroupsTuEdit", "2"), fieldMessage("Количество групп ТУ", "2", "3..32"),
         [](TTervix& t) { return number(t.Kompas().Devices().Items(0)->NumGroupsTu()); }, "4"},
        {"debug address left empty, after a new name", TrxKind::Tervix,
         [](TTervix& t) {
             // Name T1 with debugging on at 10.0.0.9. A new name and an empty address are refused
             // together, so both come back.
             t.SetName(QStringLiteral("T1"));
             t.SetDebug(true);
             t.SetDebugIP(QStringLiteral("10.0.0.9"));
         },
         [](PageHarness& h) {
             retypeText(shown<QWidget>(h, "NameEdit"), QStringLiteral("T2"));
             typeAndApply("DebugIPEdit", "")(h);
         },
         fieldMessage("Наблюдение: Адрес IP", "", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.Name() + QLatin1Char(' ') + t.DebugIP(); }, "T1 10.0.0.9"},
        {"data supplier address beyond a byte", TrxKind::Server,
         [](TTervix& t) { t.Servers().Items(0)->SetIP(QStringLiteral("10.0.0.1")); },
         typeAndApply("IPEdit", "10.0.0.256"),
         fieldMessage("Адрес IP", "10.0.0.256", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.Servers().Items(0)->IP(); }, "10.0.0.1"},
        {"subscriber address of three parts", TrxKind::Subscriber,
         [](TTervix& t) { t.Subscribers().Items(0)->SetIP(QStringLiteral("10.0.0.1")); },
         typeAndApply("IPEdit", "10.0.1"), fieldMessage("Адрес IP", "10.0.1", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.Subscribers().Items(0)->IP(); }, "10.0.0.1"},
        {"Modbus TCP address that is a name", TrxKind::ModbusTCPDevice,
         [](TTervix& t) { t.ModbusTCPDevices().Items(0)->SetIP(QStringLiteral("10.0.0.1")); },
         typeAndApply("edIP_Address", "plc"), fieldMessage("Адрес IP", "plc", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.ModbusTCPDevices().Items(0)->IP(); }, "10.0.0.1"},
        {"IEC peer address left empty", TrxKind::IecDevice,
         [](TTervix& t) {
             iecLan(t);
             t.IecClients().Items(0)->SetIP(QStringLiteral("10.0.0.1"));
         },
         typeAndApply("IPEdit", ""), fieldMessage("Адрес IP", "", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.IecClients().Items(0)->IP(); }, "10.0.0.1"},
        {"IEC reserve address of three parts", TrxKind::IecDevice,
         [](TTervix& t) {
             iecLan(t);
             t.IecClients().Items(0)->SetUseIPReserve(true);
             t.IecClients().Items(0)->SetIPReserve(QStringLiteral("10.0.0.2"));
         },
         typeAndApply("IPEditReserve", "10.0.0"),
         fieldMessage("Резервный канал: Адрес IP", "10.0.0", "0.0.0.0..255.255.255.255"),
         [](TTervix& t) { return t.IecClients().Items(0)->IPReserve(); }, "10.0.0.2"},
        {"IEC reserve address unused, left empty",
         TrxKind::IecDevice,
         [](TTervix& t) {
             // With the reserve channel off, an empty reserve address is accepted and stored as
             // empty.
             iecLan(t);
             t.IecClients().Items(0)->SetUseIPReserve(false);
         },
         typeAndApply("IPEditReserve", ""),
         {},
         [](TTervix& t) { return t.IecClients().Items(0)->IPReserve(); },
         ""},
        {"Granit TIT cell out of range, blanked as painted", TrxKind::GranitPU,
         [](TTervix& t) { t.GranitClients().Items(0)->SetAfbMapTIEnabled(true); },
         [](PageHarness& h) {
             // 18 is typed into the middle cell, yet the expected message quotes an empty value
             // for row 1, and no map entry is stored.
             auto* grid = shown<QWidget>(h, "GridAfbTIT")->findChild<QAbstractItemView*>();
             typeCell(grid, 0, 0, QStringLiteral("3"));
             typeCell(grid, 0, 1, QStringLiteral("18"));
             typeCell(grid, 0, 2, QStringLiteral("2"));
             h.Apply();
         },
         QStringLiteral("Ошибка: строка 1, ") + fieldMessage("Вх. группа", "", "1..17"),
         [](TTervix& t) { return number(t.GranitClients().Items(0)->AfbMapTI().Count()); }, "0"},
        {"Granit KP link time-out beyond 31 bits", TrxKind::GranitKP,
         [](TTervix& t) { t.GranitClients().Items(1)->SetLinkTimeout(300); },
         typeAndApply("SpinEditLinkTimeout", "2147483648"),
         fieldMessage("Таймаут связи", "2147483648", "5..2147483647"),
         [](TTervix& t) { return number(t.GranitClients().Items(1)->LinkTimeout()); }, "300"},
        {"TM512 link time-out beyond 32-bit milliseconds", TrxKind::TM512Device,
         [](TTervix& t) { t.Tm512Devices().Items(0)->SetLinkTimeout(300000); },
         typeAndEnter("SpinEditLinkTimeout", "4294968"),
         fieldMessage("Таймаут связи", "4294968", "5..4294967"),
         [](TTervix& t) { return number(t.Tm512Devices().Items(0)->LinkTimeout()); }, "300000"},
    };
    for (const MeasuredCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller per case, prepared before the page binds.
        Controller controller;
        if (c.prepare)
            c.prepare(*controller.t);
        ASSERT_NE(bind(controller, c.kind), nullptr);
        // Counted before the act, so only messages from this case are compared.
        const int before = int(h.errors().size());
        c.act(h);
        // Runs pending events, so whatever the act's keys and clicks queued has happened before
        // the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(h.errors().mid(before), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal});
        // After a refusal the page still holds the pending edit; after success nothing is left
        // pending.
        EXPECT_EQ(h.modified(), !c.refusal.isEmpty());
        EXPECT_EQ(c.stored(*controller.t), c.expected);
        // Drops any pending edit before the write check and the next case's bind.
        h.Cancel();
        EXPECT_EQ(controller.writeFailure(), QString());
    }
}

} // namespace
