/*
 * Converts between integers held in the model and the text of line edits, spin edits and plain
 * strings, with a unit scale between them. Loading writes the value divided by the scale and
 * records the shown text and the full stored value as dynamic properties on the control. Reading
 * first compares the text with that record and returns the stored value untouched when they match.
 * Otherwise the text is parsed and checked against a range converted to typed units by ceiling and
 * floor division. A refusal marks the control through ShowRefusedControl and throws an Exception
 * carrying the formatted range message.
 */
#include "pages/intfield.h"

#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/helpers.h"
#include "model/sysutils.h"
#include "pages/vclspinedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <array>

namespace {

const QString kBadFieldValue =
    QStringLiteral("Недопустимое значение поля \"%s\": \"%s\"\r\nВозможные значения: %d..%d");
// Names of the dynamic properties that hold the text as loaded and the stored value behind it.
const char* const kLoadedText = "tervixLoadedText";
const char* const kLoadedValue = "tervixLoadedValue";

// Rounds toward negative infinity, unlike the / operator: for -7 and 2, q is -3 with remainder -1,
// and the signs differ, so the result is -4.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Ceiling by negation: ceilDiv(7, 2) is -floorDiv(-7, 2), which is -(-4), giving 4.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

bool unchangedSinceLoad(const QObject* control, const QString& text)
{
    const QVariant loaded = control->property(kLoadedText);
    // A control never loaded has no property, so its text always counts as changed.
    return loaded.isValid() && loaded.toString() == text;
}

// The value as stored when the control was loaded: a field shown in coarser units (milliseconds as whole
// seconds) keeps its remainder while the user leaves it alone.
void markLoaded(QObject* control, const QString& text, qint64 value)
{
    control->setProperty(kLoadedText, text);
    control->setProperty(kLoadedValue, value);
}

qint64 loadedValue(const QObject* control)
{
    return control->property(kLoadedValue).toLongLong();
}

} // namespace

QString BadFieldValueMessage(const QString& label, const QString& text, qint64 low, qint64 high)
{
    return Format(kBadFieldValue, label, text, low, high);
}

QString BadFieldValueMessage(const QString& label, const QString& text, const QString& low,
                             const QString& high)
{
    QString pattern = kBadFieldValue;
    // The same message with the bounds inserted as text, such as dotted addresses.
    pattern.replace(QStringLiteral("%d..%d"), QStringLiteral("%s..%s"));
    return Format(pattern, label, text, low, high);
}

void CheckIntRange(qint64 value, const QString& text, const QString& label, qint64 min, qint64 max,
                   qint64 scale)
{
    // Only whole typed values whose scaled result stays in min..max pass: min 1, max 4294967295
    // and scale 1000 give 1..4294967.
    const qint64 low = ceilDiv(min, scale);
    const qint64 high = floorDiv(max, scale);
    if (value < low || value > high)
        throw Exception(BadFieldValueMessage(label, text, low, high));
}

qint64 ReadIntText(const QString& text, const QString& label, qint64 min, qint64 max, qint64 scale)
{
    // A hexadecimal text keeps the 32 bits of the strict conversion ("$FFFFFFFF" is -1); a decimal number
    // beyond them is still a number, measured against the field's range like any other.
    static const QRegularExpression wholeNumber(QStringLiteral("^ *[+-]?[0-9]+$"));
    qint32 narrow = 0;
    qint64 value = 0;
    // The 32-bit conversion goes first, so hexadecimal text keeps its signed meaning.
    if (TryStrToInt(text, narrow)) {
        value = narrow;
    } else if (!wholeNumber.match(text).hasMatch()) {
        throw InvalidInteger(text);
    } else if (!TryStrToInt64(text, value)) {
        // A decimal whole number too long even for 64 bits gets the range message, not the
        // conversion error.
        throw Exception(BadFieldValueMessage(label, text, ceilDiv(min, scale), floorDiv(max, scale)));
    }
    CheckIntRange(value, text, label, min, max, scale);
    return value * scale;
}

void LoadIntField(QLineEdit* edit, qint64 value, qint64 scale)
{
    // Integer division truncates toward zero: 1500 ms with scale 1000 shows "1".
    const QString text = QString::number(value / scale);
    edit->setText(text);
    markLoaded(edit, text, value);
}

void LoadIntField(VclSpinEdit* spin, qint64 value, qint64 scale)
{
    // Shown as stored, beyond the spin's limits too: left untouched it is stored back unchanged.
    const QString text = QString::number(value / scale);
    spin->SetText(text);
    markLoaded(spin, text, value);
}

qint64 ReadIntField(const QLineEdit* edit, const QString& label, qint64 min, qint64 max, qint64 scale)
{
    const QString text = edit->text();
    if (unchangedSinceLoad(edit, text))
        return loadedValue(edit);
    return ReadShowingRefusal(edit, [&] { return ReadIntText(text, label, min, max, scale); });
}

qint64 ReadIntField(const VclSpinEdit* spin, const QString& label, qint64 min, qint64 max, qint64 scale)
{
    const QString text = spin->Text();
    qint64 value = 0;
    // Text that is no number never counts as unchanged, even if it matches what was loaded.
    const bool number = TryStrToInt64(text, value);
    if (number && unchangedSinceLoad(spin, text))
        return loadedValue(spin);
    qint64 low = ceilDiv(min, scale);
    qint64 high = floorDiv(max, scale);
    // A spin whose minimum equals its maximum is treated as having no limits of its own.
    if (spin->MinValue() != spin->MaxValue()) {
        low = std::max<qint64>(low, spin->MinValue());
        high = std::min<qint64>(high, spin->MaxValue());
    }
    // Text that is not a number and a number out of range get the same message, whose range
    // already includes the spin's limits.
    if (!number || value < low || value > high) {
        ShowRefusedControl(const_cast<VclSpinEdit*>(spin));
        throw Exception(BadFieldValueMessage(label, text, low, high));
    }
    return value * scale;
}

qint64 ReadIntField(const QLineEdit* edit, const QString& label, TFieldRange range, qint64 scale)
{
    return ReadIntField(edit, label, range.Min, range.Max, scale);
}

qint64 ReadIntField(const VclSpinEdit* spin, const QString& label, TFieldRange range, qint64 scale)
{
    return ReadIntField(spin, label, range.Min, range.Max, scale);
}

qint64 ReadIntText(const QString& text, const QString& label, TFieldRange range, qint64 scale)
{
    return ReadIntText(text, label, range.Min, range.Max, scale);
}

quint32 StrToUInt32(const QString& text)
{
    qint64 value = 0;
    // Accepts only 0..4294967295; a negative or larger number gets the same conversion error as
    // text that is no number.
    if (!TryStrToInt64(text, value) || value < 0 || value > qint64(0xFFFFFFFFu))
        throw InvalidInteger(text);
    return quint32(value);
}

QString ReadIPField(const QLineEdit* edit, const QString& label, const QString& stored)
{
    // Text cut for display cannot be checked or stored, so the stored address is returned instead.
    if (ShowsTextCut(*edit))
        return stored;
    const QString text = edit->text();
    try {
        std::array<quint8, 4> bytes{};
        // Only the validity check matters here: the bytes are discarded, and any Exception from
        // StrToIPBytes is replaced by the field message.
        StrToIPBytes(text, bytes);
    } catch (const Exception&) {
        ShowRefusedControl(const_cast<QLineEdit*>(edit));
        throw Exception(
            BadFieldValueMessage(label, text, QStringLiteral("0.0.0.0"), QStringLiteral("255.255.255.255")));
    }
    return text;
}
