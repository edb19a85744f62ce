#include "pages/vclspinedit.h"

#include "model/sysutils.h"

#include <QLineEdit>
#include <QStyleOptionSpinBox>

#include <algorithm>

VclSpinEdit::VclSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(true);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, &VclSpinEdit::changed);
}

void VclSpinEdit::SetLimits(int min, int max)
{
    m_min = min;
    m_max = max;
}

int VclSpinEdit::Value() const
{
    qint32 value = 0;
    return TryStrToInt(text(), value) ? value : m_min;
}

int VclSpinEdit::CheckValue(int value) const
{
    if (m_min == m_max)
        return value;
    return std::clamp(value, m_min, std::max(m_min, m_max));
}

void VclSpinEdit::SetValue(int value)
{
    SetText(QString::number(CheckValue(value)));
}

void VclSpinEdit::SetText(const QString& text)
{
    lineEdit()->setText(text);
}

void VclSpinEdit::stepBy(int steps)
{
    const qint64 next = qint64(Value()) + qint64(steps) * m_increment;
    SetValue(int(std::clamp<qint64>(next, INT_MIN, INT_MAX)));
    selectAll();
}

QValidator::State VclSpinEdit::validate(QString&, int&) const
{
    // Any text may stand while the user types; it is read by Value()'s rule.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled VclSpinEdit::stepEnabled() const
{
    // A step is always taken and then brought into the limits, also from a value typed beyond them.
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

void VclSpinEdit::focusInEvent(QFocusEvent* event)
{
    QAbstractSpinBox::focusInEvent(event);
    emit focusEntered();
}

void VclSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // The text stays as typed: a value the page cannot store is refused at apply, never replaced.
    QAbstractSpinBox::focusOutEvent(event);
}

QSize VclSpinEdit::sizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    QString widest = QStringLiteral("00000");
    for (const int limit : {m_min, m_max}) {
        const QString text = QString::number(limit);
        if (text.size() > widest.size())
            widest = text;
    }
    const int h = lineEdit()->sizeHint().height();
    const int w = fm.horizontalAdvance(widest + u'0') + 4;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QSize hint = style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(w, h), this);
    // The edit field the style leaves inside the frame must hold the text whole.
    option.rect = QRect(QPoint(0, 0), hint);
    const QRect field =
        style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, this);
    const int missing = lineEdit()->minimumSizeHint().height() - field.height();
    if (missing > 0)
        hint.rheight() += missing;
    return hint;
}

QSize VclSpinEdit::minimumSizeHint() const
{
    return sizeHint();
}
