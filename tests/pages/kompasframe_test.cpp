/*
 * Drives the Kompas driver page and its device page through PageHarness. Bind loads a page for a
 * TrxKind and an object, and edits go through real widgets found by object name. Apply stores and
 * reports success, and errors() accumulates refusal messages. The driver page pairs a mode choice
 * with a query-state period shown in seconds and stored in milliseconds. The device page checks
 * its block first and then each field against its width, keeps a read-back block count until the
 * groups change, and enables fields by mode. A closing sweep writes random kompas.dat contents and
 * checks that applying the pages leaves them as they were.
 */
#include "pages/kompasdeviceframe.h"
#include "pages/kompasframe.h"

#include "app/trxkinds.h"
#include "model/kompas.h"
#include "model/tervix.h"
#include "pages/vclspinedit.h"
#include "model/streaming.h"
#include "support/extremefiles.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "support/paramfiletesting.h"
#include "support/readbacksweep.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

// On the indicator: a check box or radio button may be wider than its text.
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class KompasFrameTest : public ::testing::Test
{
protected:
    TTervix controller{nullptr};
    PageHarness h;

    TKompasProps& kompas() { return controller.Kompas(); }
    // An ASSERT inside a void helper ends only the helper, not the calling test.
    void bind() { ASSERT_NE(h.Bind<TKompasFrame>(TrxKind::KompasRoot, &controller), nullptr); }
    VclSpinEdit* spin() { return h.find<VclSpinEdit>("SpinEditQSPeriod"); }
    QCheckBox* periodBox() { return h.find<QCheckBox>("CheckBoxQSPeriod"); }
};

TEST_F(KompasFrameTest, APeriodSwitchedOnStartsAtFiveAndAZeroPeriodIsStoredSwitchedOff)
{
    kompas().SetQueryStatePeriod(0);
    bind();
    EXPECT_FALSE(periodBox()->isChecked());
    EXPECT_FALSE(spin()->isEnabled());
    EXPECT_EQ(spin()->Text(), QStringLiteral("0"));

    // Checking the box puts 5 into the spin, which Apply stores as 5000.
    click(periodBox());
    EXPECT_TRUE(spin()->isEnabled());
    EXPECT_EQ(spin()->Text(), QStringLiteral("5"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(kompas().QueryStatePeriod(), 5000u);

    // Typing 0 is allowed and stores 0; the apply then reloads the box as unchecked and the spin
    // as disabled.
    retypeText(spin(), QStringLiteral("0"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(kompas().QueryStatePeriod(), 0u);
    EXPECT_FALSE(periodBox()->isChecked());
    EXPECT_FALSE(spin()->isEnabled());

    // Loaded from milliseconds as whole seconds; the box follows the number.
    kompas().SetQueryStatePeriod(20500);
    bind();
    h.Cancel();
    EXPECT_TRUE(periodBox()->isChecked());
    // 20500 shows as 20, truncated.
    EXPECT_EQ(spin()->Text(), QStringLiteral("20"));
}

TEST_F(KompasFrameTest, ThePollSettingsBelongToThePollModeAndTheModeIsStored)
{
    // Listen mode disables every poll setting, and loading alone marks nothing modified.
    kompas().SetMode(KompasModeListen);
    kompas().SetQueryStatePeriod(10000);
    bind();
    EXPECT_TRUE(h.find<QRadioButton>("ListenModeCheck")->isChecked());
    EXPECT_FALSE(periodBox()->isEnabled());
    EXPECT_FALSE(spin()->isEnabled());
    EXPECT_FALSE(h.find<QCheckBox>("CheckBoxListenOnIEC104")->isEnabled());
    EXPECT_FALSE(h.modified());

    // Picking poll enables those settings and counts as an edit.
    click(h.find<QRadioButton>("PollModeCheck"));
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(periodBox()->isEnabled());
    EXPECT_TRUE(spin()->isEnabled());
    click(h.find<QCheckBox>("CheckBoxListenOnIEC104"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(kompas().Mode(), KompasModePoll);
    EXPECT_TRUE(kompas().ListenOnIec104());
    // The period was not touched, so the loaded 10000 is kept.
    EXPECT_EQ(kompas().QueryStatePeriod(), 10000u);

    click(h.find<QRadioButton>("SimulateModeCheck"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(kompas().Mode(), KompasModeSimulate);
}

class KompasDeviceFrameTest : public ::testing::Test
{
protected:
    void SetUp() override { device = controller.Kompas().Devices().Add(); }

    void bind() { ASSERT_NE(h.Bind<TKompasDeviceFrame>(TrxKind::KompasDevice, device), nullptr); }
    QLineEdit* edit(const char* name) { return h.find<QLineEdit>(QString::fromLatin1(name)); }

    TTervix controller{nullptr};
    TKompasDevice* device = nullptr;
    PageHarness h;
};

TEST_F(KompasDeviceFrameTest, TheBlockIsCheckedFirstAgainstTheModeAndTheStateBeingApplied)
{
    struct Case
    {
        const char* what;
        TKompasMode mode;
        bool storedDisabled;
        bool clickDisabled;
        QString block;
        QString error;
        qint32 stored;
    };
    // width is the byte-range refusal used in listen mode; bad is the 1..9 block rule that poll
    // mode applies to the whole number.
    const QString width =
        QStringLiteral("Недопустимое значение поля \"Блок\": \"%1\"\r\nВозможные значения: 0..255");
    const QString bad = QStringLiteral("Недопустимый номер блока: %1, возможные значения: 1..9");
    // A refused block leaves the stored block at 1, since each case resets it to 1 before binding.
    const Case cases[] = {
        {"poll, block 9", KompasModePoll, false, false, QStringLiteral("9"), {}, 9},
        {"poll, block 0", KompasModePoll, false, false, QStringLiteral("0"), bad.arg(0), 1},
        {"poll, the whole number counts", KompasModePoll, false, false, QStringLiteral("257"), bad.arg(257),
         1},
        {"poll, block 10", KompasModePoll, false, false, QStringLiteral("10"), bad.arg(10), 1},
        {"poll, beyond 32 bits", KompasModePoll, false, false, QStringLiteral("999999999999"),
         bad.arg(QStringLiteral("999999999999")), 1},
        {"poll, not a number", KompasModePoll, false, false, QStringLiteral("x"),
         QStringLiteral("'x' is not a valid integer value"), 1},
        {"listen, block 0", KompasModeListen, false, false, QStringLiteral("0"), {}, 0},
        {"listen, block 200", KompasModeListen, false, false, QStringLiteral("200"), {}, 200},
        {"listen, beyond a byte", KompasModeListen, false, false, QStringLiteral("256"), width.arg(256), 1},
        {"disabled in this apply", KompasModePoll, false, true, QStringLiteral("0"), {}, 0},
        {"enabled again in this apply", KompasModePoll, true, true, QStringLiteral("0"), bad.arg(0), 1},
        {"stays disabled", KompasModePoll, true, false, QStringLiteral("0"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mode, disabled state, block and name are reset before each bind, so no case carries over
        // into the next.
        controller.Kompas().SetMode(c.mode);
        device->SetDisabled(c.storedDisabled);
        device->SetBlock(1);
        device->SetName(QStringLiteral("D1"));
        bind();
        h.Cancel();
        // The name is edited as well, so a refused block is seen to leave the name unstored too.
        retypeText(edit("NameEdit"), QStringLiteral("КП-9"));
        if (c.clickDisabled)
            click(h.find<QCheckBox>("DisableCheck"));
        retypeText(edit("BlockEdit"), c.block);
        const int before = int(h.errors().size());
        // Apply succeeds exactly when no error is expected, and it reports at most one message.
        EXPECT_EQ(h.Apply(), c.error.isEmpty());
        EXPECT_EQ(h.errors().mid(before), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        EXPECT_EQ(device->Block(), c.stored);
        // Nothing is stored when the block fails.
        EXPECT_EQ(device->Name(), c.error.isEmpty() ? QStringLiteral("КП-9") : QStringLiteral("D1"));
        // On success the stored flag is the loaded one toggled by the click; on failure it stays
        // as loaded.
        EXPECT_EQ(device->Disabled(),
                  c.error.isEmpty() ? c.storedDisabled != c.clickDisabled : c.storedDisabled);
        h.Cancel();
    }
}

TEST_F(KompasDeviceFrameTest, FieldsAreStoredInTheirUnitsAndRefusedBeyondTheirWidth)
{
    struct Case
    {
        const char* edit;
        QString typed;
        QString error; // empty: stored
    };
    // %1 is the field name, %2 the typed text and %3 the upper bound in shown units.
    const QString range =
        QStringLiteral("Недопустимое значение поля \"%1\": \"%2\"\r\nВозможные значения: 0..%3");
    // Times typed in seconds are stored in milliseconds, so their bounds are the stored width
    // divided by 1000: 65535 gives 65 and 4294967295 gives 4294967.
    const Case cases[] = {
        {"WriteTimeoutEdit", QStringLiteral("65"), {}},
        {"WriteTimeoutEdit", QStringLiteral("66"),
         range.arg(QStringLiteral("Таймаут выполнения (с)"), "66", "65")},
        {"AddressEdit", QStringLiteral("256"), range.arg(QStringLiteral("Адрес"), "256", "255")},
        {"SuspendCountEdit", QStringLiteral("300"),
         range.arg(QStringLiteral("Число неответов"), "300", "255")},
        {"DeadbandEdit", QStringLiteral("65536"),
         range.arg(QStringLiteral("Мертвая зона"), "65536", "65535")},
        {"GroupTIIEdit", QStringLiteral("-1"),
         range.arg(QStringLiteral("Количество групп ТИИ"), "-1", "255")},
        // kompas.dat keeps at most 32 TS and TU groups.
        {"GroupTSEdit", QStringLiteral("32"), {}},
        {"GroupTSEdit", QStringLiteral("300"), range.arg(QStringLiteral("Количество групп ТС"), "300", "32")},
        {"NumGroupsTuEdit", QStringLiteral("33"),
         range.arg(QStringLiteral("Количество групп ТУ"), "33", "32")},
        {"OnlineTimeEdit", QStringLiteral("4294968"),
         range.arg(QStringLiteral("Время контроля наличия данных (с)"), "4294968", "4294967")},
        {"TimeoutTSEdit", QStringLiteral(""), QStringLiteral("'' is not a valid integer value")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed.toStdString());
        // Rebound per case, so only the one typed field differs from the loaded device.
        bind();
        h.Cancel();
        retypeText(edit(c.edit), c.typed);
        const int before = int(h.errors().size());
        EXPECT_EQ(h.Apply(), c.error.isEmpty());
        EXPECT_EQ(h.errors().mid(before), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        h.Cancel();
    }
    // Only the first case's 65 was stored; the refused 66 left it alone.
    EXPECT_EQ(device->WriteTimeout(), 65000);

    bind();
    retypeText(edit("TimeoutTITEdit"), QStringLiteral("4294967"));
    retypeText(edit("SuspendTimeEdit"), QStringLiteral("12"));
    EXPECT_TRUE(h.Apply());
    // 4294967 seconds is 4294967000, the largest whole-second count a 32-bit millisecond field
    // holds.
    EXPECT_EQ(device->TimeoutTIT(), 4294967000u);
    EXPECT_EQ(device->SuspendPeriod(), 12000u);
}

// The count is worked out from the groups as they are stored; a count read back that the groups would not
// give (no block, or more than they need) is shown and kept until the groups or the switch change.
TEST_F(KompasDeviceFrameTest, TheBlockCountFollowsTheGroupsAndIsKeptWithoutThem)
{
    struct Case
    {
        const char* edit;
        QString typed;
        qint32 count;
    };
    // A count of -1 expects the held count to be kept. With 16 TS, 8 TIT and 4 TII groups per
    // block, as the block hint lists, 17 TS groups need 2 blocks and 9 TII groups need 3. A
    // changed block or deadband does not recompute the count.
    const Case cases[] = {
        {"DeadbandEdit", QStringLiteral("7"), -1},
        {"BlockEdit", QStringLiteral("3"), -1},
        {"GroupTSEdit", QStringLiteral("17"), 2},
        {"GroupTIIEdit", QStringLiteral("9"), 3},
        // Typed over with the number it held: nothing the count follows has changed.
        {"GroupTITEdit", QStringLiteral("4"), -1},
    };
    // Both held counts differ from the single block that the loaded 8 TS and 4 TIT groups need.
    for (const qint32 held : {0, 255}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(held) + " " + c.edit);
            device->SetNumGroupTS(8);
            device->SetNumGroupTIT(4);
            device->SetNumGroupTII(0);
            device->SetBlock(1);
            device->SetDisabled(false);
            device->SetBlockCount(held);
            bind();
            // The read-back count is shown as held, not recomputed on load.
            EXPECT_EQ(edit("BlockCountEdit")->text(), QString::number(held));
            retypeText(edit(c.edit), c.typed);
            EXPECT_TRUE(h.Apply());
            const qint32 expected = c.count < 0 ? held : c.count;
            EXPECT_EQ(device->BlockCount(), expected);
            EXPECT_EQ(edit("BlockCountEdit")->text(), QString::number(expected));
            // The count cannot be typed; it is only derived or kept.
            EXPECT_TRUE(edit("BlockCountEdit")->isReadOnly());
        }
        // A device switched off needs no block.
        device->SetDisabled(false);
        device->SetBlockCount(held);
        bind();
        // Disabling the device on the page and applying drops the count to 0.
        click(h.find<QCheckBox>("DisableCheck"));
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(device->BlockCount(), 0);
    }
}

// A count read back below what the groups need stays through an unrelated edit; the controller's file is
// then refused where the groups reach another device's block, and written as held where they reach free ones.
TEST_F(KompasDeviceFrameTest, GroupsReachingAnotherDevicesBlockAreRefusedAndTheCountKept)
{
    // 17 TS groups reach blocks 1 and 2, yet the held count of 1 claims only block 1.
    device->SetNumGroupTS(17);
    device->SetBlock(1);
    device->SetBlockCount(1);
    TKompasDevice* second = controller.Kompas().Devices().Add();
    second->SetName(QStringLiteral("D2"));
    second->SetBlock(2);
    bind();
    retypeText(edit("DeadbandEdit"), QStringLiteral("7"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(device->Deadband(), 7);
    EXPECT_EQ(device->BlockCount(), 1);
    // The page applies, but writing kompas.dat is refused because the groups reach block 2, which
    // D2 uses.
    EXPECT_EQ(paramFileError(controller, kKompasDat),
              QStringLiteral("Параметры контроллера: Устройство D2: блок 2 уже используется"));

    second->SetBlock(3);
    // With D2 moved to block 3 the file is written, and the count still stays 1.
    EXPECT_EQ(paramFileError(controller, kKompasDat), QString());
    EXPECT_EQ(device->BlockCount(), 1);
}

TEST_F(KompasDeviceFrameTest, ThePauseAloneIsAnEditAndPuNuSetsOnlyItsFlag)
{
    // NoTsArray must come through the PU-NU edit unchanged.
    device->SetFlags(TKompasFlags(1u << KompasFlagNoTsArray));
    device->SetEnableMtsAfterTu(true);
    bind();
    auto* button = h.find<QPushButton>("ButtonTuPuNu");
    // The PU-NU rows button stays disabled until the PU-NU box is checked.
    EXPECT_FALSE(button->isEnabled());
    retypeText(h.find<VclSpinEdit>("SpinEditTuArrayPause"), QStringLiteral("30"));
    // Typing the pause alone already marks the page modified.
    EXPECT_TRUE(h.modified());
    click(h.find<QCheckBox>("CheckBoxPUNU"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(h.Apply());
    // 30 is stored as 30000, and the flags gain KpPuNu and nothing else.
    EXPECT_EQ(device->MtsAfterTuPause(), 30000u);
    EXPECT_EQ(device->Flags(), TKompasFlags((1u << KompasFlagNoTsArray) | (1u << KompasFlagKpPuNu)));
}

TEST_F(KompasDeviceFrameTest, TheModeDecidesWhichSettingsCanBeEdited)
{
    struct Case
    {
        TKompasMode mode;
        bool periods;
        bool block;
    };
    // Poll mode enables the period and block fields, listen mode only the block fields, and
    // simulate mode neither; the deadband is enabled in every mode.
    for (const Case& c : {Case{KompasModePoll, true, true}, Case{KompasModeListen, false, true},
                          Case{KompasModeSimulate, false, false}}) {
        SCOPED_TRACE(int(c.mode));
        controller.Kompas().SetMode(c.mode);
        bind();
        h.Cancel();
        EXPECT_EQ(edit("TimeoutTSEdit")->isEnabled(), c.periods);
        EXPECT_EQ(edit("SuspendCountEdit")->isEnabled(), c.periods);
        EXPECT_EQ(edit("BlockEdit")->isEnabled(), c.block);
        EXPECT_EQ(edit("NumGroupsTuEdit")->isEnabled(), c.block);
        EXPECT_TRUE(edit("DeadbandEdit")->isEnabled());
    }
}

TEST_F(KompasDeviceFrameTest, TheNameTakesEightCharactersTypedButKeepsALongerOneLoaded)
{
    device->SetName(QStringLiteral("ДлинноеИмя"));
    bind();
    // A loaded name longer than eight characters is shown whole.
    EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("ДлинноеИмя"));
    // Shortening a long name is allowed.
    QTest::keyClick(edit("NameEdit"), Qt::Key_End);
    QTest::keyClick(edit("NameEdit"), Qt::Key_Backspace);
    EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("ДлинноеИм"));
    retypeText(edit("NameEdit"), QStringLiteral("КП-123456789"));
    // Typed text is cut at eight characters.
    EXPECT_EQ(edit("NameEdit")->text(), QStringLiteral("КП-12345"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(device->Name(), QStringLiteral("КП-12345"));
    // The hint names what one block holds, on lines of its own.
    EXPECT_TRUE(edit("BlockEdit")->toolTip().contains(QStringLiteral("\n    16 ТС\n    8 ТИТ\n    4 ТИИ")));
}

// A KOMPAS driver read back from a kompas.dat of random values (any mode, every options bit, periods in
// milliseconds the page shows in seconds, counts below what the groups need): its pages applied without an
// edit, or with every control changed and changed back, leave the file and the document's text as they were.
TEST(KompasReadBackTest, HeldValuesSurviveApplyAndEditsChangedBack)
{
    // Twelve fixed seeds, so every run sees the same random files.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // below(n) yields 0..n-1.
        const auto below = [&](quint32 bound) { return quint32(random() % bound); };
        TTervixCollection source;
        TTervix& written = *source.Add();
        TKompasProps& kompas = written.Kompas();
        kompas.SetMode(TKompasMode(below(3)));
        // About one sweep in four loads a zero period, which the page shows with its box
        // unchecked.
        kompas.SetQueryStatePeriod(below(4) == 0 ? 0 : quint32(random()));
        kompas.SetOptions(quint32(random()));
        // Blocks 1 and 5 leave each device four blocks of its own.
        for (const int block : {1, 5}) {
            TKompasDevice& d = *kompas.Devices().Add();
            d.SetName(QStringLiteral("КП%1").arg(block));
            d.SetAddress(quint8(random()));
            d.SetBlock(block);
            // TS and TU groups go up to 32, the page's limit for both.
            d.SetNumGroupTS(quint16(below(33)));
            d.SetNumGroupTIT(quint16(below(17)));
            d.SetNumGroupTII(quint16(below(9)));
            d.SetNumGroupsTu(quint16(below(33)));
            // Blocks 1 to 4 and 5 to 8 hold whatever the groups reach.
            d.SetBlockCount(qint32(below(5)));
            d.SetTimeoutTS(quint32(random()));
            d.SetTimeoutTIT(quint32(random()));
            d.SetTimeoutTII(quint32(random()));
            d.SetSuspendCount(quint8(random()));
            d.SetSuspendPeriod(quint32(random()));
            d.SetDiagPeriod(quint32(random()));
            d.SetDeadband(quint16(random()));
            d.SetOnlineTime(quint32(random()));
            d.SetWriteTimeout(quint16(random()));
            d.SetFlags(TKompasFlags(below(8)));
            d.SetEnableMtsAfterTu(below(2) != 0);
            // The pause lies in 1..0xFFFFFFFE and is never zero.
            d.SetMtsAfterTuPause(1 + below(0xFFFFFFFE));
            const int tsObjects = d.NumGroupTS() * 8;
            // One inverted TS object, set only when the device has any.
            if (tsObjects > 0)
                d.TSInversions().SetValues({qint32(below(tsObjects))});
            std::vector<qint32> controls;
            // Each link lies in 0..tsObjects, the range the link grid accepts.
            for (int j = 0; j < d.NumGroupsTu() * 8; ++j)
                controls.push_back(qint32(below(tsObjects + 1)));
            d.Controls().SetValues(controls);
            // A PU-NU row exists only when its flag is set.
            if (d.HasFlag(KompasFlagKpPuNu))
                d.KPNUInfo().Add()->SetHost1(qint16(random()));
        }
        const TParamFiles files = writeParamFiles(written);

        using ObjectOf = std::function<TPersistent*(TTervix&)>;
        // Three pages: the driver root on the controller, and the device page for each of the two
        // devices.
        const std::pair<int, ObjectOf> objects[] = {
            {TrxKind::KompasRoot, [](TTervix& t) -> TPersistent* { return &t; }},
            {TrxKind::KompasDevice, [](TTervix& t) -> TPersistent* { return t.Kompas().Devices().Items(0); }},
            {TrxKind::KompasDevice, [](TTervix& t) -> TPersistent* { return t.Kompas().Devices().Items(1); }},
        };
        for (const auto& object : objects) {
            SCOPED_TRACE(object.first);
            expectKeptThroughPage(files, object.first, object.second,
                                  [](TPropertyFrame& page, PageHarness& h) {
                                      // Changing every field and changing it back must report no
                                      // failures, yet leave the page counted as edited.
                                      EXPECT_EQ(changeEveryFieldAndBack(&page), QStringList{});
                                      EXPECT_TRUE(h.modified());
                                  });
        }
    }
}

} // namespace
