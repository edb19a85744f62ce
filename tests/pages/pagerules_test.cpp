// Rules every property page follows, checked over all pages through the page harness: what a page enables
// after loading depends on the object it shows and on nothing shown before; the arrows of the time-out
// spins step by round amounts.

#include "app/trxkinds.h"
#include "app/trxpages.h"
#include "model/persistent.h"
#include "model/tervix.h"
#include "pages/vclspinedit.h"
#include "support/pageharness.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A controller with every flag as a new object has it and one new item in each list a page shows.
void addOneOfEach(TTervix& t)
{
    t.Subscribers().Add()->Subscriptions().Add();
    t.Servers().Add()->Subscrs().Add();
    t.Kompas().Devices().Add();
    t.Modbus().Devices().Add()->Subscrs().Add();
    t.ModbusTCPDevices().Add();
    t.Tm800aDevices().Add();
    t.Tm512Devices().Add();
    t.IcpDevices().Add();
    t.GranitClients().Add();
    t.IecClients().Add();
    t.KonusDevices().Add();
}

// Sets every flag (boolean property, or choice of an enumeration) of object, of the objects it owns and of
// their items: the n-th one met, in the order of the property tables, to flag(n).
void setFlags(TPersistent& object, const std::function<bool(int)>& flag, int& n)
{
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (p->kind == TPropKind::Object) {
            setFlags(p->object(object), flag, n);
        } else if (p->writable && (p->kind == TPropKind::Boolean || p->kind == TPropKind::Bool32)) {
            const bool on = flag(n++);
            p->setOrd(object, on ? (p->kind == TPropKind::Bool32 ? -1 : 1) : 0);
        } else if (p->writable && p->kind == TPropKind::Enum && p->enumInfo->count() > 1) {
            // A choice counts as a flag between its first and its last value.
            p->setOrd(object, flag(n++) ? p->enumInfo->count() - 1 : 0);
        }
    }
    if (auto* collection = dynamic_cast<TCollection*>(&object)) {
        for (int i = 0; i < collection->Count(); ++i)
            setFlags(*collection->Items(i), flag, n);
    }
}

// Whether each control of the page shown is enabled, in the page's own order of its children.
std::vector<bool> enabledStates(const PageHarness& h)
{
    std::vector<bool> states;
    for (const QWidget* w : h.page()->findChildren<QWidget*>())
        states.push_back(w->isEnabled());
    return states;
}

// The controls whose state differs, for the failure message.
QStringList differingControls(const PageHarness& h, const std::vector<bool>& a, const std::vector<bool>& b)
{
    QStringList names;
    const QList<QWidget*> controls = h.page()->findChildren<QWidget*>();
    for (qsizetype i = 0; i < controls.size() && size_t(i) < a.size() && size_t(i) < b.size(); ++i) {
        if (a[size_t(i)] != b[size_t(i)])
            names << QStringLiteral("%1 (%2)").arg(
                controls[i]->objectName(), QString::fromLatin1(controls[i]->metaObject()->className()));
    }
    return names;
}

// Every page shows an object (B) once right after an object with every flag the other way round and once
// right after B itself: each control is enabled or disabled alike, whatever came before. The flags of B
// run through patterns (all set; every other one; every other pair, ...; and the reverse of each), so that
// every two flags are seen in differing combinations, a mode switch with the option it governs among them.
TEST(PageRulesTest, EnabledStateFollowsTheObjectShownNotTheOneBefore)
{
    std::vector<std::function<bool(int)>> patterns;
    for (const bool reversed : {false, true}) {
        patterns.push_back([reversed](int) { return !reversed; });
        for (int bit = 0; bit < 5; ++bit)
            patterns.push_back([reversed, bit](int n) { return bool((n >> bit) & 1) != reversed; });
    }
    for (const TTrxPageBinding& binding : TrxPageBindings()) {
        SCOPED_TRACE(binding.ClassName.toStdString());
        // The folders the harness made live as long as it does: so do their objects.
        std::vector<std::unique_ptr<TTervixCollection>> objects;
        PageHarness h;
        for (size_t v = 0; v < patterns.size(); ++v) {
            SCOPED_TRACE("pattern " + std::to_string(v));
            TTervixCollection& controllers = *objects.emplace_back(std::make_unique<TTervixCollection>());
            TTervix* shown = controllers.Add();
            TTervix* opposite = controllers.Add();
            addOneOfEach(*shown);
            addOneOfEach(*opposite);
            int n = 0;
            setFlags(*PageObject(*shown, binding.Kind), patterns[v], n);
            n = 0;
            setFlags(
                *PageObject(*opposite, binding.Kind), [&](int i) { return !patterns[v](i); }, n);

            ASSERT_TRUE(h.Bind<TPropertyFrame>(binding.Kind, PageObject(*opposite, binding.Kind)));
            ASSERT_TRUE(h.Bind<TPropertyFrame>(binding.Kind, PageObject(*shown, binding.Kind)));
            const std::vector<bool> afterOpposite = enabledStates(h);
            ASSERT_TRUE(h.Bind<TPropertyFrame>(binding.Kind, PageObject(*shown, binding.Kind)));
            const std::vector<bool> afterItself = enabledStates(h);
            ASSERT_EQ(afterOpposite.size(), afterItself.size());
            EXPECT_EQ(differingControls(h, afterOpposite, afterItself), QStringList());
            EXPECT_FALSE(h.modified());
        }
    }
}

// The arrows of the time-out and period spins step by the amounts their units make round; a step from a
// value off the grid lands a whole step further.
TEST(PageRulesTest, TimeoutSpinsStepByRoundAmounts)
{
    struct Case
    {
        int kind;
        const char* spin;
        int step;
        // The TM512 receive time-outs are enabled in the receive mode, the send periods without the modem
        // protocol (on the TM512 in its transmit mode).
        bool sending;
    };
    const Case cases[] = {
        {TrxKind::Aist, "SpinEditRecvTimeout", 500, false},
        {TrxKind::TM800ADevice, "SpinEditTimeout", 100, false},
        {TrxKind::TM800ADevice, "SpinEditLinkTimeout", 60, false},
        {TrxKind::TM800ADevice, "SpinEditSendPeriod", 100, true},
        {TrxKind::TM512Device, "SpinEditTimeout", 100, false},
        {TrxKind::TM512Device, "SpinEditLinkTimeout", 60, false},
        {TrxKind::TM512Device, "SpinEditSendPeriod", 100, true},
        {TrxKind::IcpDevice, "SpinEditTimeout", 100, false},
    };
    TTervixCollection controllers;
    TTervix* receiving = controllers.Add();
    addOneOfEach(*receiving);
    TTervix* sending = controllers.Add();
    addOneOfEach(*sending);
    sending->Tm800aDevices().Items(0)->SetNoModemProto(true);
    sending->Tm512Devices().Items(0)->SetSlaveMode(true);
    sending->Tm512Devices().Items(0)->SetNoModemProtoTx(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spin) + " of kind " + std::to_string(c.kind));
        PageHarness h;
        ASSERT_TRUE(h.Bind<TPropertyFrame>(c.kind, PageObject(c.sending ? *sending : *receiving, c.kind)));
        auto* spin = h.find<VclSpinEdit>(QString::fromLatin1(c.spin));
        ASSERT_TRUE(spin);
        ASSERT_TRUE(spin->isEnabled());
        retypeText(spin, QStringLiteral("1000"));
        QTest::keyClick(spin, Qt::Key_Up);
        EXPECT_EQ(spin->Value(), 1000 + c.step);
        QTest::keyClick(spin, Qt::Key_Down);
        QTest::keyClick(spin, Qt::Key_Down);
        EXPECT_EQ(spin->Value(), 1000 - c.step);
        EXPECT_TRUE(h.modified());
    }
}

} // namespace
