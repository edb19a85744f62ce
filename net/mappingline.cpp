/*
 * Parses one line of a controller's signal list into an IEC address map entry. It strips the
 * comment first, then reads the record type, the address, the supplier reference and an optional
 * invert flag. At the first part that does not fit it raises Exception with a reason, and
 * ESignalListLine wraps such a reason with the line number and text.
 */
#include "net/mappingline.h"

#include "model/iecaddressmap.h"
#include "model/sysutils.h"

namespace {

const QString kNoColon = QStringLiteral("Не найдено \":\"");
const QString kBadRecordType = QStringLiteral("Неверный тип записи \"%s\"");
const QString kNoEquals = QStringLiteral("Не найдено \"=\"");
const QString kBadAddress = QStringLiteral("Для типа %s указан неверный адрес \"%s\"");
const QString kBadFlag = QStringLiteral("Неверный флаг \"%s\"");
const QString kLineRefused = QStringLiteral("Строка %d \"%s\": %s");

// Decimal, "$" hexadecimal or "0x" hexadecimal; an IEC address is never negative.
bool convertAddress(const QString& text, quint32& address)
{
    QString digits = text;
    // "0x1F" becomes "$1F", which the integer conversion reads as hexadecimal.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits.replace(0, 2, u'$');
    qint32 value = 0;
    if (!TryStrToInt(digits, value) || value < 0)
        return false;
    address = quint32(value);
    return true;
}

} // namespace

ESignalListLine::ESignalListLine(int line, const QString& text, const QString& reason)
    : Exception(Format(kLineRefused, line, QuotedText(text), reason)), m_line(line), m_text(text),
      m_reason(reason)
{
}

void ParseMappingLine(const QString& line, TIECAddressEntry& entry)
{
    QString rest = line;
    const qsizetype quote = rest.indexOf(u'\'');
    const qsizetype slashes = rest.indexOf(QLatin1String("//"));
    qsizetype marker = -1;
    int markerLength = 0;
    // The comment starts at whichever marker comes first: in "S: 1 = a\b ' x // y" the quote wins
    // and the comment is " x // y".
    if (quote >= 0 && (slashes < 0 || quote < slashes)) {
        marker = quote;
        markerLength = 1;
    } else if (slashes >= 0) {
        marker = slashes;
        markerLength = 2;
    }
    if (marker >= 0) {
        entry.SetComment(rest.mid(marker + markerLength));
        rest.truncate(marker);
    }
    if (Trim(rest).isEmpty())
        return;

    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        throw Exception(kNoColon);
    // The text before the colon is compared as it stands, not trimmed; only "S" and "T", as
    // SameText matches them, are accepted.
    const QString type = rest.left(colon);
    if (SameText(type, QStringLiteral("S")))
        entry.SetSourceType(IecSourceTS);
    else if (SameText(type, QStringLiteral("T")))
        entry.SetSourceType(IecSourceTIT);
    else
        throw Exception(Format(kBadRecordType, QuotedText(type)));
    rest.remove(0, colon + 1);

    const qsizetype equals = rest.indexOf(u'=');
    if (equals < 0)
        throw Exception(kNoEquals);
    const QString addressText = Trim(rest.left(equals));
    quint32 address = 0;
    if (!convertAddress(addressText, address))
        throw Exception(Format(kBadAddress, QuotedText(type), QuotedText(addressText)));
    entry.SetIECAddress(address);
    rest = Trim(rest.mid(equals + 1));

    // The source is everything up to the first comma, including any blanks before it; for T
    // records anything after the comma is ignored.
    const qsizetype comma = rest.indexOf(u',');
    entry.SetSource(comma < 0 ? rest : rest.left(comma));
    entry.SetConversion(IecConversionNone);
    if (comma < 0 || entry.SourceType() != IecSourceTS)
        return;
    const QString flag = Trim(rest.mid(comma + 1));
    if (flag.isEmpty())
        return;
    if (!SameText(flag, QStringLiteral("I")))
        throw Exception(Format(kBadFlag, QuotedText(flag)));
    entry.SetConversion(IecConversionInvert);
}
