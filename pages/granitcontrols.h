#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;
class VclSpinEdit;

// Controls the two Granit device pages (the polled device and the KP) share.

// The stored form of a hexadecimal framing text: trimmed, upper case, with one "0" in front of an odd
// number of digits, so that every pair of digits is one byte.
QString NormalizeHex(const QString& text);

// A line edit for a hexadecimal framing text: letters are entered in upper case, and the text turns red
// while its trimmed form is not hexadecimal (an empty text is fine).
QLineEdit* NewHexEdit(QWidget* parent, const char* name);
// Raises message (formatted with the text as typed) when the trimmed text is not hexadecimal, and
// "Поле "<label>" длиннее 510 шестнадцатеричных цифр" when its stored form would not fit the controller
// file's one-byte count of bytes.
void CheckHexField(const QLineEdit* edit, const QString& message, const QString& label);
// The edit shows nothing when the field is marked empty, else the stored text in its stored form.
void LoadHexField(QLineEdit* edit, const QString& text, bool empty);

// An IEC start address edited by a check box ("greater than 0") and a spin without limits. Loading checks
// the box for a non-zero address and sets the spin only then (it keeps what it showed otherwise); the
// caller runs the box's click rule afterwards. Reading gives the spin's value while the box is checked,
// else 0; a checked negative value is refused, the field being unsigned.
void LoadStartAddress(QCheckBox* check, VclSpinEdit* spin, quint32 address);
quint32 ReadStartAddress(const QCheckBox* check, const VclSpinEdit* spin);
