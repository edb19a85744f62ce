/*
 * A group box that stacks one radio button per item and reports the user's choice as an item
 * index. The buttons exclude each other through their shared parent. m_buttons keeps them in item
 * order, which is the order ItemIndex and SetItemIndex count by.
 */
#include "pages/radiogroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(QStringLiteral("Item%1").arg(i));
        layout->addWidget(button);
        m_buttons.push_back(button);
        // clicked is forwarded, not toggled, so setChecked from SetItemIndex or load code never
        // emits clicked(i).
        connect(button, &QRadioButton::clicked, this, [this, i] { emit clicked(i); });
    }
    layout->addStretch(1);
}

int RadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return int(i);
    }
    return -1;
}

void RadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < Count()) {
        m_buttons[size_t(index)]->setChecked(true);
        return;
    }
    // Each button goes through uncheckAll, because the checked one cannot be cleared while it is
    // auto-exclusive. Example: three items and index 3 leave all three unchecked.
    for (QRadioButton* button : m_buttons)
        uncheckAll({button});
}

void RadioGroup::uncheckAll(std::initializer_list<QRadioButton*> buttons)
{
    for (QRadioButton* button : buttons) {
        // An exclusive button cannot be unchecked while it is the checked one of its siblings.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}
