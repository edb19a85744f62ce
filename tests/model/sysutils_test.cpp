/*
 * Tests the text helpers and the exceptions they raise. Format and FormatList fill a pattern from
 * typed arguments, StrToInt and TryStrToInt parse decimal and $-prefixed hex text under strict
 * rules, Trim drops control characters and spaces, CompareText and SameText ignore case, and
 * QuotedText shortens long text. One group checks that messages from document reading, address
 * parsing and parameter-file writing quote at most 60 characters of an outside text. QString
 * results are turned into std::string so gtest can print them.
 */
#include "model/sysutils.h"

#include "model/binarystream.h"
#include "model/document.h"
#include "model/helpers.h"
#include "model/streaming.h"
#include "model/tervix.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// QString has no gtest printer; compare as UTF-8 so a failure shows readable text.
std::string str(const QString& s)
{
    return s.toStdString();
}

// Example: "%6.3d" with -5 pads the digits to 005, adds the sign to make -005, and right-aligns
// that to width 6. Width is only a minimum, so 12345 in "%2d" is not cut. In "%1:s %0:s %s", the
// plain %s takes the argument after the last indexed one, index 1, which gives "b a b".
TEST(SysUtils, FormatDirectives)
{
    struct Case
    {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%d строк", {5}, "5 строк"},
        {"%.2d:%.2d", {7, 30}, "07:30"},
        {"%.2d", {123}, "123"},
        {"%.3d", {-5}, "-005"},
        {"[%4d]", {42}, "[  42]"},
        {"[%-4d]", {42}, "[42  ]"},
        {"[%6.3d]", {-5}, "[  -005]"},
        {"[%2d]", {12345}, "[12345]"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%d", {std::numeric_limits<quint64>::max()}, "18446744073709551615"},
        // %u and %x show the bits of the argument's own width, narrow types counting as 32-bit.
        {"%u", {qint32(-1)}, "4294967295"},
        {"%u", {qint16(-1)}, "4294967295"},
        {"%u", {qint64(-1)}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%X", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {quint8(200)}, "C8"},
        {"%s=%d", {"Имя", 3}, "Имя=3"},
        {"%s", {QStringLiteral("Гранит")}, "Гранит"},
        {"%.3s|%5s|%-5s|", {"abcdef", "ab", "ab"}, "abc|   ab|ab   |"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%D %S", {1, "x"}, "1 x"},
        {"секунда", {5}, "секунда"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(str(FormatList(QString::fromUtf8(c.pattern), c.args)), c.expected);
    }
}

TEST(SysUtils, FormatVariadicTakesMixedArguments)
{
    // Arguments of different integer types and a QString mix in one call.
    EXPECT_EQ(str(Format(QStringLiteral("%d.%d.%d.%d"), quint8(192), quint8(168), 0, 1)), "192.168.0.1");
    EXPECT_EQ(str(Format(QStringLiteral("%s: %u"), QStringLiteral("Блок"), 7u)), "Блок: 7");
}

TEST(SysUtils, FormatIgnoresTheUserLocale)
{
    const QLocale saved;
    // The default locale is restored before the check, so a failing expectation cannot leave
    // Russian as the default for later tests.
    QLocale::setDefault(QLocale(QLocale::Russian));
    // -1 through %u gives the 32-bit 4294967295. -1234567 is eight characters, so %8d adds no
    // padding. The output must show no digit grouping.
    const QString text = Format(QStringLiteral("%d %u %8d"), 1234567, -1, -1234567);
    QLocale::setDefault(saved);
    EXPECT_EQ(str(text), "1234567 4294967295 -1234567");
}

// Each message quotes the whole pattern. "%2:d" with two arguments fails because indexes count
// from 0. A trailing "%" or "%5" with no letter is an invalid directive.
TEST(SysUtils, FormatRaisesOnBadDirectiveOrArgument)
{
    struct Case
    {
        const char* pattern;
        std::vector<FormatArg> args;
        const char* message;
    };
    const Case cases[] = {
        {"%d", {}, "No argument for format '%d'"},
        {"%d и %d", {1}, "No argument for format '%d и %d'"},
        {"%2:d", {1, 2}, "No argument for format '%2:d'"},
        {"%d", {"x"}, "Format '%d' invalid or incompatible with argument"},
        {"%x", {"x"}, "Format '%x' invalid or incompatible with argument"},
        {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
        {"100%", {1}, "Format '100%' invalid or incompatible with argument"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        try {
            FormatList(QString::fromUtf8(c.pattern), c.args);
            // This is reached only if nothing was thrown. Another exception type would escape the
            // catch and fail the test.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(str(e.Message()), c.message);
        }
    }
}

// Only characters with codes 0 to 32 are removed, and only at the ends, so inner blanks such as "a
// \t b" remain.
TEST(SysUtils, TrimRemovesEveryCharacterBelow33)
{
    struct Case
    {
        QString text;
        const char* trimmed;
        const char* left;
        const char* right;
    };
    const Case cases[] = {
        {QStringLiteral("\t a \n"), "a", "a \n", "\t a"},
        // Character 1 is not white space to QString::trimmed(), yet it must go.
        {QStringLiteral("\x01x\x01"), "x", "x\x01", "\x01x"},
        {QStringLiteral("\r\n\t \x1f"), "", "", ""},
        {QString(), "", "", ""},
        {QStringLiteral("a \t b"), "a \t b", "a \t b", "a \t b"},
        // A no-break space is 160 and stays, unlike with QString::trimmed().
        {QStringLiteral("\u00A0Гранит\u00A0"), "\u00A0Гранит\u00A0", "\u00A0Гранит\u00A0",
         "\u00A0Гранит\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        EXPECT_EQ(str(Trim(c.text)), c.trimmed);
        EXPECT_EQ(str(TrimLeft(c.text)), c.left);
        EXPECT_EQ(str(TrimRight(c.text)), c.right);
    }
}

// Leading spaces are allowed but tabs and trailing spaces are not. A sign may come before $. Hex
// up to eight digits wraps into qint32, so $FFFFFFFF gives -1, while decimal 2147483648 is
// refused. Only ASCII digits count.
TEST(SysUtils, StrToIntFollowsTheStrictRules)
{
    struct Case
    {
        QString text;
        std::optional<qint32> value; // nullopt: not an integer
    };
    const Case cases[] = {
        {QStringLiteral("0"), 0},
        {QStringLiteral("-12"), -12},
        {QStringLiteral("+12"), 12},
        {QStringLiteral(" 7"), 7},
        {QStringLiteral("   -7"), -7},
        {QStringLiteral("000000000000042"), 42},
        {QStringLiteral("$FF"), 255},
        {QStringLiteral("$ff"), 255},
        {QStringLiteral("-$10"), -16},
        {QStringLiteral("$7FFFFFFF"), 2147483647},
        {QStringLiteral("$FFFFFFFF"), -1},
        {QStringLiteral("$80000000"), std::numeric_limits<qint32>::min()},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("-2147483648"), std::numeric_limits<qint32>::min()},
        {QStringLiteral("2147483648"), std::nullopt},
        {QStringLiteral("-2147483649"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
        {QStringLiteral("$100000000"), std::nullopt},
        {QStringLiteral("7 "), std::nullopt},
        {QStringLiteral("\t7"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("$"), std::nullopt},
        {QStringLiteral("- 7"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral("1 2"), std::nullopt},
        {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("$FG"), std::nullopt},
        {QStringLiteral("1.0"), std::nullopt},
        {QStringLiteral("１２"), std::nullopt}, // full-width digits
        {QStringLiteral("٣"), std::nullopt},    // Arabic-Indic three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        // 12345 is a sentinel that shows out is left untouched when parsing fails.
        qint32 out = 12345;
        EXPECT_EQ(TryStrToInt(c.text, out), c.value.has_value());
        EXPECT_EQ(out, c.value.value_or(12345)); // untouched on failure
        if (c.value) {
            EXPECT_EQ(StrToInt(c.text), *c.value);
        } else {
            try {
                StrToInt(c.text);
                ADD_FAILURE() << "no exception";
            } catch (const EConvertError& e) {
                // The message quotes the text exactly as given, spaces included.
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(c.text));
            }
        }
    }
}

// In 64 bits, $FFFFFFFF fits as the positive 4294967295 instead of wrapping to -1. Sixteen F
// digits wrap to -1, and a seventeenth digit is refused.
TEST(SysUtils, StrToInt64UsesTheFull64Bits)
{
    struct Case
    {
        QString text;
        std::optional<qint64> value;
    };
    const Case cases[] = {
        {QStringLiteral("2147483648"), 2147483648LL},
        {QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("-9223372036854775808"), std::numeric_limits<qint64>::min()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QStringLiteral("$FFFFFFFF"), 4294967295LL},
        {QStringLiteral("$FFFFFFFFFFFFFFFF"), -1},
        {QStringLiteral("$10000000000000000"), std::nullopt},
        {QStringLiteral(" -12"), -12},
        {QStringLiteral("-12 "), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        qint64 out = 12345;
        EXPECT_EQ(TryStrToInt64(c.text, out), c.value.has_value());
        EXPECT_EQ(out, c.value.value_or(12345));
        if (c.value) {
            EXPECT_EQ(StrToInt64(c.text), *c.value);
        } else {
            EXPECT_THROW(StrToInt64(c.text), EConvertError);
        }
    }
}

// Case folding covers Cyrillic, including Ё. "КП" sorts after "гранит" because К follows г once
// case is ignored. A leading space is compared, not skipped, and sorts before letters.
TEST(SysUtils, TextComparisonIgnoresCaseButNotSpaces)
{
    struct Case
    {
        QString a;
        QString b;
        int sign;
    };
    const Case cases[] = {
        {QStringLiteral("Гранит"), QStringLiteral("гРАНИТ"), 0},
        {QStringLiteral("Ёлка"), QStringLiteral("ёЛКА"), 0},
        {QStringLiteral("abc"), QStringLiteral("ABC"), 0},
        {QStringLiteral("abc"), QStringLiteral("ABD"), -1},
        {QStringLiteral("КП"), QStringLiteral("гранит"), 1},
        {QStringLiteral(" a"), QStringLiteral("a"), -1},
        {QString(), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.a + u'|' + c.b));
        const int order = CompareText(c.a, c.b);
        // Only the sign of CompareText is checked, reduced to -1, 0 or 1.
        EXPECT_EQ((order > 0) - (order < 0), c.sign);
        EXPECT_EQ(SameText(c.a, c.b), c.sign == 0);
    }
}

// Up to 60 characters stay whole, and a longer text keeps 60 followed by an ellipsis. After 59
// 'a', the surrogate pair would sit at positions 60 and 61, so cutting at 60 would split it and
// only 59 characters are kept. After 58 'a', the pair fills 59 and 60 and stays.
TEST(SysUtils, QuotedTextKeepsAShortPieceOfALongText)
{
    const QString sixty(60, u'ж');
    // U+1F600 as its surrogate pair.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct
    {
        const char* what;
        QString text;
        QString expected;
    } cases[] = {
        {"empty", QString(), QString()},
        {"sixty characters stay whole", sixty, sixty},
        {"sixty-one are cut", sixty + u'я', sixty + u'…'},
        {"a megabyte is cut", QString(1 << 20, u'9'), QString(60, u'9') + u'…'},
        {"a pair across the cut is not split", QString(59, u'a') + smile + u'b', QString(59, u'a') + u'…'},
        {"a pair just before the cut stays", QString(58, u'a') + smile + u'b',
         QString(58, u'a') + smile + u'…'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(str(QuotedText(c.text)), str(c.expected));
    }
}

// Wherever a message quotes a text from outside, a megabyte of it becomes a short piece: the message box
// and the log pane showing such a message would otherwise hold the window up for a minute.
TEST(SysUtils, MessagesQuoteAShortPieceOfALongOutsideText)
{
    // 1 << 20 is 1048576 characters, about a megabyte of text.
    const QString digits(1 << 20, u'9');
    const QString letters(1 << 20, u'Ж');
    // Returns the message of any Exception, or an empty string when nothing is thrown, so a
    // missing error shows up as a mismatch.
    const auto messageOf = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    const auto openDocument = [](const QString& value) {
        const QByteArray text =
            "object TTervixDoc\r\n  Tervixs = <\r\n    item\r\n      DebugPort = " + value.toLatin1() +
            "\r\n    end>\r\nend\r\n";
        TTervixDoc doc;
        ReadComponentBytes(doc, text, TStreamFormat::Text, [](const QString&, bool&) {});
    };
    // clientFiles chooses between writing the client files and asking for a single parameter file.
    // Both writers are thrown away, because only the error message matters.
    const auto writeFile = [](const std::function<void(TTervix&)>& setup, bool clientFiles) {
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        setup(t);
        TBinaryWriter data;
        TBinaryWriter map;
        if (clientFiles) {
            t.WriteClientFiles(data, map);
        } else {
            QString name;
            t.GetParamFile(3, name, false, data);
        }
    };
    const struct
    {
        const char* what;
        std::function<void()> action;
        QString expected;
    } cases[] = {
        {"document integer", [&] { openDocument(digits); },
         QStringLiteral("'%1…' is not a valid integer value on line 4").arg(digits.left(60))},
        {"document float", [&] { openDocument(digits + QStringLiteral(".5")); },
         QStringLiteral("'%1…' is not a valid floating point value on line 4").arg(digits.left(60))},
        {"integer text", [&] { StrToInt(digits); },
         QStringLiteral("'%1…' is not a valid integer value").arg(digits.left(60))},
        {"address text",
         [&] {
             std::array<quint8, 4> bytes;
             // A megabyte of letters is no address, so the message quotes a cut piece of it.
             StrToIPBytes(letters, bytes);
         },
         QStringLiteral("Неверный адрес IP '%1…'").arg(letters.left(60))},
        {"device name in a parameter file",
         [&] { writeFile([&](TTervix& t) { t.Kompas().Devices().Add()->SetName(letters); }, false); },
         QStringLiteral("Параметры контроллера: Имя устройства %1… длинее 8 символов").arg(letters.left(60))},
        {"map source in client.map",
         [&] {
             // The controller name and the map source both reach the message, and each is cut to
             // 60 characters.
             writeFile(
                 [&](TTervix& t) {
                     t.SetName(letters);
                     TServer& server = *t.Servers().Add();
                     server.SetIP(QStringLiteral("10.0.0.2"));
                     TClientSubscr& subscr = *server.Subscrs().Add();
                     subscr.SetKind(CSKindMap);
                     subscr.AddressMap().Add()->SetSource(digits);
                 },
                 true);
         },
         QStringLiteral("%1…: Поставщик 10.0.0.2: Неизвестный адрес источника данных данных: %2…")
             .arg(letters.left(60), digits.left(60))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(str(messageOf(c.action)), str(c.expected));
    }
}

// what() gives the message as UTF-8 bytes, so a handler for std::exception sees the same text.
TEST(SysUtils, ExceptionGivesItsMessageInUtf8)
{
    try {
        throw EReadError(QStringLiteral("Ошибка чтения"));
    } catch (const Exception& e) {
        EXPECT_EQ(str(e.Message()), "Ошибка чтения");
        EXPECT_STREQ(e.what(), "Ошибка чтения");
    }
}

} // namespace
