/*
 * Small helpers that the pages share. They draw red text through the control's own palette, apply
 * enable rules, bind buttons to window actions, and map combos to stored numbers. The combo
 * helpers keep the value loaded last in a dynamic property of the combo itself.
 */
#include "pages/pagecontrols.h"

#include <QComboBox>
#include <QVariant>

#include "editor/configframe.h"
#include "editor/propertyframe.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QWidget>

void SetRedText(QWidget* control, bool red)
{
    QPalette palette = control->palette();
    // Only the Active and Inactive groups are set, so a disabled control keeps its disabled
    // colour. Switched off, the colours come back from the application palette for this control.
    const QColor colour = red ? QColor(Qt::red) : QApplication::palette(control).color(QPalette::Text);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText,
                         red ? colour : QApplication::palette(control).color(group, QPalette::ButtonText));
    }
    control->setPalette(palette);
}

bool HasRedText(const QWidget* control)
{
    return control->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red);
}

void EnableWhenChecked(bool checked, std::initializer_list<QWidget*> controls)
{
    for (QWidget* control : controls)
        SetControlEnabled(control, checked);
}

void FollowAction(QAbstractButton* button, const TPropertyFrame* page, const char* actionName)
{
    TConfigFrame* frame = page->ConfigFrame();
    if (!frame)
        return;
    if (auto* action = frame->findChild<QAction*>(QString::fromLatin1(actionName)))
        SetButtonAction(button, action);
}

namespace {
const char* const kLoadedComboValue = "tervixLoadedValue";
} // namespace

void LoadComboValue(QComboBox* combo, int value, int first)
{
    const int index = value - first;
    // With first 1 and three items, value 5 gives index 4, so nothing is selected and ComboValue
    // returns the stored 5; value 2 selects index 1.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    combo->setProperty(kLoadedComboValue, value);
}

int ComboValue(const QComboBox* combo, int first)
{
    const int index = combo->currentIndex();
    if (index < 0) {
        const QVariant loaded = combo->property(kLoadedComboValue);
        if (loaded.isValid())
            return loaded.toInt();
    }
    return index + first;
}
