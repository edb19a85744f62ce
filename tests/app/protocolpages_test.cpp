// The IEC device, TK113 and Konus pages as the main window shows them: opened from the tree, edited,
// applied, and the IEC link's tree caption following what was applied.

#include "trxframefixture.h"

#include "model/iecclients.h"
#include "pages/iecclientframe.h"
#include "pages/radiogroup.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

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
        TIecClient* link = doc.Tervixs().Items(0)->IecClients().Add();
        link->SetSlave(true);
        link->SetLan(true);
        link->SetIP(QStringLiteral("10.0.0.1"));
        link->SetPort(2404);
        link->SetAddr(3);
        doc.DoSave(docPath);
        start(docPath);
    }

    TCustomFolder* iecLink() { return childOf(block(0, TrxKind::IecRoot), 0); }

    template <class W> W* control(const char* name)
    {
        W* w = frame->Page() ? frame->Page()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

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
        const char* switchOn = nullptr; // a box that enables the spin first
    };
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
        TCustomFolder* folder = k.folder();
        ASSERT_TRUE(folder);
        clickNode(folder);
        idle();
        ASSERT_EQ(frame->Folder(), folder);
        ASSERT_TRUE(frame->Page());
        EXPECT_EQ(frame->Page()->metaObject()->className(), QByteArray(k.pageClass));
        if (k.switchOn) {
            auto* box = control<QCheckBox>(k.switchOn);
            ASSERT_TRUE(box);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        }
        auto* spin = control<VclSpinEdit>(k.spin);
        ASSERT_TRUE(spin);
        EXPECT_TRUE(spin->isEnabled());
        retypeText(spin, QString::number(k.typed));
        idle();
        EXPECT_TRUE(frame->PageModified());
        frame->SetModified(false);
        apply();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
        EXPECT_EQ(k.stored(), k.typed);
    }
    EXPECT_EQ(boxes.requests().size(), 0u);
}

TEST_F(ProtocolPagesTest, TheIecLinksCaptionFollowsWhatWasApplied)
{
    clickNode(iecLink());
    idle();
    auto* page = dynamic_cast<TIecClientFrame*>(frame->Page());
    ASSERT_TRUE(page);
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 ПУ: 10.0.0.1:2404"));
    retypeText(page->PortEdit, QStringLiteral("2405"));
    QTest::keyClick(page->PortEdit, Qt::Key_Return);
    idle();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 ПУ: 10.0.0.1:2405"));

    QTest::mouseClick(page->ModeGroup->Button(0), Qt::LeftButton, {}, QPoint(4, 4));
    apply();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-104 КП: порт 2405"));

    QTabBar* bar = page->ProtocolGroup->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    apply();
    EXPECT_EQ(iecLink()->Node()->text(0), QStringLiteral("IEC-101 КП: 3"));
}

} // namespace
