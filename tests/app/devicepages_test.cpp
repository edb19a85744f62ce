// The Modbus TCP, TM800A, TM512, ICP and AIST pages as the main window shows them: opened from the tree,
// edited by typing, applied with the page's button and cancelled.

#include "trxframefixture.h"

#include "model/aist.h"
#include "model/icp.h"
#include "model/modbustcp.h"
#include "model/tm512.h"
#include "model/tm800a.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace {

class DevicePagesTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        start(docPath);
    }

    // Returns null when there is no page or the page has no child of that name and type, after
    // recording a non-fatal failure that names the control.
    template <class W> W* control(const char* name)
    {
        W* w = frame->Page() ? frame->Page()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Lets queued events run before the click, so pending edits have reached the page, and after
    // it, so the apply or cancel is done before the caller checks any state.
    void clickPageButton(QPushButton* button)
    {
        idle();
        QTest::mouseClick(button, Qt::LeftButton);
        idle();
    }
};

// For each device kind, the test opens the page by clicking its tree node, types a new value and
// applies it, then types another value and cancels, expecting the model to keep the applied value.
TEST_F(DevicePagesTest, EachDevicePageOpensFromTheTreeAppliesAndCancels)
{
    struct Case
    {
        const char* what;
        std::function<TCustomFolder*()> folder;
        const char* pageClass;
        const char* spin; // the spin edit typed into, or "" for the AIST transmit memo
        const char* typed;
        std::function<QString()> stored;
    };
    TTervix* c = controller(0);
    const Case cases[] = {
        {"TM800A", [&] { return childOf(block(0, TrxKind::TM800ARoot), 0); }, "TTM800ADevFrame",
         "SpinEditTimeout", "700",
         [&] { return QString::number(c->Tm800aDevices().Items(0)->PacketRecvTimeout()); }},
        {"TM512", [&] { return childOf(block(0, TrxKind::TM512Root), 0); }, "TTM512DevFrame",
         "SpinEditLinkTimeout", "70",
         [&] { return QString::number(c->Tm512Devices().Items(0)->LinkTimeout()); }},
        {"ICP", [&] { return childOf(block(0, TrxKind::IcpRoot), 0); }, "TIcpDevFrame", "SpinEditTimeout",
         "1200", [&] { return QString::number(c->IcpDevices().Items(0)->RecvTimeout()); }},
        {"AIST", [&] { return block(0, TrxKind::Aist); }, "TAistPropertyFrame", "", "T: 3 = 300",
         [&] {
             // An empty address map yields an empty string, so the AIST case still has a before
             // value to compare the applied one with.
             return c->Aist().AddressMap().Count() ? c->Aist().AddressMap().Items(0)->Source() : QString();
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TCustomFolder* folder = k.folder();
        ASSERT_TRUE(folder);
        clickNode(folder);
        idle();
        ASSERT_EQ(frame->Folder(), folder);
        ASSERT_TRUE(frame->Page());
        EXPECT_FALSE(frame->Page()->isHidden());
        EXPECT_EQ(frame->Page()->metaObject()->className(), QByteArray(k.pageClass));
        const QString before = k.stored();

        auto edit = [&](const QString& text) {
            // An empty spin name selects the AIST memo. Its whole text is selected first, so
            // typing replaces the text instead of adding to it.
            if (*k.spin) {
                retypeText(control<VclSpinEdit>(k.spin), text);
            } else {
                auto* memo = control<QPlainTextEdit>("Memo");
                memo->setFocus();
                memo->selectAll();
                typeText(memo, text);
            }
            idle();
        };
        edit(QString::fromUtf8(k.typed));
        EXPECT_TRUE(frame->PageModified());
        // Clearing the document's modified flag before applying makes the Modified check below
        // prove that the apply set it, not the earlier edit.
        frame->SetModified(false);
        clickPageButton(frame->Page()->ApplyButton());
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
        const QString applied = k.stored();
        EXPECT_NE(applied, before);
        // Only the last two typed characters are compared: "00" for "700", "1200" and "T: 3 =
        // 300", "70" for "70". The check holds as long as the stored text ends as the typed text
        // does.
        EXPECT_TRUE(applied.endsWith(QString::fromUtf8(k.typed).right(2)));

        // Typing "4" and then cancelling must clear the page's modified state and leave the stored
        // value as it was applied.
        edit(QStringLiteral("4"));
        clickPageButton(frame->Page()->CancelButton());
        EXPECT_FALSE(frame->PageModified());
        EXPECT_EQ(k.stored(), applied);
    }
    EXPECT_EQ(boxes.requests().size(), 0u);
}

TEST_F(DevicePagesTest, ANewModbusTcpDeviceShowsItsPageAndABadPortIsReported)
{
    boxes.allowUnanswered();
    // The create entry for a device is looked up after selecting the Modbus TCP root the device
    // goes under, and triggering it shows the new device's page.
    select(block(0, TrxKind::ModbusTCPRoot));
    QAction* create = createEntry(TrxKind::ModbusTCPDevice);
    ASSERT_TRUE(create);
    create->trigger();
    idle();
    ASSERT_TRUE(frame->Page());
    EXPECT_EQ(frame->Page()->metaObject()->className(), QByteArray("TModbusTCPFrame"));
    // The new device is expected as the first Modbus TCP item of the first controller. Its IP is
    // kept to show that the failed apply stores nothing.
    TModbusTCPDevice* device = controller(0)->ModbusTCPDevices().Items(0);
    ASSERT_TRUE(device);
    const QString ip = device->IP();

    retypeText(control<QLineEdit>("edIP_Address"), QStringLiteral("10.0.0.77"));
    // A port that is not an integer makes the apply fail with the box text checked below, and the
    // page stays modified.
    retypeText(control<QLineEdit>("edIP_Port"), QStringLiteral("x"));
    idle();
    clickPageButton(frame->Page()->ApplyButton());
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("'x' is not a valid integer value"));
    // The address before the port is not stored either; the page keeps it.
    EXPECT_EQ(device->IP(), ip);
    EXPECT_EQ(control<QLineEdit>("edIP_Address")->text(), QStringLiteral("10.0.0.77"));
    EXPECT_TRUE(frame->PageModified());

    // Its tabs change without applying.
    auto* tabs = control<QTabWidget>("pg1");
    // Switching tabs with the invalid port still pending raises no second box; the count stays at
    // one.
    tabs->setCurrentIndex(1);
    idle();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(boxes.texts().size(), 1);
    retypeText(control<QLineEdit>("edIP_Port"), QStringLiteral("1502"));
    idle();
    clickPageButton(frame->Page()->ApplyButton());
    EXPECT_FALSE(frame->PageModified());
    // The second apply stores both the address typed before the failure and the corrected port.
    EXPECT_EQ(device->IP(), QStringLiteral("10.0.0.77"));
    EXPECT_EQ(device->Port(), 1502);
}

} // namespace
