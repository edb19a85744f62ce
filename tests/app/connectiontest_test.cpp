/*
 * Runs the main window's controller test command against fake controllers on loopback addresses,
 * then checks the message box it shows and the requests each fake receives. The first test keeps
 * one window and one fake and changes the fake's reply through its faults on each pass, expecting
 * exactly one new box per trigger. The second shows that the root selects no controller, so it
 * gets no box and no request, while a block under the second controller reaches only that
 * controller.
 */
#include "netframefixture.h"

#include "support/hexbytes.h"

namespace {

class ConnectionTestTest : public NetFrameFixture
{
};

TEST_F(ConnectionTestTest, TheBoxSaysWhetherTheControllerAnsweredTheTest)
{
    const QString wrong = QStringLiteral("Получен неверный отклик.");
    struct Case
    {
        const char* name;
        TFakeFaults faults;
        QString text;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {"124 bytes with F9", {}, QStringLiteral("Связь с контроллером установлена."), QMessageBox::Warning},
        {"any other header bytes",
         {.Header = hexBytes("FF FF FF F9")},
         QStringLiteral("Связь с контроллером установлена."),
         QMessageBox::Warning},
        {"123 bytes", {.ReplySize = 123}, wrong, QMessageBox::Critical},
        {"125 bytes", {.ReplySize = 125}, wrong, QMessageBox::Critical},
        {"F7 for F9", {.Header = hexBytes("00 00 00 F7")}, wrong, QMessageBox::Critical},
        {"right reply from another address",
         {.ReplyFrom = QStringLiteral("127.0.0.3")},
         wrong,
         QMessageBox::Critical},
        {"silent", {.Silent = true}, QStringLiteral("Нет отклика от контроллера."), QMessageBox::Critical},
    };
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    startOn({QStringLiteral("127.0.0.2")});
    select(controllerFolder(0));
    frame->acViewOnline()->trigger(); // the watch's polls are not what is counted here
    boxes.allowUnanswered();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->SetFaults(c.faults);
        // Each pass clears what the fake received, so the size check below counts only the request
        // from this trigger.
        a->ClearReceived();
        // Counting from the box total before the trigger lets each case expect exactly one new
        // box, whatever the earlier passes left.
        const size_t before = boxes.requests().size();
        frame->acControllerTest()->trigger();
        ASSERT_EQ(boxes.requests().size(), before + 1);
        const TMessageBoxRequest& box = boxes.requests().back();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, QStringLiteral("Проверка связи"));
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, QMessageBox::Ok);
        // Whatever the fake replies, or whether it replies at all, the window sends it exactly one
        // request with the same four bytes.
        ASSERT_EQ(a->Received().size(), 1u);
        EXPECT_EQ(a->Received()[0].Data, hexBytes("00 00 00 F8"));
    }
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ConnectionTestTest, ItTestsTheControllerOfTheSelectedBlockAndNothingOnTheRoot)
{
    TFakeController* a = fake(QStringLiteral("127.0.0.2"));
    TFakeController* b = fake(QStringLiteral("127.0.0.3"));
    startOn({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    frame->acViewOnline()->trigger();
    a->ClearReceived();
    b->ClearReceived();
    boxes.allowUnanswered();
    select(root());
    frame->acControllerTest()->trigger();
    EXPECT_TRUE(boxes.requests().empty());
    select(block(1, TrxKind::SubscrRoot));
    frame->acControllerTest()->trigger();
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(a->Received().empty());
    EXPECT_EQ(b->Received().size(), 1u);
}

} // namespace
