// Every page and dialog at the size the window starts with, on every tab: no two shown input controls lie
// on top of each other, and none sticks out of the page area (or the dialog), where part of it is lost.

#include "app/formipmaskgate.h"
#include "app/trxpages.h"
#include "editor/aboutform.h"
#include "net/netsettings.h"
#include "support/pagefields.h"
#include "everypage.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace everypage;

class ControlsOverlapTest : public ::testing::TestWithParam<Row>
{
};

TEST_P(ControlsOverlapTest, NoInputLiesOverAnotherOrOutsideThePageOnAnyTab)
{
    // Once with the controller as it comes, once with every field filled: both can show other controls.
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "new");
        TTervixCollection controllers;
        TTervix* t = controllers.Add();
        if (filled) {
            fillWithPageValues(*t);
            if (GetParam().adjust)
                GetParam().adjust(*t);
        } else {
            // A new controller has no items: give each collection the one item its page shows.
            fillWithPageValues(*t);
            TTervix fresh(nullptr);
            t->Assign(fresh);
            for (TCollection* c : std::initializer_list<TCollection*>{
                     &t->Subscribers(), &t->Servers(), &t->Kompas().Devices(), &t->Modbus().Devices(),
                     &t->ModbusTCPDevices(), &t->Tm800aDevices(), &t->Tm512Devices(), &t->IcpDevices(),
                     &t->GranitClients(), &t->IecClients(), &t->KonusDevices()})
                c->Add();
            t->Subscribers().Items(0)->Subscriptions().Add();
            t->Servers().Items(0)->Subscrs().Add();
            t->Modbus().Devices().Items(0)->Subscrs().Add();
        }
        TPersistent* object = GetParam().object(*t);
        ASSERT_NE(object, nullptr);
        const std::unique_ptr<Surface> surface = GetParam().surface.make(object, true);
        ASSERT_NE(surface->root(), nullptr);
        EXPECT_EQ(
            controlLayoutFaults(surface->root(), surface->bounds()).join(QLatin1Char('\n')).toStdString(),
            "");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, ControlsOverlapTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

TEST(EveryPageTest, EveryRegisteredPageHasItsRow)
{
    for (const TTrxPageBinding& binding : TrxPageBindings()) {
        SCOPED_TRACE(binding.ClassName.toStdString());
        EXPECT_TRUE(std::any_of(std::begin(kRows), std::end(kRows),
                                [&](const Row& row) { return row.surface.kind == binding.Kind; }));
    }
}

TEST(ControlsOverlapTest, WindowDialogsKeepTheirInputsApart)
{
    const TNetSettings settings;
    // The search dialog is left out: showing it starts a search on the network.
    TFormIpMaskGate ip(settings);
    TAboutForm about;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&ip, &about}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(controlLayoutFaults(dialog, dialog).join(QLatin1Char('\n')).toStdString(), "");
        dialog->hide();
    }
}

} // namespace
