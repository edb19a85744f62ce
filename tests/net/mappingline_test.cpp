/*
 * Checks the parser that turns one line of the signal list into an address-map entry, and the
 * splitter that cuts a text into such lines. A line holds a type letter and colon, an address, an
 * equals sign, the source name, an optional flag after a comma, and an optional comment. Good
 * lines set type, address, source, conversion and comment and leave the source address and bit at
 * zero; blank and comment-only lines change nothing else. A bad line raises an Exception whose
 * message names the faulty part, quoting at most its first 60 characters followed by an ellipsis.
 */
#include "model/iecaddressmap.h"
#include "model/sysutils.h"
#include "net/mappingline.h"

#include <gtest/gtest.h>

namespace {

// The type letter works in either case (S gives TS, T gives TIT), and the address takes decimal, $
// hex or 0x hex. Only after a TS entry does a flag I, in either case, mean inversion; an empty
// flag is allowed. The first // or apostrophe starts the comment, and the rest is kept verbatim,
// so "'x // y" keeps "x // y".
TEST(MappingLine, LinesOfTheSignalList)
{
    struct Case
    {
        QString line;
        TIecSourceType type;
        quint32 address;
        QString source;
        TIecConversion conversion;
        QString comment;
    };
    const Case cases[] = {
        {QStringLiteral("S: 10 = КП1\\TS1"),
         IecSourceTS,
         10,
         QStringLiteral("КП1\\TS1"),
         IecConversionNone,
         {}},
        {QStringLiteral("s:$1F=a\\b,i"), IecSourceTS, 31, QStringLiteral("a\\b"), IecConversionInvert, {}},
        {QStringLiteral("T: 0x10 = a\\b"), IecSourceTIT, 16, QStringLiteral("a\\b"), IecConversionNone, {}},
        // The blank before the comma stays part of the name that is asked for.
        {QStringLiteral("S: 1 = a\\b , I"), IecSourceTS, 1, QStringLiteral("a\\b "), IecConversionInvert, {}},
        // A measured value has no flag; whatever follows its comma is ignored.
        {QStringLiteral("T: 2 = a\\b, I"), IecSourceTIT, 2, QStringLiteral("a\\b"), IecConversionNone, {}},
        {QStringLiteral("T: 2 = a\\b, X"), IecSourceTIT, 2, QStringLiteral("a\\b"), IecConversionNone, {}},
        {QStringLiteral("S: 3 = a\\b, "), IecSourceTS, 3, QStringLiteral("a\\b"), IecConversionNone, {}},
        {QStringLiteral("S: 4 = 1234"), IecSourceTS, 4, QStringLiteral("1234"), IecConversionNone, {}},
        {QStringLiteral("S: 5 = a\\b // насос, 'пуск'"), IecSourceTS, 5, QStringLiteral("a\\b"),
         IecConversionNone, QStringLiteral(" насос, 'пуск'")},
        {QStringLiteral("S: 6 = a\\b 'x // y"), IecSourceTS, 6, QStringLiteral("a\\b"), IecConversionNone,
         QStringLiteral("x // y")},
        // Blank and comment-only lines leave a new entry as it is.
        {QString(), IecSourceTS, 0, QString(), IecConversionNone, {}},
        {QStringLiteral(" \t"), IecSourceTS, 0, QString(), IecConversionNone, {}},
        {QStringLiteral("  // только комментарий"), IecSourceTS, 0, QString(), IecConversionNone,
         QStringLiteral(" только комментарий")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // A fresh map per case, so the entry starts at its defaults, which blank lines must leave
        // as they are.
        TIECAddressMap map;
        TIECAddressEntry& entry = *map.Add();
        ASSERT_NO_THROW(ParseMappingLine(c.line, entry));
        EXPECT_EQ(entry.SourceType(), c.type);
        EXPECT_EQ(entry.IECAddress(), c.address);
        EXPECT_EQ(entry.Source(), c.source);
        EXPECT_EQ(entry.Conversion(), c.conversion);
        EXPECT_EQ(entry.Comment(), c.comment);
        // A text line never sets the source address or bit.
        EXPECT_EQ(entry.SourceAddress(), 0);
        EXPECT_EQ(entry.SourceBit(), 0);
    }
}

// Each case has one fault. The type is matched exactly, without trimming, so " S" and a Cyrillic
// letter are refused; an empty or negative address is refused; a flag must be a single I, so "I I"
// fails.
TEST(MappingLine, BadLinesNameWhatIsWrong)
{
    struct Case
    {
        QString line;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("S 1 = a\\b"), QStringLiteral("Не найдено \":\"")},
        {QStringLiteral(" S: 1 = a\\b"), QStringLiteral("Неверный тип записи \" S\"")},
        {QStringLiteral("ТС: 1 = a\\b"), QStringLiteral("Неверный тип записи \"ТС\"")},
        {QStringLiteral("S: 1 a\\b"), QStringLiteral("Не найдено \"=\"")},
        {QStringLiteral("T: 1x = a\\b"), QStringLiteral("Для типа T указан неверный адрес \"1x\"")},
        {QStringLiteral("S:  = a\\b"), QStringLiteral("Для типа S указан неверный адрес \"\"")},
        {QStringLiteral("S: -5 = a\\b"), QStringLiteral("Для типа S указан неверный адрес \"-5\"")},
        {QStringLiteral("S: 1 = a\\b, X"), QStringLiteral("Неверный флаг \"X\"")},
        {QStringLiteral("S: 1 = a\\b, I I"), QStringLiteral("Неверный флаг \"I I\"")},
        // Of a long part only the start is quoted.
        {QString(1 << 20, u'Ж') + QStringLiteral(": 1 = a\\b"),
         QStringLiteral("Неверный тип записи \"") + QString(60, u'Ж') + QStringLiteral("…\"")},
        {QStringLiteral("T: ") + QString(1 << 20, u'7') + QStringLiteral("x = a\\b"),
         QStringLiteral("Для типа T указан неверный адрес \"") + QString(60, u'7') + QStringLiteral("…\"")},
        {QStringLiteral("S: 1 = a\\b, ") + QString(1 << 20, u'I'),
         QStringLiteral("Неверный флаг \"") + QString(60, u'I') + QStringLiteral("…\"")},
    };
    for (const Case& c : cases) {
        // Only 80 characters go into the trace, so the million-character cases do not flood the
        // output.
        SCOPED_TRACE(c.line.left(80).toStdString());
        TIECAddressMap map;
        try {
            ParseMappingLine(c.line, *map.Add());
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Lines break at CRLF, LF or a lone CR, CRLF counting as one break. A final break ends the last
// line without starting another, so "\r\n" gives one empty line and "a\n\r" gives "a" and one
// empty line; an empty text gives no lines.
TEST(TextLines, SplitAsAStringListDoes)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("a"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {QStringLiteral("a\r\n\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\nb\rc\r\n"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a\n\r"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("\r\n"), {QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TextLines(c.text), c.lines);
    }
}

} // namespace
