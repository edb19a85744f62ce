#pragma once

#include <QAbstractSpinBox>

// A spin edit with the rules pages rely on:
//   - Value() reads the text as an integer; text that is not one reads as MinValue();
//   - a value the user typed outside MinValue()..MaxValue() stays as typed, also when the control loses
//     the focus: the page refuses it at apply (ReadIntField) instead of storing another value; a value
//     the program sets (SetValue) and an arrow step are brought into the limits;
//   - MinValue() == MaxValue() means no limits;
//   - changed() on every change of the text (typed or set), focusEntered() when it gets the focus.
//
//   auto* spin = new VclSpinEdit(this);
//   spin->setObjectName("SpinTimeoutFn2");
//   spin->SetLimits(30, 10000);
//   spin->SetValue(30);
//   connect(spin, &VclSpinEdit::changed, this, [this] { SetModified(true); });
class VclSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit VclSpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return m_min; }
    int MaxValue() const { return m_max; }
    // Setting a limit leaves the text as it is.
    void SetMinValue(int value) { m_min = value; }
    void SetMaxValue(int value) { m_max = value; }
    void SetLimits(int min, int max);
    // The step of the arrow buttons and keys (1 unless set).
    int Increment() const { return m_increment; }
    void SetIncrement(int value) { m_increment = value; }

    int Value() const;
    // Shows value brought into the limits.
    void SetValue(int value);
    // The value brought into the limits.
    int CheckValue(int value) const;

    // The text as it stands, whatever it holds.
    QString Text() const { return text(); }
    void SetText(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    void focusEntered();

protected:
    StepEnabled stepEnabled() const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_min = 0;
    int m_max = 0;
    int m_increment = 1;
};
