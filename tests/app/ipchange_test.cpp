#include "netframefixture.h"

#include "support/hexbytes.h"

namespace {

class IpChangeTest : public NetFrameFixture
{
protected:
    void SetUp() override
    {
        NetFrameFixture::SetUp();
        a = fake(QStringLiteral("127.0.0.2"));
        a->SetMac({0x02, 0x00, 0x00, 0x12, 0x34, 0x56});
        startOn({QStringLiteral("127.0.0.2")});
        frame->acViewOnline()->trigger(); // only the command's datagrams reach the fake
        select(controllerFolder(0));
        a->ClearReceived();
        boxes.allowUnanswered();
    }

    // What the fake received after the command, waiting a moment for a datagram still on its way.
    std::vector<QByteArray> received()
    {
        waitUntil([] { return false; }, 50);
        std::vector<QByteArray> data;
        for (const TFakeDatagram& d : a->Received())
            data.push_back(d.Data);
        return data;
    }

    TFakeController* a = nullptr;
};

TEST_F(IpChangeTest, TheIpSetGoesToTheOldAddressWithTheMacOfTheQueryReply)
{
    // The modem's page is shown: the command acts on its controller, whose page is not on show.
    select(block(0, TrxKind::Modem));
    a->ClearReceived();
    dialogs.answer(QStringLiteral("127.0.0.7"));
    frame->acControllerAssignIP()->trigger();
    ASSERT_EQ(dialogs.prompts(), QStringList{QStringLiteral("Смена адреса")});
    // query; then header, "IP-SETUP", 00 00, MAC bytes 4..5, the new address
    EXPECT_EQ(received(),
              (std::vector<QByteArray>{hexBytes("000100F6"),
                                       hexBytes("000000FC 49502D5345545550 0000 3456 7F000007")}));
    EXPECT_TRUE(boxes.requests().empty());
    // Without the controller page on show the document keeps the old address.
    EXPECT_EQ(controller(0)->SourceIP(), QStringLiteral("127.0.0.2"));
}

TEST_F(IpChangeTest, TheControllerPageTakesTheNewAddress)
{
    TestControllerPage* page = registerControllerPage();
    select(root());
    select(controllerFolder(0));
    ASSERT_EQ(frame->Page(), page);
    dialogs.answer(QStringLiteral("127.0.0.7"));
    frame->acControllerAssignIP()->trigger();
    EXPECT_EQ(controller(0)->SourceIP(), QStringLiteral("127.0.0.7"));
    EXPECT_EQ(page->newAddresses, QStringList{QStringLiteral("127.0.0.7")});
}

TEST_F(IpChangeTest, NoIpSetWithoutAProperMacReplyOrAValidAddress)
{
    struct Case
    {
        const char* name;
        TFakeFaults faults;
        std::optional<QString> answer; // the input query's; nothing queued when it is not asked
        bool asked;
        QString error; // empty: none
    };
    const QString wrong = QStringLiteral("Получен неверный отклик.");
    const Case cases[] = {
        {"29-byte reply", {.ReplySize = 29}, {}, false, wrong},
        {"reply headed 00 01 00 F7", {.Header = hexBytes("000100F7")}, {}, false, wrong},
        {"reply headed 00 00 00 F9", {.Header = hexBytes("000000F9")}, {}, false, wrong},
        {"reply from another address", {.ReplyFrom = QStringLiteral("127.0.0.3")}, {}, false, wrong},
        {"no reply", {.Silent = true}, {}, false, QStringLiteral("Нет отклика от контроллера.")},
        {"cancelled", {}, std::nullopt, true, QString()},
        {"not an address",
         {},
         QStringLiteral("127.0.0"),
         true,
         QStringLiteral("Неверный адрес IP '127.0.0'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->SetFaults(c.faults);
        a->ClearReceived();
        if (c.asked)
            dialogs.answer(c.answer);
        const size_t boxesBefore = boxes.requests().size();
        const qsizetype promptsBefore = dialogs.prompts().size();
        frame->acControllerAssignIP()->trigger();
        EXPECT_EQ(dialogs.prompts().size(), promptsBefore + (c.asked ? 1 : 0));
        EXPECT_EQ(received(), std::vector<QByteArray>{hexBytes("000100F6")});
        if (c.error.isEmpty()) {
            EXPECT_EQ(boxes.requests().size(), boxesBefore);
        } else {
            ASSERT_EQ(boxes.requests().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.requests().back().text, c.error);
            EXPECT_EQ(logLines().last().section(QStringLiteral("> "), 1), c.error);
        }
    }
}

TEST_F(IpChangeTest, AStaleDatagramIsNotTakenForTheReply)
{
    // A reply to an earlier query arrives after its command gave up.
    a->SetFaults({.Held = true});
    frame->acControllerAssignIP()->trigger();
    ASSERT_EQ(boxes.requests().back().text, QStringLiteral("Нет отклика от контроллера."));
    a->SendHeld();
    // Now the fake answers with a wrong header at once: the stale right reply must not stand in for it.
    a->SetFaults({.Header = hexBytes("000000F9")});
    a->ClearReceived();
    frame->acControllerAssignIP()->trigger();
    EXPECT_EQ(boxes.requests().back().text, QStringLiteral("Получен неверный отклик."));
    EXPECT_EQ(received(), std::vector<QByteArray>{hexBytes("000100F6")});
}

} // namespace
