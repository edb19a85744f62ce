#pragma once

#include "model/files/fieldlimits.h"

#include <QString>

#include <limits>

class QLineEdit;
class VclSpinEdit;

// Integer fields of the pages: numbers typed into line edits, spin edits or grid cells and stored into
// model fields that hold fewer bits than the control (or that a parameter file writes narrower, or times
// 1000). A value outside the field's range is refused with
//   Недопустимое значение поля "<label>": "<text as typed>"
//   Возможные значения: <min>..<max>
// instead of being cut to its low bits. A text that is not an integer fails the strict conversion first.
// A field the user has not changed since it was loaded is stored as loaded, so a value from an old
// document in a hidden or disabled control never blocks an apply.
//
// A spin edit follows the same rule: its text is stored exactly as typed or refused with the message
// above, whose range is the field's narrowed by the spin's own limits. Text that is no number, or a
// number beyond 32 bits, is refused too instead of being read as the spin's minimum.
//
// scale is the factor from the typed unit to the stored one (1000 for seconds shown for milliseconds):
// min and max are in stored units, the message names the range in typed units.
//
//   LoadIntField(AddressEdit, modem.Address());
//   LoadIntField(SpinTimeoutFn2, modem.ActivityTimeoutFn2(), 1000);           // shows seconds
//   modem.SetAddress(quint8(ReadIntField(AddressEdit, "Адрес", 0, 255)));
//   modem.SetActivityTimeoutFn2(quint32(ReadIntField(SpinTimeoutFn2, "Таймаут (сек)", 0, 0xFFFFFFFF, 1000)));
void LoadIntField(QLineEdit* edit, qint64 value, qint64 scale = 1);
void LoadIntField(VclSpinEdit* spin, qint64 value, qint64 scale = 1);
qint64 ReadIntField(const QLineEdit* edit, const QString& label, qint64 min, qint64 max, qint64 scale = 1);
qint64 ReadIntField(const VclSpinEdit* spin, const QString& label, qint64 min, qint64 max, qint64 scale = 1);
// The same with the range a parameter-file writer accepts for the field.
qint64 ReadIntField(const QLineEdit* edit, const QString& label, TFieldRange range, qint64 scale = 1);
qint64 ReadIntField(const VclSpinEdit* spin, const QString& label, TFieldRange range, qint64 scale = 1);
// A grid cell or any other text: strict conversion, then the range.
qint64 ReadIntText(const QString& text, const QString& label, qint64 min, qint64 max, qint64 scale = 1);
qint64 ReadIntText(const QString& text, const QString& label, TFieldRange range, qint64 scale = 1);
// Raises the range message when value (in typed units) times scale lies outside min..max.
void CheckIntRange(qint64 value, const QString& text, const QString& label, qint64 min, qint64 max,
                   qint64 scale = 1);
// The range message itself.
QString BadFieldValueMessage(const QString& label, const QString& text, qint64 low, qint64 high);
QString BadFieldValueMessage(const QString& label, const QString& text, const QString& low,
                             const QString& high);

// The same, with the range taken from the model field's type (the stored value must fit it):
//   modem.SetAddress(ReadIntFieldOf<quint8>(AddressEdit, "Адрес"));
//   t.SetLinkTimeout(ReadIntFieldOf<quint32>(SpinEditLinkTimeout, "Таймаут связи", 1000));
template <class Field, class Control>
Field ReadIntFieldOf(const Control* control, const QString& label, qint64 scale = 1)
{
    return Field(ReadIntField(control, label, qint64(std::numeric_limits<Field>::min()),
                              qint64(std::numeric_limits<Field>::max()), scale));
}
template <class Field> Field ReadIntTextOf(const QString& text, const QString& label, qint64 scale = 1)
{
    return Field(ReadIntText(text, label, qint64(std::numeric_limits<Field>::min()),
                             qint64(std::numeric_limits<Field>::max()), scale));
}

// An unsigned 32-bit number: decimal (or "$" hex) text in 0..4294967295; anything else fails with the
// strict conversion's message.
quint32 StrToUInt32(const QString& text);

// An IPv4 address that a parameter file writes: the text is checked by the rule the file is written with
// and returned as typed, or refused with the field message (possible values 0.0.0.0..255.255.255.255).
// A field that shows its stored text cut (too long to edit) is not checked: stored comes back as it is.
QString ReadIPField(const QLineEdit* edit, const QString& label, const QString& stored);

// Milliseconds shown as whole seconds (truncating).
inline qint64 SecondsFromMs(qint64 ms)
{
    return ms / 1000;
}
