// The IEC device, TK113 and Konus pages as the main window shows them: opened from the tree, edited,
// applied, and the IEC link's tree caption following what was applied.

#include "trxframefixture.h"

#include "model/binarystream.h"
#include "model/iecclients.h"
#include "model/tervix.h"
#include "pages/iecclientframe.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

namespace {

class ProtocolPagesTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        TTervixDoc doc;
        fillDocument(doc);
        // The link is the controller's only IEC link at this point, since the duplicate test
        // expects five after adding four. Its saved IP, port 2404 and address 3 are what the
        // caption test reads back. It is saved with no event queues, so the last test can check
        // that applying its page adds none.
        TIecClient* link = doc.Tervixs().Items(0)->IecClients().Add();
        link->SetSlave(true);
        link->SetLan(true);
        link->SetIP(QStringLiteral("10.0.0.1"));
        link->SetPort(2404);
        link->SetAddr(3);
        // The window starts from the saved file, so this link reaches the page as the document
        // holds it, not as a link created in the window would.
        doc.DoSave(docPath);
        start(docPath);
    }

    // Tree folder of the link saved in SetUp, the IEC root's first child.
    TCustomFolder* iecLink() { return childOf(block(0, TrxKind::IecRoot), 0); }

    // Applies the open page the way the user would, then idles so the tree caption and page state
    // catch up before the checks.
    void apply()
    {
        QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
        idle();
    }
};

TEST_F(ProtocolPagesTest, EachPageOpensFromTheTreeAndApplies)
{
    struct Case
    {
        const char* what;
        std::function<TCustomFolder*()> folder;
        const char* pageClass;
        const char* spin;
        int typed;
        std::function<qint64()> stored;
        // Only the Konus common row sets this; its spin stays disabled until the box is ticked.
        const char* switchOn = nullptr; // a box that enables the spin first
    };
    // The stored lambdas read the applied value back through the first controller's model, not
    // through the page.
    TTervix* c = controller(0);
    const Case cases[] = {
        {"IEC link", [&] { return iecLink(); }, "TIecClientFrame", "SpinEditIec104CommonAddr", 250,
         [&] { return c->IecClients().Items(0)->Addr(); }},
        {"TK113", [&] { return block(0, TrxKind::TK113); }, "TTk113Frame", "SpinEditTimeout", 1200,
         [&] { return c->TK113().ReceiveTimeout(); }},
        {"Konus common", [&] { return block(0, TrxKind::KonusRoot); }, "TKonusCmnFrame",
         "SpinEditTransmitPause", 250, [&] { return c->KonusDevices().RTSPause(); }, "CheckBoxUseRadio"},
        {"Konus device", [&] { return childOf(block(0, TrxKind::KonusRoot), 0); }, "TKonusFrame",
         "SpinEditKpAddr", 60, [&] { return c->KonusDevices().Items(0)->KpAddr(); }},
        {"Konus PU-PU", [&] { return block(0, TrxKind::KonusPuPu); }, "TKonusPuPuFrame", "SpinEditTimeout",
         1200, [&] { return c->KonusPuPu().ReceiveTimeout(); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_NO_FATAL_FAILURE(openPage(k.folder(), k.pageClass));
        if (k.switchOn) {
            auto* box = control<QCheckBox>(k.switchOn);
            ASSERT_TRUE(box);
            // The click lands at a fixed point near the left edge, halfway down, so it falls
            // inside the box whatever its width.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        auto* spin = control<VclSpinEdit>(k.spin);
        ASSERT_TRUE(spin);
        // For Konus common this holds only after the click above has switched the box on.
        EXPECT_TRUE(spin->isEnabled());
        retypeText(spin, QString::number(k.typed));
        idle();
        EXPECT_TRUE(frame->PageModified());
        // The document's changed flag is cleared first, so Modified() after the apply shows that
        // the apply itself marked it.
        frame->SetModified(false);
        apply();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
        // The typed number must reach the model unchanged, e.g. 250 typed into
        // SpinEditIec104CommonAddr reads back as Addr() 250.
        EXPECT_EQ(k.stored(), k.typed);
    }
    // None of the five pages raised a message box on the way.
    EXPECT_EQ(boxes.requests().size(), 0u);
}

TEST_F(ProtocolPagesTest, TheIecLinksCaptionFollowsWhatWasApplied)
{
    clickNode(iecLink());
    idle();
    auto* page = dynamic_cast<TIecClientFrame*>(frame->Page());
    ASSERT_TRUE(page);
    // The caption built from the saved link: protocol 104, role ПУ, then IP and port.
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 ПУ: 10.0.0.1:2404"));
    retypeText(page->PortEdit, QStringLiteral("2405"));
    // Return in the port edit is enough for the caption to follow; there is no Apply click before
    // the next check.
    QTest::keyClick(page->PortEdit, Qt::Key_Return);
    idle();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 ПУ: 10.0.0.1:2405"));

    // ModeGroup item 0 is the КП role; its caption drops the IP and shows only the port.
    QTest::mouseClick(page->ModeGroup->Button(0), Qt::LeftButton, {}, QPoint(4, 4));
    apply();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 КП: порт 2405"));

    QTabBar* bar = page->ProtocolGroup->tabBar();
    // Tab 0 is IEC-101, whose КП caption shows the link address 3 from SetUp instead of a port.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    apply();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-101 КП: 3"));
}

// A link created in the window starts with one event queue of each type, sized for its role, and the
// controller's files carry them; a duplicate carries its source's, and a link the document holds without
// queues keeps none.
TEST_F(ProtocolPagesTest, ANewIecLinkWritesTheEventQueuesOfItsRole)
{
    // The queue list of one link: a count (2 bytes), then per queue its type (2), size (4), count of data
    // (2, -1 for all), data class (2), priority (2) and flags (4). Only where the controller polls its
    // peer (ПУ) are the TS, TIT and TII queues sized.
    const QByteArray controlled = QByteArray::fromHex("0500"
                                                      "0100 00000000 ffff 0100 0000 00000000"
                                                      "0200 00000000 0500 0100 0000 00000000"
                                                      "0300 00000000 0500 0100 0000 00000000"
                                                      "0400 00020000 ffff 0200 0000 00000000"
                                                      "0500 00010000 ffff 0200 0000 00000000");
    // Used for the ПУ role. The checks count whole occurrences of each sequence in a file, so one
    // link's list cannot be mistaken for the other's.
    const QByteArray controlling = QByteArray::fromHex("0500"
                                                       "0100 00020000 ffff 0100 0000 00000000"
                                                       "0200 00020000 0500 0100 0000 00000000"
                                                       "0300 00020000 0500 0100 0000 00000000"
                                                       "0400 00020000 ffff 0200 0000 00000000"
                                                       "0500 00010000 ffff 0200 0000 00000000");
    TTervix* c = controller(0);
    // Writes each of the controller's parameter files into a fresh writer, using the controller's
    // own old-version flag, and returns the bytes of the first file with the wanted name. If no
    // file matches it records a failure and returns an empty array, which contains no queue list.
    auto file = [&](const QString& wanted) {
        for (int index = 0; index < c->GetParamFileCount(); ++index) {
            QString name;
            TBinaryWriter stream;
            c->GetParamFile(index, name, c->UseOldVersionParam(), stream);
            if (name == wanted)
                return stream.data();
        }
        ADD_FAILURE() << "no " << wanted.toStdString();
        return QByteArray();
    };
    // Fetched anew on each use, because creating, duplicating or opening a link replaces the
    // frame's page.
    auto page = [&] { return dynamic_cast<TIecClientFrame*>(frame->Page()); };

    struct Case
    {
        const char* what;
        int role;     // ModeGroup item: 0 КП, 1 ПУ
        int protocol; // ProtocolGroup tab: 0 101, 1 104
        const char* file;
        const QByteArray& queues;
    };
    // The first row keeps the role and protocol a created link starts with, so its apply stores
    // them without any click.
    const Case cases[] = {
        {"104, КП as created", 0, 1, "iec104.dat", controlled},
        {"104, ПУ chosen", 1, 1, "iec104.dat", controlling},
        {"101, КП", 0, 0, "iec101.dat", controlled},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        select(block(0, TrxKind::IecRoot));
        QAction* create = createEntry(TrxKind::IecDevice);
        ASSERT_TRUE(create);
        // Creating the link also opens its page, checked just below.
        create->trigger();
        idle();
        ASSERT_TRUE(page());
        // The new link is the last item of the controller's list.
        TIecClient* link = c->IecClients().Items(c->IecClients().Count() - 1);
        ASSERT_EQ(link->QueueParams().Count(), 5);
        // The role and tab are clicked only when they differ from what the page shows, so a click
        // never lands on an already chosen item.
        if (k.role != page()->ModeGroup->ItemIndex())
            QTest::mouseClick(page()->ModeGroup->Button(k.role), Qt::LeftButton, {}, QPoint(4, 4));
        if (k.protocol != page()->ProtocolGroup->currentIndex()) {
            QTabBar* bar = page()->ProtocolGroup->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(k.protocol).center());
        }
        apply();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_EQ(link->Slave(), k.role == 1);
        EXPECT_EQ(link->Lan(), k.protocol == 1);
        // Exactly one match per file. The document's link writes no queues, and the links of the
        // three rows differ in role or protocol, so each list appears once in its file.
        EXPECT_EQ(file(QString::fromLatin1(k.file)).count(k.queues), 1);
    }

    // The ПУ link's duplicate.
    select(childOf(block(0, TrxKind::IecRoot), 2));
    QAction* duplicate = frame->findChild<QAction*>(QStringLiteral("acEditDublicate"));
    ASSERT_TRUE(duplicate);
    // Lets the selection settle before the action is triggered.
    idle();
    duplicate->trigger();
    idle();
    // One saved link, three created, one duplicate.
    ASSERT_EQ(c->IecClients().Count(), 5);
    // The duplicate carries its source's ПУ queues, so that list now appears twice in iec104.dat.
    EXPECT_EQ(file(QStringLiteral("iec104.dat")).count(controlling), 2);
    ASSERT_TRUE(page());
    retypeText(page()->PortEdit, QStringLiteral("2410"));
    apply();
    EXPECT_EQ(c->IecClients().Items(4)->Port(), 2410);
    // Editing and applying the duplicate's port leaves its queues as they were.
    EXPECT_EQ(file(QStringLiteral("iec104.dat")).count(controlling), 2);

    // The link the document held.
    ASSERT_NO_FATAL_FAILURE(openPage(iecLink(), "TIecClientFrame"));
    retypeText(page()->PortEdit, QStringLiteral("2405"));
    apply();
    EXPECT_EQ(c->IecClients().Items(0)->Port(), 2405);
    // Applying a link that the document holds without queues does not give it the default ones.
    EXPECT_EQ(c->IecClients().Items(0)->QueueParams().Count(), 0);
    EXPECT_EQ(boxes.requests().size(), 0u);
}

} // namespace
