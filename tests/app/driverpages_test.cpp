// The Granit and IEC driver pages as the main window shows them: opened from the tree, edited as a user
// would, applied with the page's button; the device's tree caption follows what was applied.

#include "trxframefixture.h"

#include "model/granit.h"
#include "model/iecclients.h"
#include "pages/granitclientframe.h"
#include "pages/granitframe.h"
#include "pages/granitkpframe.h"
#include "pages/iecframe.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace {

class DriverPagesTest : public TrxFrameFixture
{
protected:
    void SetUp() override
    {
        TrxFrameFixture::SetUp();
        start(docPath);
    }

    // The child of the first controller's Granit root that has the given kind. The tests use it
    // for the PU and KP devices.
    TCustomFolder* granitDevice(int kind) { return childOfKind(block(0, TrxKind::GranitRoot), kind); }

    // Clears the document flag, clicks Apply and lets events run. Afterwards the page must be
    // unmodified and the document modified, and only the apply can have set that flag.
    void apply()
    {
        frame->SetModified(false);
        QTest::mouseClick(frame->Page()->ApplyButton(), Qt::LeftButton);
        idle();
        EXPECT_FALSE(frame->PageModified());
        EXPECT_TRUE(frame->Modified());
    }
};

// Each case's stored predicate must be false before the edit and true after the apply, so the
// model value is shown to come from the page.
TEST_F(DriverPagesTest, GranitAndIecPagesOpenFromTheTreeAndApply)
{
    TTervix* c = controller(0);
    struct Case
    {
        const char* what;
        std::function<TCustomFolder*()> folder;
        const char* pageClass;
        std::function<void(TPropertyFrame*)> edit;
        std::function<bool()> stored;
    };
    const Case cases[] = {
        {"Granit driver", [&] { return block(0, TrxKind::GranitRoot); }, "TGranitFrame",
         [](TPropertyFrame* p) {
             auto* page = static_cast<TGranitFrame*>(p);
             QTest::mouseClick(page->RadioButtonDisablePoll, Qt::LeftButton, {}, QPoint(4, 4));
         },
         [&] { return c->GranitClients().MasterEmptyCommonPoll(); }},
        {"Granit device", [&] { return granitDevice(TrxKind::GranitPU); }, "TGranitClientFrame",
         [](TPropertyFrame* p) {
             auto* page = static_cast<TGranitClientFrame*>(p);
             // Shows the tab that holds the address spin before typing into it, as a user on that
             // tab would.
             page->Pages->setCurrentWidget(page->TabSheet4);
             retypeText(page->SpinEditAddr, QStringLiteral("12"));
         },
         [&] { return c->GranitClients().Items(0)->Address() == 12; }},
        {"Granit KP", [&] { return granitDevice(TrxKind::GranitKP); }, "TGranitKPFrame",
         [](TPropertyFrame* p) {
             // The KP check box. Its stored value is read from the second Granit client, Items(1),
             // while the device case above writes the address of Items(0).
             QTest::mouseClick(static_cast<TGranitKPFrame*>(p)->CheckBoxTSInversion, Qt::LeftButton, {},
                               QPoint(4, 4));
         },
         [&] { return c->GranitClients().Items(1)->GetTSInversion(); }},
        {"IEC driver", [&] { return block(0, TrxKind::IecRoot); }, "TIecFrame",
         [](TPropertyFrame* p) {
             QTest::mouseClick(static_cast<TIecFrame*>(p)->CheckBoxPeriodicalQuery, Qt::LeftButton, {},
                               QPoint(4, 4));
         },
         [&] { return c->IecClients().SimpleMode(); }},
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
        // Fails when the document already holds the target value, because then applying would
        // prove nothing.
        EXPECT_FALSE(k.stored());
        k.edit(frame->Page());
        idle();
        EXPECT_TRUE(frame->PageModified());
        apply();
        EXPECT_TRUE(k.stored());
    }
    // The device's node shows the address just applied.
    EXPECT_EQ(granitDevice(TrxKind::GranitPU)->Node()->text(0),
              c->GranitClients().Items(0)->GetDisplayName());
    // The caption equals the client's display name and contains the applied address 12, so the
    // node was refreshed by the apply.
    EXPECT_TRUE(granitDevice(TrxKind::GranitPU)->Node()->text(0).contains(QStringLiteral("12")));
    EXPECT_EQ(boxes.requests().size(), 0u);
}

// Polling switched off on the common page shows on the device page of the same controller at once.
TEST_F(DriverPagesTest, DevicePageFollowsTheCommonPageOfItsController)
{
    // Ticks the disable-poll radio on the common page but never clicks Apply.
    clickNode(block(0, TrxKind::GranitRoot));
    idle();
    auto* common = dynamic_cast<TGranitFrame*>(frame->Page());
    ASSERT_TRUE(common);
    QTest::mouseClick(common->RadioButtonDisablePoll, Qt::LeftButton, {}, QPoint(4, 4));
    idle();
    // Selecting another node applies the pending edit on its way.
    clickNode(granitDevice(TrxKind::GranitPU));
    idle();
    auto* device = dynamic_cast<TGranitClientFrame*>(frame->Page());
    ASSERT_TRUE(device);
    // The common flag is stored although Apply was never clicked.
    EXPECT_TRUE(controller(0)->GranitClients().MasterEmptyCommonPoll());
    // The device page shows the common setting: its disable-query radio is checked, the
    // query-state and poll controls are disabled and the info label is shown.
    EXPECT_TRUE(device->RadioButtonDisableQuery->isChecked());
    EXPECT_FALSE(device->RadioButtonQueryState->isEnabled());
    EXPECT_FALSE(device->CheckBoxEnablePoll->isEnabled());
    EXPECT_FALSE(device->LabelDisabledPollInfo->isHidden());
}

} // namespace
