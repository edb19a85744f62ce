// Every page, each field, text and grid column in turn given a number no field holds, the tabs that hold it
// switched away (inner ones first; an outer tab change applies), then Apply: wherever the page refuses it,
// the control is on show with every tab, outer and inner, that holds it, and has the focus (a grid with the
// refused cell current), unless a tab that is a value holds it; and the message names that field alone.

#include "everypage.h"
#include "pages/vclspinedit.h"
#include "support/pagefields.h"
#include "support/pageharness.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

    // What a test looks at on each refusal: the control typed into, the input control that has the focus
    // afterwards (null when none has), the grid column typed into, and the message.
    using OnRefusal =
        std::function<void(QWidget* typedInto, QWidget* focused, int column, const QString& message)>;

    // Whether a new message came since the last look; when one did, it goes to onRefusal.
    bool refused(QWidget* typedInto, int column, const std::string& step, const OnRefusal& onRefusal)
    {
        const qsizetype messages = h.errors().size() + h.boxes().texts().size();
        if (messages == m_seen)
            return false;
        m_seen = messages;
        SCOPED_TRACE(step);
        const QWidget* focus = page->window()->focusWidget();
        QWidget* focused = nullptr;
        for (QWidget* c : inputControls(page)) {
            if (focus && (focus == c || c->isAncestorOf(focus)))
                focused = c;
        }
        const QStringList all = h.errors() + h.boxes().texts();
        onRefusal(typedInto, focused, column, all.last());
        return true;
    }

    // Each field and grid column of the page given a number no field holds: its tabs switched away
    // (the innermost one only, or every one, inner ones first), then Apply. Returns the refusals: all of
    // them, and those of controls inside tabs inside tabs.
    std::pair<int, int> refuseEveryField(bool everyTabToo, const OnRefusal& onRefusal)
    {
        const QList<QWidget*> all = inputControls(page);
        int count = 0;
        int inside = 0;
        for (qsizetype index = 0; index < all.size(); ++index) {
            QPointer<QWidget> control = inputControls(page).value(index);
            const bool grid = qobject_cast<QTableView*>(control) != nullptr;
            auto* memo = qobject_cast<QPlainTextEdit*>(control);
            if (!control ||
                !(grid || memo || qobject_cast<QLineEdit*>(control) || qobject_cast<VclSpinEdit*>(control)))
                continue;
            const int columns = grid ? controlFields(control) : 1;
            for (int column = 0; column < columns; ++column) {
                for (const bool outerToo : {false, true}) {
                    if (outerToo && !everyTabToo)
                        break;
                    SCOPED_TRACE(QStringLiteral("%1/%2%3")
                                     .arg(controlName(control))
                                     .arg(column)
                                     .arg(outerToo ? QStringLiteral(", every tab away")
                                                   : QStringLiteral(", inner tab away"))
                                     .toStdString());
                    showControl(control);
                    if (!control->isVisible() || !control->isEnabled())
                        break;
                    m_seen = h.errors().size() + h.boxes().texts().size();
                    if (grid) {
                        auto* view = static_cast<QAbstractItemView*>(control.data());
                        if (!editable(view, column) || !typeIntoCell(view, column, kBeyondEveryField))
                            break;
                    } else if (memo) {
                        // A line of its own after the others.
                        memo->setFocus();
                        memo->moveCursor(QTextCursor::End);
                        typeText(memo, QLatin1Char('\n') + kBeyondEveryField);
                    } else {
                        retypeText(control, kBeyondEveryField);
                    }
                    bool shown = refused(control, column, "typed", onRefusal);
                    const auto tabs = tabsHolding(control);
                    for (qsizetype i = 0; !shown && i < tabs.size() && (outerToo || i == 0); ++i) {
                        if (clickAnotherTab(tabs[i].first, tabs[i].second))
                            shown = refused(control, column, "tab away", onRefusal);
                    }
                    if (!shown) {
                        // Apply as a mouse click on the button: the focus goes there first.
                        page->ApplyButton()->setFocus();
                        h.Apply();
                        shown = refused(control, column, "Apply", onRefusal);
                    }
                    count += shown ? 1 : 0;
                    inside += shown && tabs.size() > 1 ? 1 : 0;
                    restore();
                    if (!control)
                        break;
                }
            }
        }
        return {count, inside};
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
    const auto [count, inside] = refuseEveryField(
        true, [this](QWidget* typedInto, QWidget* focused, int column, const QString& message) {
            if (!focused) {
                // A tab that is itself a value (a link's protocol) stays as the user chose it: its tab bar
                // has the focus, and the message says on which tab the field is.
                bool kept = false;
                for (const auto& [tabs, tab] : tabsHolding(typedInto)) {
                    if (tabs->currentWidget() == tab || page->window()->focusWidget() != tabs->tabBar())
                        continue;
                    kept = true;
                    EXPECT_TRUE(tabs->tabBar()->isVisible()) << tabs->objectName().toStdString();
                    EXPECT_TRUE(message.contains(tabs->tabText(tabs->indexOf(tab)))) << message.toStdString();
                }
                if (!kept) {
                    ADD_FAILURE() << "no field has the focus";
                }
                return;
            }
            EXPECT_TRUE(focused->isVisible()) << controlName(focused).toStdString();
            for (const auto& [tabs, tab] : tabsHolding(focused))
                EXPECT_EQ(tabs->currentWidget(), tab) << tabs->objectName().toStdString();
            // The field typed into, or another that shows the same text (one address shown on both
            // protocol tabs of a link); a grid with the refused cell current.
            if (auto* view = qobject_cast<QAbstractItemView*>(typedInto)) {
                EXPECT_EQ(focused, typedInto) << controlName(focused).toStdString();
                EXPECT_EQ(view->currentIndex().column(), column);
            } else if (focused != typedInto) {
                EXPECT_EQ(controlState(focused), kBeyondEveryField) << controlName(focused).toStdString();
            }
        });
    RecordProperty("refused", count);
    // A page with tabs inside tabs had refusals there to show.
    bool nested = false;
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>())
        nested = nested || tabsHolding(tabs).size() > 0;
    if (nested) {
        EXPECT_GT(inside, 0);
    }
}

// Whether a caption is on the page in some mode of it: hidden only as a tab not chosen.
bool onThePage(const QWidget* w, const QWidget* page)
{
    for (; w && w != page; w = w->parentWidget()) {
        const QWidget* stack = w->parentWidget();
        const auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        const bool aTab = tabs && tabs->indexOf(const_cast<QWidget*>(w)) >= 0;
        if (w->isHidden() && !(aTab && tabs->isTabVisible(tabs->indexOf(const_cast<QWidget*>(w)))))
            return false;
    }
    return true;
}

// A refusal names its field so that no other field of the page answers to the name: no other field has
// that caption, and no other field is refused under it. Fields that show one value on two protocol tabs
// count as one.
TEST_P(RefusedControlTest, EveryRefusalNamesItsFieldAloneOnThePage)
{
    static const QRegularExpression named(QStringLiteral("^Недопустимое значение поля \"([^\"]+)\""));
    std::map<QString, QSet<QWidget*>> fieldsNamed;
    refuseEveryField(false, [&](QWidget* typedInto, QWidget* focused, int, const QString& message) {
        const QRegularExpressionMatch match = named.match(message);
        if (qobject_cast<QAbstractItemView*>(typedInto) || !focused || !match.hasMatch())
            return;
        const QString name = match.captured(1);
        for (QWidget* other : fieldsNamed[name]) {
            EXPECT_TRUE(other == focused || controlState(other) == controlState(focused))
                << "\"" << name.toStdString() << "\" names " << controlName(focused).toStdString() << " and "
                << controlName(other).toStdString();
        }
        fieldsNamed[name].insert(focused);
        for (const QLabel* caption : page->findChildren<QLabel*>()) {
            QWidget* field = caption->buddy();
            const QString text = caption->text().trimmed().chopped(caption->text().trimmed().endsWith(u':'));
            if (text != name || !field || field == focused || !onThePage(caption, page))
                continue;
            EXPECT_EQ(controlState(field), controlState(focused))
                << "\"" << name.toStdString() << "\" names " << controlName(focused).toStdString() << " and "
                << controlName(field).toStdString();
        }
    });
    RecordProperty("names", int(fieldsNamed.size()));
}

// Whether every scroll area that holds w shows all of it.
bool inEveryView(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(p);
        if (area && area->widget() && area->widget()->isAncestorOf(w) &&
            !area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size())))
            return false;
    }
    return true;
}

// Scrolls every scroll area that holds w to the end that leaves w out of sight; false when none can.
bool scrollAway(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area)
            continue;
        for (const int value : {0, area->verticalScrollBar()->maximum()}) {
            area->verticalScrollBar()->setValue(value);
            QCoreApplication::processEvents();
            if (!inEveryView(w))
                return true;
        }
    }
    return false;
}

// On a window too low for the page, a field refused where it lies scrolled out of sight, by Apply or by a
// change of tab that applies: it comes back into view on its tab with the focus.
TEST(RefusedControlScrollTest, ARefusedFieldOnAScrolledPageComesIntoViewWithTheFocus)
{
    struct Case
    {
        int kind;
        const char* field;
        const char* typed;
        // Whether the page scrolls the field out of sight in the low window (the KP page is short).
        bool scrolls;
    };
    const Case cases[] = {
        {TrxKind::GranitPU, "SpinEditTitPollTime", "0", true},
        {TrxKind::GranitPU, "EditMeandrIn", "GG", true},
        {TrxKind::GranitPU, "EditMeandrOut", "1 2", true},
        {TrxKind::GranitPU, "EditPreamble", "X", true},
        {TrxKind::GranitKP, "EditMeandrIn", "GG", false},
        {TrxKind::GranitKP, "EditPreamble", "X", true},
    };
    TGranitClients clients;
    TGranitClient* client = clients.Add();
    client->SetDisableTITPoll(false);
    client->SetTITPollPeriod(5000);
    PageHarness h;
    h.frame()->resize(900, 280);
    for (const Case& c : cases) {
        for (const bool byTab : {false, true}) {
            SCOPED_TRACE(std::string(c.field) + (byTab ? " by a change of tab" : " by Apply") + " on page " +
                         std::to_string(c.kind));
            TPropertyFrame* page = h.Bind<TPropertyFrame>(c.kind, client);
            ASSERT_TRUE(page);
            auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("Pages"));
            ASSERT_TRUE(tabs);
            auto* field = h.find<QWidget>(QString::fromLatin1(c.field));
            ASSERT_TRUE(field);
            showControl(field);
            retypeText(field, QString::fromLatin1(c.typed));
            const qsizetype before = h.errors().size();
            if (byTab) {
                // Another tab's title clicked: the change applies first.
                const int other = tabs->currentIndex() == 0 ? 1 : 0;
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                                  tabs->tabBar()->tabRect(other).center());
            } else {
                ASSERT_EQ(scrollAway(field), c.scrolls);
                page->ApplyButton()->setFocus();
                h.Apply();
            }
            QCoreApplication::processEvents();
            ASSERT_EQ(h.errors().size(), before + 1);
            EXPECT_TRUE(field->isVisible());
            EXPECT_TRUE(inEveryView(field));
            QWidget* focus = page->window()->focusWidget();
            EXPECT_TRUE(focus && (focus == field || field->isAncestorOf(focus)));
            h.frame()->SetPageModified(true);
            h.Cancel();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, RefusedControlTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
