// Every page and dialog against an object whose every field holds its own value away from the default:
// Apply without an edit leaves the object as it was (a field the page fails to load, or stores changed,
// shows), and each field edited through its control and applied comes back when the object is shown
// again (a field the page drops, or stores scaled wrongly, shows). A new page gets both by adding a row.

#include "app/trxkinds.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/kompas.h"
#include "model/konus.h"
#include "model/modbus.h"
#include "model/servers.h"
#include "model/tervix.h"
#include "pages/formtuforpunu.h"
#include "pages/kompasdeviceadditionaldialog.h"
#include "support/modelfill.h"
#include "support/pagefields.h"
#include "support/pageharness.h"
#include "everypage.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

namespace {

using namespace everypage;

class PageFieldsTest : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        fillWithPageValues(*t);
        if (GetParam().adjust)
            GetParam().adjust(*t);
        object = GetParam().object(*t);
        ASSERT_NE(object, nullptr);
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
    TPersistent* object = nullptr;
};

TEST_P(PageFieldsTest, ApplyWithoutAnEditKeepsEveryField)
{
    const QMap<QString, QString> before = propertyValues(*t);
    const std::unique_ptr<Surface> surface = GetParam().surface.make(object, false);
    ASSERT_NE(surface->root(), nullptr);
    EXPECT_TRUE(surface->apply()) << surface->lastError().toStdString();
    EXPECT_EQ(changedProperties(before, propertyValues(*t)).join(QLatin1Char('\n')).toStdString(), "");
}

// Fields that a check box or radio button switches on go first, while they are enabled.
bool isSwitch(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) != nullptr;
}

TEST_P(PageFieldsTest, EveryFieldEditedIsStored)
{
    const std::unique_ptr<Surface> surface = GetParam().surface.make(object, false);
    ASSERT_NE(surface->root(), nullptr);
    QList<QPointer<QWidget>> controls;
    for (bool switches : {false, true})
        for (QWidget* w : inputControls(surface->root()))
            if (isSwitch(w) == switches && !GetParam().viewOnly.contains(w->objectName()))
                controls << w;
    const auto viewOnly = [&](const QWidget* w, int field) {
        return GetParam().viewOnly.contains(QStringLiteral("%1/%2").arg(w->objectName()).arg(field));
    };
    int edited = 0;
    for (const QPointer<QWidget>& control : controls) {
        if (!control)
            continue;
        for (int field = 0; field < controlFields(control); ++field) {
            const std::string name =
                QStringLiteral("%1/%2").arg(controlName(control)).arg(field).toStdString();
            SCOPED_TRACE(name);
            showControl(control);
            if (!control->isVisible() || !control->isEnabled() || viewOnly(control, field))
                continue;
            const QMap<QString, QString> before = propertyValues(*t);
            QString typed;
            QString refusal;
            QStringList tried;
            bool stored = false;
            while (!stored && editControl(control, field, tried, refusal)) {
                typed = controlState(control);
                stored = surface->apply();
                if (!stored) {
                    refusal = surface->lastError();
                    surface->reload();
                    showControl(control);
                }
            }
            if (tried.isEmpty())
                continue;
            ASSERT_TRUE(stored) << "no new value taken, last: " << refusal.toStdString();
            ++edited;
            const QStringList changed = changedProperties(before, propertyValues(*t));
            EXPECT_FALSE(changed.isEmpty()) << "the edit changed nothing: " << typed.toStdString();
            surface->reload();
            showControl(control);
            EXPECT_TRUE(sameShown(controlState(control), typed))
                << "typed " << typed.toStdString() << ", shown again " << controlState(control).toStdString()
                << "\n"
                << changed.join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_GT(edited, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, PageFieldsTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
