// Every page, each field and grid column in turn given a number no field holds, the tabs that hold it
// switched away (inner ones first; an outer tab change applies), then Apply: wherever the page refuses it,
// the control is on show with every tab, outer and inner, that holds it, and has the focus (a grid with the
// refused cell current).

#include "everypage.h"
#include "pages/vclspinedit.h"
#include "support/pagefields.h"
#include "support/pageharness.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace everypage;

const QString kBeyondEveryField = QStringLiteral("99999999999");

// The tab widgets that hold control, innermost first, with the tab of each.
QList<std::pair<QTabWidget*, QWidget*>> tabsHolding(QWidget* control)
{
    QList<std::pair<QTabWidget*, QWidget*>> tabs;
    for (QWidget* w = control; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabWidget = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabWidget && tabWidget->indexOf(w) >= 0)
            tabs.append({tabWidget, w});
    }
    return tabs;
}

// Clicks another tab of tabs that is on show; false when there is none.
bool clickAnotherTab(QTabWidget* tabs, const QWidget* away)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->widget(i) == away || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
            continue;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

// A cell a user can type into.
bool editable(const QAbstractItemView* view, int column)
{
    const QModelIndex cell = view->model()->index(0, column);
    return cell.isValid() && (view->model()->flags(cell) & Qt::ItemIsEditable) &&
           view->editTriggers() != QAbstractItemView::NoEditTriggers;
}

class RefusedControlTest : public ::testing::TestWithParam<Row>
{
protected:
    void SetUp() override
    {
        if (GetParam().surface.kind < 0)
            GTEST_SKIP() << "a dialog has no tabs";
        for (TTervix* c : {t, pristineController}) {
            fillWithPageValues(*c);
            if (GetParam().adjust)
                GetParam().adjust(*c);
        }
        object = GetParam().object(*t);
        pristine = GetParam().object(*pristineController);
        ASSERT_NE(object, nullptr);
        page = h.Bind<TPropertyFrame>(GetParam().surface.kind, object);
        ASSERT_NE(page, nullptr);
    }

    // The object as it was and the page showing it again, after whatever the last field stored.
    void restore()
    {
        object->Assign(*pristine);
        h.frame()->SetPageModified(true);
        h.Cancel();
    }

    // Whether a new message came since the last look; when one did, the control with the focus must be on
    // show with every tab that holds it current: the control typed into (a grid with the refused cell
    // current), or another that shows the same text (one address shown on both protocol tabs of a link).
    bool refusedShowing(QWidget* typedInto, int column, const std::string& step)
    {
        const qsizetype messages = h.errors().size() + h.boxes().texts().size();
        if (messages == m_seen)
            return false;
        m_seen = messages;
        SCOPED_TRACE(step);
        const QWidget* focus = page->window()->focusWidget();
        QWidget* shown = nullptr;
        for (QWidget* c : inputControls(page)) {
            if (focus && (focus == c || c->isAncestorOf(focus)))
                shown = c;
        }
        if (!shown) {
            ADD_FAILURE() << "focus on " << (focus ? controlName(focus).toStdString() : "nothing");
            return true;
        }
        EXPECT_TRUE(shown->isVisible()) << controlName(shown).toStdString();
        for (const auto& [tabs, tab] : tabsHolding(shown))
            EXPECT_EQ(tabs->currentWidget(), tab) << tabs->objectName().toStdString();
        if (auto* view = qobject_cast<QAbstractItemView*>(typedInto)) {
            EXPECT_EQ(shown, typedInto) << controlName(shown).toStdString();
            EXPECT_EQ(view->currentIndex().column(), column);
        } else if (shown != typedInto) {
            EXPECT_EQ(controlState(shown), kBeyondEveryField) << controlName(shown).toStdString();
        }
        return true;
    }

    TTervixCollection controllers;
    TTervix* t = controllers.Add();
    TTervix* pristineController = controllers.Add();
    TPersistent* object = nullptr;
    TPersistent* pristine = nullptr;
    PageHarness h;
    TPropertyFrame* page = nullptr;
    qsizetype m_seen = 0;
};

TEST_P(RefusedControlTest, EveryRefusalShowsItsControlOnItsTabsWithTheFocus)
{
    const QList<QWidget*> all = inputControls(page);
    int refused = 0;
    int refusedInside = 0;
    for (qsizetype index = 0; index < all.size(); ++index) {
        QPointer<QWidget> control = inputControls(page).value(index);
        const bool grid = qobject_cast<QTableView*>(control) != nullptr;
        if (!control || !(grid || qobject_cast<QLineEdit*>(control) || qobject_cast<VclSpinEdit*>(control)))
            continue;
        const int columns = grid ? controlFields(control) : 1;
        for (int column = 0; column < columns; ++column) {
            for (const bool outerToo : {false, true}) {
                const std::string name = QStringLiteral("%1/%2%3")
                                             .arg(controlName(control))
                                             .arg(column)
                                             .arg(outerToo ? QStringLiteral(", every tab away")
                                                           : QStringLiteral(", inner tab away"))
                                             .toStdString();
                SCOPED_TRACE(name);
                showControl(control);
                if (!control->isVisible() || !control->isEnabled())
                    break;
                m_seen = h.errors().size() + h.boxes().texts().size();
                if (grid) {
                    auto* view = static_cast<QAbstractItemView*>(control.data());
                    if (!editable(view, column) || !typeIntoCell(view, column, kBeyondEveryField))
                        break;
                } else {
                    retypeText(control, kBeyondEveryField);
                }
                bool shown = refusedShowing(control, column, "typed");
                const auto tabs = tabsHolding(control);
                for (qsizetype i = 0; !shown && i < tabs.size() && (outerToo || i == 0); ++i) {
                    if (clickAnotherTab(tabs[i].first, tabs[i].second))
                        shown = refusedShowing(control, column, "tab away");
                }
                if (!shown) {
                    // Apply as a mouse click on the button: the focus goes there first.
                    page->ApplyButton()->setFocus();
                    h.Apply();
                    shown = refusedShowing(control, column, "Apply");
                }
                refused += shown ? 1 : 0;
                refusedInside += shown && tabs.size() > 1 ? 1 : 0;
                restore();
                if (!control)
                    break;
            }
        }
    }
    RecordProperty("refused", refused);
    // A page with tabs inside tabs had refusals there to show.
    bool nested = false;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
        nested = nested || tabsHolding(tabs).size() > 0;
    if (nested) {
        EXPECT_GT(refusedInside, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, RefusedControlTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
