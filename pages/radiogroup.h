#pragma once

#include <QGroupBox>

#include <initializer_list>
#include <vector>

class QRadioButton;

// A titled group of radio buttons whose item index is the stored value; -1 when none is checked.
// clicked() follows the user's clicks only: load code that relies on the handler calls it itself.
//
//   auto* group = new RadioGroup(QStringLiteral("Четность"), {"Нет", "Чет", "Нечет"}, this);
//   group->setObjectName("ParityGroup");
//   group->SetItemIndex(int(comm.Parity()));
//   connect(group, &RadioGroup::clicked, this, [this] { SetModified(true); });
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    int Count() const { return int(m_buttons.size()); }
    QRadioButton* Button(int index) const { return m_buttons.at(size_t(index)); }
    int ItemIndex() const;
    // -1 (or any index without a button) leaves every button unchecked.
    void SetItemIndex(int index);

    // Unchecks radio buttons that are not in a group of their own (they exclude each other by parent).
    static void uncheckAll(std::initializer_list<QRadioButton*> buttons);

signals:
    void clicked(int index);

private:
    std::vector<QRadioButton*> m_buttons;
};
