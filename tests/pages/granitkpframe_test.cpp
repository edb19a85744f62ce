// The Granit KP page driven through the page harness as a user would.

#include "app/trxkinds.h"
#include "granitpagetesting.h"
#include "model/granit.h"
#include "pages/granitkpframe.h"
#include "pages/pagecontrols.h"
#include "pages/vclspinedit.h"
#include "support/pagefields.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void click(QAbstractButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

class GranitKPFrameTest : public ::testing::Test
{
protected:
    TGranitKPFrame* bind() { return h.Bind<TGranitKPFrame>(TrxKind::GranitKP, client); }

    TGranitClients clients;
    TGranitClient* client = [this] {
        TGranitClient* c = clients.Add();
        c->SetSlave(true);
        c->SetDefaults();
        return c;
    }();
    PageHarness h;
};

// Any protocol but retranslation shows as the shield protocol; the device keeps it, and the retranslation
// bit beside it, until the user chooses one from the list.
TEST_F(GranitKPFrameTest, ProtocolsOtherThanRetranslationShowAsTheShieldProtocol)
{
    struct Case
    {
        quint8 proto;
        QString shown;
        quint8 chosen;
    };
    const Case cases[] = {{0, QStringLiteral("Гранит Щит"), 0},
                          {1, QStringLiteral("Ретрансляция МТК-30-1"), 1},
                          {5, QStringLiteral("Гранит Щит"), 0},
                          {255, QStringLiteral("Гранит Щит"), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proto);
        client->SetProto(c.proto);
        client->SetFlags(TGranitClient::kRetranslation);
        auto* page = bind();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->ComboBoxProto->currentText(), c.shown);
        click(page->CheckBoxBytesRevers);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Proto(), c.proto);
        EXPECT_EQ(client->Flags(), TGranitClient::kRetranslation | TGranitClient::kBytesRevers);

        // Chosen from the list, even as shown: stored by its name.
        page->ComboBoxProto->setFocus();
        QTest::keyClick(page->ComboBoxProto, c.chosen == 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(page->ComboBoxProto, c.chosen == 0 ? Qt::Key_Up : Qt::Key_Down);
        EXPECT_EQ(page->ComboBoxProto->currentText(), c.shown);
        EXPECT_TRUE(h.Apply());
        EXPECT_EQ(client->Proto(), c.chosen);
        EXPECT_EQ(client->Flags(), TGranitClient::kBytesRevers);
    }
}

TEST_F(GranitKPFrameTest, FramingTextsAreCheckedFirstAndTheOutgoingMeanderIsNeverTouched)
{
    client->SetMeandrIn(QStringLiteral("55"));
    client->SetMeandrInEmpty(false);
    client->SetMeandrOut(QStringLiteral("7"));
    client->SetMeandrOutEmpty(false);
    client->SetAddress(4);
    auto* page = bind();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EditMeandrOut->isHidden());

    retypeText(page->SpinEditAddr, QStringLiteral("12"));
    retypeText(page->EditPreamble, QStringLiteral("xyz"));
    EXPECT_EQ(page->EditPreamble->text(), QStringLiteral("XYZ"));
    EXPECT_TRUE(HasRedText(page->EditPreamble));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(h.errors().last(),
              QStringLiteral("Указана неверная преамбула 'XYZ'. Введите число в формате Hex (пример: 0AAA)"));
    EXPECT_EQ(client->Address(), 4);

    retypeText(page->EditMeandrIn, QStringLiteral("q"));
    EXPECT_FALSE(h.Apply());
    EXPECT_EQ(
        h.errors().last(),
        QStringLiteral("Указан неверный входящий меандр 'Q'. Введите число в формате Hex (пример: 0AAA)"));

    retypeText(page->EditMeandrIn, QStringLiteral("abc"));
    retypeText(page->EditPreamble, QString());
    QTest::keyClick(page->EditPreamble, Qt::Key_Return);
    EXPECT_FALSE(h.modified());
    EXPECT_EQ(client->MeandrIn(), QStringLiteral("0ABC"));
    EXPECT_TRUE(client->MessPreambleEmpty());
    EXPECT_EQ(client->Address(), 12);
    EXPECT_EQ(client->MeandrOut(), QStringLiteral("7"));
    EXPECT_FALSE(client->MeandrOutEmpty());
}

TEST_F(GranitKPFrameTest, HiddenValuesPassThroughTheirControls)
{
    client->SetTSPollPeriod(1500);
    client->SetDisableTsPoll(false);
    client->SetTITPollPeriod(0);
    client->SetDisableTITPoll(false);
    client->SetResponseTimeout(50);
    client->SetLinkTimeout(2);
    client->SetTUIecAddr(700);
    client->SetOnlineIecAddr(0);
    client->SetTSIecAddr(0);
    auto* page = bind();
    ASSERT_TRUE(page);
    // A shown value, so that Apply stores.
    click(page->CheckBoxTsAddr);
    retypeText(page->SpinEditTsAddr, QStringLiteral("33"));
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->TSPollPeriod(), 1500u);
    EXPECT_FALSE(client->DisableTsPoll());
    // A period of 0, shown as the box off, stays 0 with its flag.
    EXPECT_EQ(client->TITPollPeriod(), 0u);
    EXPECT_FALSE(client->DisableTITPoll());
    // Below the spins' limits, kept as loaded.
    EXPECT_EQ(client->ResponseTimeout(), 50u);
    EXPECT_EQ(client->LinkTimeout(), 2u);
    EXPECT_EQ(client->TUIecAddr(), 700u);
    EXPECT_EQ(client->OnlineIecAddr(), 0u);
    EXPECT_EQ(client->TSIecAddr(), 33u);
}

TEST_F(GranitKPFrameTest, InversionBoxTogglesOnlyItsOwnBit)
{
    const quint32 untouched = TGranitClient::kQueryMeandr | TGranitClient::kDisableQuery |
                              TGranitClient::kListen | TGranitClient::kTuTwoStage |
                              TGranitClient::kAfbMapTSEnabled | TGranitClient::kAfbMapTIEnabled |
                              TGranitClient::kAllowOfflineTU | TGranitClient::kSporadicGranit;
    client->SetProto(4); // sets the retranslation bit, kept while no protocol is chosen
    client->SetFlags(client->Flags() | untouched | TGranitClient::kNoModemProto);
    client->SetRetryCount(9);
    auto* page = bind();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->CheckBoxTSInversion->isChecked());
    click(page->CheckBoxTSInversion);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Flags(), untouched | TGranitClient::kRetranslation | TGranitClient::kNoModemProto |
                                   TGranitClient::kTSInversion);
    click(page->CheckBoxTSInversion);
    click(page->CheckBoxNoModemProto);
    click(page->CheckBoxBytesRevers);
    EXPECT_TRUE(h.Apply());
    EXPECT_EQ(client->Flags(), untouched | TGranitClient::kRetranslation | TGranitClient::kBytesRevers);
    EXPECT_EQ(client->RetryCount(), 9);
}

// Every control of the KP page changed and changed back, each in an apply of its own, and an apply without
// an edit: neither the files nor the document change, for KPs read back with a protocol beyond the list
// beside the retranslation bit (its list left out: a choice there is stored as shown), every option bit,
// empty framing texts and start addresses of 0, and for a KP of the document with periods of 0 and empty
// AFB lists.
TEST(GranitKPFrameReadBackTest, EditsUndoneKeepWhatTheKPHolds)
{
    using granittesting::ReadBackController;
    const auto kps = [](TGranitClients& g) {
        TGranitClient& beyond = *g.Add();
        beyond.SetSlave(true);
        beyond.SetProto(7);
        beyond.SetFlags(0xFFFFFFFF);
        beyond.SetMeandrInEmpty(true);
        beyond.SetMessPreambleEmpty(true);
        beyond.SetTSIecAddr(0);
        beyond.SetTITIecAddr(4000000000u);
        TGranitClient& retranslation = *g.Add();
        retranslation.SetSlave(true);
        retranslation.SetProto(1);
        retranslation.SetFlags(TGranitClient::kTSInversion);
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        const auto controller = [index, &kps] {
            auto c = std::make_unique<ReadBackController>(kps);
            if (index == 2) {
                TGranitClient& kp = *c->t->GranitClients().Add();
                kp.SetSlave(true);
                kp.SetTSPollPeriod(0);
                kp.SetTITPollPeriod(0);
                c->text = ComponentToText(*c->t);
                c->files = c->granitFiles();
            }
            return c;
        };
        granittesting::expectEditsUndoneKeepTheDevice<TGranitKPFrame>(
            TrxKind::GranitKP, index, controller,
            [](const TGranitKPFrame& page, const TGranitClient& kp, const QWidget* control) {
                // A protocol shown as the shield protocol: a choice there is stored as shown.
                return control == page.ComboBoxProto &&
                       GranitKPProtoFromName(GranitKPProtoName(kp.Proto())) != kp.Proto();
            });
    }
}

} // namespace
