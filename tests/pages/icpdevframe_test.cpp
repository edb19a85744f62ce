// The ICPCON I-7017 page: the channel values as cells under either decimal separator, and the page driven
// through the harness as a user would.

#include "pages/icpdevframe.h"

#include "app/trxkinds.h"
#include "model/icp.h"
#include "model/streaming.h"
#include "model/tervix.h"
#include "pages/vclspinedit.h"
#include "gridtyping.h"
#include "support/defaultlocale.h"
#include "support/extremefiles.h"
#include "support/pageharness.h"
#include "support/readbacksweep.h"

#include <QCheckBox>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// Sets the user's locale for one test and puts the previous one back.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST(IcpCellTest, ChannelValuesShowAndReadWithEitherDecimalSeparator)
{
    struct Locale
    {
        QLocale locale;
        QChar point;
    };
    const Locale locales[] = {{QLocale::c(), u'.'}, {QLocale(QLocale::Russian, QLocale::Russia), u','}};
    for (const Locale& l : locales) {
        SCOPED_TRACE(QString(l.point).toStdString());
        LocaleScope scope(l.locale);
        struct Shown
        {
            double value;
            const char* cell; // with "." standing for the locale's separator
        };
        // Every digit a value needs to be stored back as it is: those of a single where the value is one
        // (as a controller's file gives it), else those of the number itself.
        const Shown shown[] = {
            {0, "нет"},
            {-0.0, "нет"},
            {0.000009, "9E-6"},
            {-0.000009, "-9E-6"},
            {0.00001, "0.00001"},
            {0.0001, "0.0001"},
            {2.5, "2.500"},
            {-1, "-1.000"},
            {1234.5, "1234.500"},
            {0.12345, "0.12345"},
            {1234567.0, "1234567.000"},
            {1.0 / 512, "0.001953125"},
            {123.4567, "123.4567"},
            {double(123.4567f), "123.4567"},
            {double(0.3f), "0.300"},
            {0.1 + 0.2, "0.30000000000000004"},
            {1e-7, "1E-7"},
            {double(std::numeric_limits<float>::max()), "3.4028235E38"},
            {double(std::numeric_limits<float>::denorm_min()), "1E-45"},
            {1e15, "1E15"},
        };
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.value);
            EXPECT_EQ(TIcpDevFrame::FloatToCell(s.value), QString::fromUtf8(s.cell).replace(u'.', l.point));
        }
        struct Read
        {
            const char* cell;
            std::optional<double> value;
        };
        const Read read[] = {
            {"1,25", 1.25}, {"1.25", 1.25}, {" -2.5 ", -2.5}, {"нет", {}},     {"НЕТ", {}},
            {"", {}},       {" \t", {}},    {"abc", {}},      {"1 234,5", {}}, {"1,234.5", {}},
            {"inf", {}},    {"nan", {}},    {"7", 7.0},       {"1E-7", 1e-7},  {"9e-6", 9e-6},
        };
        for (const Read& r : read) {
            SCOPED_TRACE(r.cell);
            EXPECT_EQ(TIcpDevFrame::CellToFloat(QString::fromUtf8(r.cell)), r.value);
        }
    }
}

class IcpDevFrameTest : public ::testing::Test
{
protected:
    TIcpDevices devices;
    PageHarness h;
};

TEST_F(IcpDevFrameTest, ChannelTableShowsEveryDigitAndStoresWhatIsTyped)
{
    LocaleScope scope(QLocale(QLocale::Russian, QLocale::Russia));
    TIcpDevice* d = devices.Add();
    d->SetTitIecAddr(1001);
    d->SetTitScale(1, 0.12345);
    d->SetTitAp(8, 2.5);
    auto* page = h.Bind<TIcpDevFrame>(TrxKind::IcpDevice, d);
    ASSERT_TRUE(page);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(page->TitGrid->item(0, 1)->text(), QStringLiteral("0,12345"));
    EXPECT_EQ(page->TitGrid->item(7, 2)->text(), QStringLiteral("2,500"));
    EXPECT_EQ(page->TitGrid->item(1, 1)->text(), QStringLiteral("нет"));
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(page->TitGrid->item(row, 0)->text(), QString::number(1001 + row));
    EXPECT_TRUE(page->TitGrid->isEnabled());

    page->Pages->setCurrentWidget(page->TabSheet1);
    struct Case
    {
        int row, col;
        const char* typed;
        double stored;
    };
    const Case cases[] = {
        {1, 1, "1,25", 1.25}, {2, 1, "1.25", 1.25},     {3, 1, "НЕТ", 0},
        {4, 1, "", 0},        {5, 1, "abc", 0},         {6, 2, "-3", -3},
        {7, 2, "нет", 0},     {0, 2, "0,0001", 0.0001}, {1, 2, "1E-7", 1e-7},
    };
    for (const Case& c : cases)
        typeCell(page->TitGrid, c.row, c.col, QString::fromUtf8(c.typed));
    EXPECT_TRUE(h.modified());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->GetTitScale(1), 0.12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int channel = c.row + 1;
        EXPECT_EQ(c.col == 1 ? d->GetTitScale(channel) : d->GetTitAp(channel), c.stored);
    }
    // What was typed shows as typed the next time, and the next apply keeps it.
    h.Cancel();
    EXPECT_EQ(page->TitGrid->item(0, 2)->text(), QStringLiteral("0,0001"));
    EXPECT_EQ(page->TitGrid->item(1, 2)->text(), QStringLiteral("1E-7"));
    h.frame()->SetPageModified(true);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->GetTitAp(1), 0.0001);
    EXPECT_EQ(d->GetTitAp(2), 1e-7);

    // The first address 0 switches the table off and leaves the addresses it showed.
    retypeText(page->SpinEditTitAddr, QStringLiteral("0"));
    EXPECT_FALSE(page->TitGrid->isEnabled());
    EXPECT_EQ(page->TitGrid->item(7, 0)->text(), QStringLiteral("1008"));
    retypeText(page->SpinEditTitAddr, QStringLiteral("16777207"));
    EXPECT_EQ(page->TitGrid->item(7, 0)->text(), QStringLiteral("16777214"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(d->TitIecAddr(), 16777207u);
}

TEST_F(IcpDevFrameTest, EditsThatChangeNothingLeaveThePageUnmodified)
{
    TIcpDevice* d = devices.Add();
    d->SetTitIecAddr(1);
    d->SetTitScale(2, 1.5);
    auto* page = h.Bind<TIcpDevFrame>(TrxKind::IcpDevice, d);
    ASSERT_TRUE(page);
    page->Pages->setCurrentWidget(page->TabSheet1);
    QLineEdit* editor = openCell(page->TitGrid, 1, 1);
    ASSERT_TRUE(editor);
    // Blanks at the end are no change.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("  "));
    EXPECT_FALSE(h.modified());
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_FALSE(h.modified());
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_TRUE(h.modified());
    h.Cancel();
    // Letter case counts as a change.
    typeCell(page->TitGrid, 0, 1, QStringLiteral("НЕТ"));
    EXPECT_TRUE(h.modified());
    // Enter in the table applies.
    typeCell(page->TitGrid, 0, 2, QStringLiteral("0.5"), true);
    EXPECT_FALSE(h.modified());
    EXPECT_DOUBLE_EQ(d->GetTitAp(1), 0.5);
}

TEST_F(IcpDevFrameTest, TimeoutsAndTheLinkChannel)
{
    TIcpDevice* first = devices.Add();
    first->SetLinkStateIecAddrIsSet(true);
    first->SetLinkStateIecAddr(500);
    first->SetLinkTimeout(5000);
    TIcpDevice* second = devices.Add();
    second->SetLinkStateIecAddrIsSet(false);
    second->SetLinkStateIecAddr(0);
    second->SetTitIecAddr(0);

    auto* page = h.Bind<TIcpDevFrame>(TrxKind::IcpDevice, first);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->SpinEditLinkTimeout->Text(), QStringLiteral("5"));
    EXPECT_TRUE(page->SpinEditLinkTsAddr->isEnabled());

    // The second device has no link channel: the spin shows its own address, never the first one's, and
    // an apply keeps it.
    ASSERT_EQ(h.Bind<TIcpDevFrame>(TrxKind::IcpDevice, second), page);
    EXPECT_FALSE(page->CheckBoxLinkChannel->isChecked());
    EXPECT_FALSE(page->SpinEditLinkTsAddr->isEnabled());
    EXPECT_EQ(page->SpinEditLinkTsAddr->Text(), QStringLiteral("0"));
    EXPECT_FALSE(page->TitGrid->isEnabled());
    retypeText(page->SpinEditLinkTimeout, QStringLiteral("7"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(second->LinkStateIecAddr(), 0u);
    EXPECT_FALSE(second->LinkStateIecAddrIsSet());
    EXPECT_EQ(second->LinkTimeout(), 7000u);

    struct Case
    {
        const char* timeout;
        const char* linkTimeout;
        QString message;
    };
    const Case cases[] = {
        {"65536", "1",
         QStringLiteral(
             "Недопустимое значение поля \"Таймаут приёма\": \"65536\"\r\nВозможные значения: 1..65535")},
        {"65535", "4294968",
         QStringLiteral(
             "Недопустимое значение поля \"Таймаут связи\": \"4294968\"\r\nВозможные значения: 1..4294967")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeout);
        retypeText(page->SpinEditTimeout, QString::fromUtf8(c.timeout));
        retypeText(page->SpinEditLinkTimeout, QString::fromUtf8(c.linkTimeout));
        // Enter in a spin applies (and here fails).
        QTest::keyClick(page->SpinEditLinkTimeout, Qt::Key_Return);
        EXPECT_TRUE(h.modified());
        EXPECT_EQ(h.errors().last(), c.message);
    }
    // A refused apply stores nothing, the time-out before the refused one included.
    EXPECT_EQ(second->RecvTimeout(), 1000u);
    retypeText(page->SpinEditLinkTimeout, QStringLiteral("4294967"));
    page->CheckBoxLinkChannel->click();
    EXPECT_TRUE(page->SpinEditLinkTsAddr->isEnabled());
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(second->RecvTimeout(), 65535u);
    EXPECT_EQ(second->LinkTimeout(), 4294967000u);
    EXPECT_TRUE(second->LinkStateIecAddrIsSet());
}

// Shows the module read back from files with the page, applied without an edit, or with every control
// changed and changed back: icp.dat and the document's text come out as they were.
void expectKeptThroughThePage(const TParamFiles& files)
{
    const auto device = [](TTervix& t) -> TPersistent* { return t.IcpDevices().Items(0); };
    expectKeptThroughPage(files, TrxKind::IcpDevice, device, [](TPropertyFrame& frame, PageHarness&) {
        auto* page = dynamic_cast<TIcpDevFrame*>(&frame);
        ASSERT_TRUE(page);
        for (VclSpinEdit* spin :
             {page->SpinEditTimeout, page->SpinEditLinkTimeout, page->SpinEditLinkTsAddr}) {
            const QString shown = spin->Text();
            retypeText(spin, QStringLiteral("7"));
            retypeText(spin, shown);
        }
        page->CheckBoxLinkChannel->click();
        page->CheckBoxLinkChannel->click();
        page->Pages->setCurrentWidget(page->TabSheet1);
        const QString first = page->SpinEditTitAddr->Text();
        retypeText(page->SpinEditTitAddr, QStringLiteral("5"));
        retypeText(page->SpinEditTitAddr, first);
        for (int row = 0; row < TIcpDevice::kChannelCount; ++row) {
            for (int col = 1; col <= 2; ++col) {
                const QString shown = page->TitGrid->item(row, col)->text();
                typeCell(page->TitGrid, row, col, QStringLiteral("2"));
                typeCell(page->TitGrid, row, col, shown);
            }
        }
    });
}

// Numbers a cell of three decimals would lose, and a single that is no double typed as it shows (0.3).
TEST(IcpReadBackTest, HeldNumbersSurviveApplyAndEditsChangedBack)
{
    const DefaultLocale scope(QLocale(QLocale::Russian, QLocale::Russia));
    const float scales[TIcpDevice::kChannelCount] = {
        0.0001f, 1.0f / 512, 123.4567f, 0.3f, -2.5f, std::numeric_limits<float>::max(), 1e-7f, 0};
    const float apertures[TIcpDevice::kChannelCount] = {
        1e-7f, 0.000009f, std::numeric_limits<float>::denorm_min(), 7, 0.1f, -0.0f, 16777217.0f, 0.12345f};
    TTervixCollection source;
    TIcpDevice& written = *source.Add()->IcpDevices().Add();
    written.SetLinkStateIecAddrIsSet(false);
    for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel) {
        written.SetTitScale(channel, scales[channel - 1]);
        written.SetTitAp(channel, apertures[channel - 1]);
    }
    expectKeptThroughThePage(writeParamFiles(*source.Items(0)));
}

// Every field of the record from random bits (the reals any finite single).
TEST(IcpReadBackTest, RandomRecordsSurviveApplyAndEditsChangedBack)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        TTervixCollection source;
        TIcpDevice& written = *source.Add()->IcpDevices().Add();
        written.SetHeader(quint32(random()));
        written.SetRecvTimeout(quint16(random()));
        written.SetLinkTimeout(quint32(random()));
        written.SetLinkStateIecAddrIsSet(random() % 2 != 0);
        written.SetLinkStateIecAddr(quint32(random()));
        written.SetTitIecAddr(quint32(random()));
        for (int channel = 1; channel <= TIcpDevice::kChannelCount; ++channel) {
            written.SetTitScale(channel, finiteSingle(random));
            written.SetTitAp(channel, finiteSingle(random));
        }
        expectKeptThroughThePage(writeParamFiles(*source.Items(0)));
    }
}

} // namespace
