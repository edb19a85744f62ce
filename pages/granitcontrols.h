#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;
class TGranitClient;
class TPeriodEditor;
class TPropertyFrame;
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
// file's one-byte count of bytes. An edit that shows its stored text cut (too long to edit) is not checked.
void CheckHexField(const QLineEdit* edit, const QString& message, const QString& label);
// The edit shows nothing when the field is marked empty, else the stored text in its stored form.
void LoadHexField(QLineEdit* edit, const QString& text, bool empty);

// Stores the framing texts in their stored form, each marked empty exactly when it is; a null edit, one
// that shows its stored text cut, or one that shows the field as loaded leaves its field alone.
void StoreHexFields(TGranitClient& client, const QLineEdit* meandrIn, const QLineEdit* meandrOut,
                    const QLineEdit* preamble);

// The TS and TIT poll periods: loaded with their flags (not disabled), stored with "disabled" = not
// checked; a period left as loaded is stored as loaded, with its flag.
void LoadPollPeriods(TPeriodEditor& ts, TPeriodEditor& tit, const TGranitClient& client);
void StorePollPeriods(const TPeriodEditor& ts, const TPeriodEditor& tit, TGranitClient& client);

// The four IEC start addresses of a device, each edited by a check box ("greater than 0") and a spin
// without limits. The spins of a fresh page, and of an address of 0, show these numbers.
inline constexpr int kFreshOnlineAddress = 5001;
inline constexpr int kFreshStartAddress = 1;
struct TStartAddressPair
{
    QCheckBox* Check;
    VclSpinEdit* Spin;
};
struct TGranitStartAddresses
{
    TStartAddressPair Ts;
    TStartAddressPair Tit;
    TStartAddressPair Tu;
    TStartAddressPair Online;
};
// Clicking a box enables its spin exactly when checked and marks the page modified.
void ConnectStartAddresses(const TGranitStartAddresses& pairs, TPropertyFrame* page);
// In the order TS, TIT, TU, link channel: a non-zero address checks the box and sets the spin, an address
// of 0 unchecks it and shows a fresh page's number (never one of the device shown before); the spin is
// enabled with its box.
void LoadStartAddresses(const TGranitStartAddresses& pairs, const TGranitClient& client);
// The spin's value while the box is checked, else 0; a checked negative value is refused, the fields being
// unsigned.
void StoreStartAddresses(const TGranitStartAddresses& pairs, TGranitClient& client);
// Reads the start addresses as StoreStartAddresses does, storing nothing: raises what it would raise.
void CheckStartAddresses(const TGranitStartAddresses& pairs);
