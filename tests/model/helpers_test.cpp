/*
 * Unit tests for the string and number helpers in model/helpers.h, written in the gtest table
 * style: each test lists input and expected output cases and loops over them. Each case is tagged
 * with SCOPED_TRACE, so a failure names its input. The cases cover hex conversion, Russian plural
 * forms, delimiter splitting, and splitting captions into name and number for natural sorting.
 * They also cover separator-agnostic float parsing, IPv4 and IEC address text, and the model code
 * tables. Only DefaultLocale changes global state, and it restores that state when the scope ends.
 */
#include "model/helpers.h"

#include "model/sysutils.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// QString has no gtest printer; compare as UTF-8 so a failure shows readable text.
std::string str(const QString& s)
{
    // toStdString produces UTF-8, so Cyrillic expectations can be written as plain narrow literals
    // in the tables.
    return s.toStdString();
}

// Converts a whole list so EXPECT_EQ compares vectors element by element and prints every piece on
// failure.
std::vector<std::string> strs(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(str(s));
    return out;
}

// Reduces any comparison result to -1, 0 or 1, because the tests only check the sign that
// CompareNameNumber returns, not its magnitude.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Sets the application's default locale for one scope.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // Default-constructed before the constructor body runs, so it captures the default locale in
    // force before setDefault replaces it; the destructor puts that saved locale back.
    QLocale m_saved;
};

TEST(Helpers, ByteToHexAndIsHex)
{
    EXPECT_EQ(str(ByteToHex(0)), "00");
    EXPECT_EQ(str(ByteToHex(10)), "0A");
    EXPECT_EQ(str(ByteToHex(0xA5)), "A5");
    EXPECT_EQ(str(ByteToHex(255)), "FF");

    struct Case
    {
        QString text;
        bool hex;
    };
    // The empty string counts as hex, and the case list treats every non-ASCII digit or letter as
    // non-hex, including full-width digits.
    const Case cases[] = {
        {QString(), true},
        {QStringLiteral("0123456789abcdefABCDEF"), true},
        {QStringLiteral("12g"), false},
        {QStringLiteral(" 12"), false},
        {QStringLiteral("Ф"), false},
        {QStringLiteral("１"), false}, // full-width digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        EXPECT_EQ(IsHexString(c.text), c.hex);
    }
}

TEST(Helpers, HexToIntReadsPairsFromTheRight)
{
    struct Case
    {
        QString text;
        quint32 value;
    };
    // Pairs are taken from the right and each is shifted 8 bits further, modulo 32. For example,
    // "FFFFFFFFFF" gives 0xFFFFFFFF plus 0xFF shifted by 0, which is 0x1000000FE, truncated to
    // 0xFE.
    const Case cases[] = {
        {QStringLiteral("1A"), 26},
        {QStringLiteral("1a"), 26},
        // An odd count of digits is read as if it had a leading zero.
        {QStringLiteral("A"), 10},
        {QStringLiteral("ABC"), 0xABC},
        {QStringLiteral("abcde"), 0xABCDE},
        {QStringLiteral("1234567"), 0x1234567},
        {QStringLiteral("0102"), 258},
        {QStringLiteral("FF"), 255},
        {QStringLiteral("FFFFFFFF"), 0xFFFFFFFF},
        {QString(), 0},
        // Characters that are not hexadecimal digits count as 0.
        {QStringLiteral("G1"), 0x01},
        {QStringLiteral("1G"), 0x10},
        {QStringLiteral("Ж1"), 0x01},
        // A leading space pairs with the padding zero; a space where a pair's high digit belongs is skipped
        // and the pair before it then ends in that space.
        {QStringLiteral(" 1A"), 26},
        {QStringLiteral("AB  CD"), 0xB0CD},
        // The fifth byte wraps onto the lowest bits and the sum carries past 32 bits.
        {QStringLiteral("0102030405"), 0x02030406},
        {QStringLiteral("0102030405060708090A"), 0x0A0C0F12},
        {QStringLiteral("FFFFFFFFFF"), 0xFE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        // The cast pins the result to 32 unsigned bits, so the wrap-around cases compare as
        // listed.
        EXPECT_EQ(quint32(HexToInt(c.text)), c.value);
    }
}

TEST(Helpers, FormatPluralPicksTheRussianForm)
{
    struct Case
    {
        qint32 n;
        const char* expected;
    };
    // The one, few and many forms follow the last digit, and 11 to 14 take the many form. Per the
    // expected strings, 111 and 112 take the one and few forms. Every negative value, including
    // the 32-bit minimum, takes the many form.
    const Case cases[] = {
        {0, "0 строк"},
        {1, "1 строку"},
        {2, "2 строки"},
        {4, "4 строки"},
        {5, "5 строк"},
        {10, "10 строк"},
        {11, "11 строк"},
        {12, "12 строк"},
        {14, "14 строк"},
        {20, "20 строк"},
        {21, "21 строку"},
        {22, "22 строки"},
        {25, "25 строк"},
        {111, "111 строку"},
        {112, "112 строки"},
        {-1, "-1 строк"},
        {-21, "-21 строк"},
        {-3, "-3 строк"},
        {std::numeric_limits<qint32>::min(), "-2147483648 строк"},
        {1001, "1001 строку"},
    };
    const QString many = QStringLiteral("%d строк");
    const QString one = QStringLiteral("%d строку");
    const QString few = QStringLiteral("%d строки");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // The number replaces %d in the chosen form, for example 21 with "%d строку" gives "21
        // строку".
        EXPECT_EQ(str(FormatPlural(c.n, many, one, few)), c.expected);
    }
}

TEST(Helpers, FormatPluralFormsWithoutNumberOrUnsigned)
{
    const QString many = QStringLiteral("секунд");
    const QString one = QStringLiteral("секунда");
    const QString few = QStringLiteral("секунды");
    // A form with no placeholder is returned as written, with only the choice of form depending on
    // the count.
    EXPECT_EQ(str(FormatPlural(1, many, one, few)), "секунда");
    EXPECT_EQ(str(FormatPlural(3, many, one, few)), "секунды");
    EXPECT_EQ(str(FormatPlural(15, many, one, few)), "секунд");
    // %u is substituted like %d.
    EXPECT_EQ(
        str(FormatPlural(21, QStringLiteral("%u поставщиков данных"), QStringLiteral("%u поставщик данных"),
                         QStringLiteral("%u поставщика данных"))),
        "21 поставщик данных");
}

TEST(Helpers, SplitStringKeepsInnerEmptyPieces)
{
    struct Case
    {
        QChar delimiter;
        QString text;
        std::vector<std::string> pieces;
        const char* rest;
    };
    // SplitString consumes the text in place. It returns every piece including the last non-empty
    // one, and leaves the last piece in the string. A trailing empty piece stays out of the list,
    // so "a," returns {"a"} and leaves "".
    const Case cases[] = {
        {u',', QStringLiteral("a,b,c"), {"a", "b", "c"}, "c"},
        {u',', QStringLiteral("a,,b"), {"a", "", "b"}, "b"},
        {u',', QStringLiteral(",a"), {"", "a"}, "a"},
        {u',', QStringLiteral("a,"), {"a"}, ""},
        {u',', QStringLiteral(","), {""}, ""},
        {u',', QStringLiteral(",,"), {"", ""}, ""},
        {u',', QString(), {}, ""},
        {u',', QStringLiteral("abc"), {"abc"}, "abc"},
        {u'\t', QStringLiteral("1\t2,5\tКП"), {"1", "2,5", "КП"}, "КП"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        QString s = c.text;
        // The string is passed by reference and modified, so the test works on a copy and checks
        // what remains afterward.
        EXPECT_EQ(strs(SplitString(c.delimiter, s)), c.pieces);
        EXPECT_EQ(str(s), c.rest);
    }
}

TEST(Helpers, SplitNameNumberFindsLeadingOrTrailingDigits)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    struct Case
    {
        QString caption;
        const char* name;
        qint32 number;
        bool numberFirst;
    };
    // Leading digits take priority over trailing ones, so "7КП15" yields 7 and keeps "КП15" as the
    // name. The name keeps whatever follows the digits, including a space. A caption with digits
    // in the middle but not at either end gets number 0.
    const Case cases[] = {
        {QStringLiteral("12 Гранит"), " Гранит", 12, true},
        {QStringLiteral("КП15"), "КП", 15, false},
        {QStringLiteral("Гранит"), "Гранит", 0, false},
        {QString(), "", 0, false},
        {QStringLiteral("123"), "", 123, true},
        {QStringLiteral("7КП15"), "КП15", 7, true},
        {QStringLiteral("КП007"), "КП", 7, false},
        {QStringLiteral("КП2 резерв"), "КП2 резерв", 0, false},
        {QStringLiteral("КП2147483647"), "КП", kMax, false},
        // Too long for 32 bits: saturates, because sorting must never fail.
        {QStringLiteral("КП2147483648"), "КП", kMax, false},
        {QStringLiteral("КП12345678901234567890"), "КП", kMax, false},
        {QStringLiteral("12345678901234567890 КП"), " КП", kMax, true},
        {QStringLiteral("КП٣"), "КП٣", 0, false}, // only 0 to 9 are digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.caption));
        // Each output starts with a value the call must overwrite, and the flag starts as the
        // opposite of the expected one. This proves that all three outputs are written on every
        // path, including the no-number case.
        QString name = QStringLiteral("old");
        qint32 number = -1;
        bool numberFirst = !c.numberFirst;
        SplitNameNumber(c.caption, name, number, numberFirst);
        EXPECT_EQ(str(name), c.name);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(numberFirst, c.numberFirst);
    }
}

TEST(Helpers, CompareNameNumberOrder)
{
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    struct Case
    {
        const char* what;
        QString name1;
        qint32 number1;
        bool first1;
        QString name2;
        qint32 number2;
        bool first2;
        int sign;
    };
    const QString a = QStringLiteral("а");
    // Captions with a leading number sort after all others. Two such captions compare by number
    // first, then by name. Other captions compare by name without regard to letter case, then by
    // number. The extreme-number cases would give the wrong sign if the numbers were compared by
    // subtracting in 32 bits.
    const Case cases[] = {
        {"number-first goes last", a, 1, true, QStringLiteral("я"), 99, false, 1},
        {"number-first goes last, reversed", QStringLiteral("я"), 99, false, a, 1, true, -1},
        {"both number-first: number decides", QStringLiteral("Б"), 1, true, a, 2, true, -1},
        {"both number-first: names on a tie", QStringLiteral("Б"), 1, true, a, 1, true, 1},
        {"neither: name decides", a, 9, false, QStringLiteral("Б"), 1, false, -1},
        {"neither: number on a tie", QStringLiteral("КП"), 2, false, QStringLiteral("кп"), 10, false, -1},
        {"letter case alone is equal", QStringLiteral("КП"), 5, false, QStringLiteral("кп"), 5, false, 0},
        {"extreme numbers do not overflow", a, kMax, false, a, kMin, false, 1},
        {"extreme numbers do not overflow, reversed", a, kMin, true, a, kMax, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sign(CompareNameNumber(c.name1, c.number1, c.first1, c.name2, c.number2, c.first2)),
                  c.sign);
    }
}

TEST(Helpers, CaptionsSortNaturally)
{
    // Builds the strict ordering std::sort needs from the two helpers: split each caption, then
    // ask whether the first compares below the second.
    const auto less = [](const QString& x, const QString& y) {
        QString name1, name2;
        qint32 number1 = 0, number2 = 0;
        bool first1 = false, first2 = false;
        SplitNameNumber(x, name1, number1, first1);
        SplitNameNumber(y, name2, number2, first2);
        return CompareNameNumber(name1, number1, first1, name2, number2, first2) < 0;
    };
    struct Case
    {
        QStringList captions;
        QStringList sorted;
    };
    // Trace of the first case: "Гранит" (no number) and "КП2" and "КП10" (trailing numbers) come
    // before "10 Гранит" (leading number). Of these three, "Гранит" sorts before "КП", and 2 sorts
    // before 10 numerically, not as text.
    const Case cases[] = {
        {{"10 Гранит", "КП10", "Гранит", "КП2"}, {"Гранит", "КП2", "КП10", "10 Гранит"}},
        {{"10 Гранит", "КП10", "кп3", "2 Гранит", "КП", "КП99999999999999999999", "КП2"},
         {"КП", "КП2", "кп3", "КП10", "КП99999999999999999999", "2 Гранит", "10 Гранит"}},
    };
    for (const Case& c : cases) {
        QStringList captions = c.captions;
        std::sort(captions.begin(), captions.end(), less);
        EXPECT_EQ(strs(captions), strs(c.sorted));
    }
}

TEST(Helpers, TryStrToFloatAnySepAcceptsEitherSeparator)
{
    struct Case
    {
        QString text;
        std::optional<double> value;
    };
    // Either '.' or ',' is a decimal separator, but only one may appear. Grouping marks, mixed
    // separators, nan, infinity, hex and values outside the double range are rejected. Surrounding
    // spaces and an exponent in either case are accepted.
    const Case cases[] = {
        {QStringLiteral("1.5"), 1.5},
        {QStringLiteral("1,5"), 1.5},
        {QStringLiteral("-2.25"), -2.25},
        {QStringLiteral("+3"), 3.0},
        {QStringLiteral("  1,5  "), 1.5},
        {QStringLiteral("1e3"), 1000.0},
        {QStringLiteral("1.5E-2"), 0.015},
        {QStringLiteral("1,5e+2"), 150.0},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("5."), 5.0},
        {QStringLiteral("1.5,2"), std::nullopt},
        {QStringLiteral("1,000.5"), std::nullopt},
        {QStringLiteral("1 000,5"), std::nullopt},
        {QStringLiteral("1\u00A0000,5"), std::nullopt},
        {QStringLiteral("1.000.000"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {QStringLiteral("NaN"), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("-infinity"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral(" "), std::nullopt},
        {QStringLiteral("."), std::nullopt},
        {QStringLiteral("-"), std::nullopt},
        {QStringLiteral("1e"), std::nullopt},
        {QStringLiteral("e5"), std::nullopt},
        {QStringLiteral("1.5x"), std::nullopt},
        {QStringLiteral("0x10"), std::nullopt},
        {QStringLiteral("1e400"), std::nullopt},
        {QStringLiteral("１.５"), std::nullopt}, // full-width digits
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::Russian)};
    for (const QLocale& locale : locales) {
        // The table is run under both the C and Russian default locales, to show that the result
        // does not depend on which decimal point the default locale uses.
        const DefaultLocale scope(locale);
        SCOPED_TRACE(str(QLocale().decimalPoint()));
        for (const Case& c : cases) {
            SCOPED_TRACE(str(c.text));
            // 42 is a sentinel: a failed parse must leave the output unchanged, which the value_or
            // check confirms.
            double value = 42.0;
            EXPECT_EQ(TryStrToFloatAnySep(c.text, value), c.value.has_value());
            EXPECT_DOUBLE_EQ(value, c.value.value_or(42.0)); // untouched on failure
        }
    }
    // Guards the premise of the second pass: if the Russian locale did not use a comma, that pass
    // would test nothing new.
    ASSERT_EQ(str(QLocale(QLocale::Russian).decimalPoint()), ",");
}

TEST(Helpers, StrToIPBytesAcceptsFourBytes)
{
    struct Case
    {
        QString text;
        std::array<quint8, 4> bytes;
    };
    // Parts may have leading zeros and leading spaces but no trailing ones, as the rejection cases
    // show.
    const Case cases[] = {
        {QStringLiteral("192.168.0.1"), {192, 168, 0, 1}},
        {QStringLiteral("0.0.0.0"), {0, 0, 0, 0}},
        {QStringLiteral("255.255.255.255"), {255, 255, 255, 255}},
        {QStringLiteral("010.001.000.099"), {10, 1, 0, 99}},
        // Each part follows the strict integer rules, which allow leading spaces.
        {QStringLiteral(" 10. 0.0.1"), {10, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        std::array<quint8, 4> bytes{};
        StrToIPBytes(c.text, bytes);
        EXPECT_EQ(bytes, c.bytes);
    }
    EXPECT_EQ(str(IPBytesToStr({192, 168, 0, 1})), "192.168.0.1");
    EXPECT_EQ(str(IPBytesToStr({255, 0, 10, 1})), "255.0.10.1");
}

TEST(Helpers, StrToIPBytesRejectsBadAddresses)
{
    struct Case
    {
        QString text;
        std::array<quint8, 4> bytesAfter; // what was stored before the bad part
    };
    // Bytes are stored as each part parses, and the exception stops at the first bad part.
    // "1.2.3.4.5" stores three bytes, because the fourth part still holds the rest of the text and
    // fails to parse.
    const Case cases[] = {
        {QStringLiteral("1.2.3"), {1, 2, 9, 9}},
        {QStringLiteral("1.2.3.256"), {1, 2, 3, 9}},
        {QStringLiteral("10.20.300.4"), {10, 20, 9, 9}},
        {QStringLiteral("1..3.4"), {1, 9, 9, 9}},
        {QStringLiteral("1.2.3."), {1, 2, 3, 9}},
        {QStringLiteral("a.b.c.d"), {9, 9, 9, 9}},
        {QStringLiteral("1.2.3.4.5"), {1, 2, 3, 9}},
        {QStringLiteral("-1.2.3.4"), {9, 9, 9, 9}},
        {QStringLiteral("1 .2.3.4"), {9, 9, 9, 9}},
        {QStringLiteral("1.2.3.4 "), {1, 2, 3, 9}},
        {QString(), {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        // The 9s mark bytes the call never reached.
        std::array<quint8, 4> bytes = {9, 9, 9, 9};
        try {
            StrToIPBytes(c.text, bytes);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            // The message quotes the whole input, not just the failing part.
            EXPECT_EQ(str(e.Message()), "Неверный адрес IP '" + str(c.text) + "'");
        }
        EXPECT_EQ(bytes, c.bytesAfter);
    }
}

TEST(Helpers, StrToIecAddr)
{
    struct Case
    {
        QString text;
        quint32 address;
    };
    // Blank text, the "not assigned" word in any letter case, and negative numbers all map to 0. A
    // '$' prefix reads hexadecimal, so "$10" is 16.
    const Case cases[] = {
        {QString(), 0},
        {QStringLiteral("   "), 0},
        {QStringLiteral(" \t"), 0},
        {QStringLiteral("не назначен"), 0},
        {QStringLiteral("НЕ НАЗНАЧЕН"), 0},
        {QStringLiteral("-5"), 0},
        {QStringLiteral("0"), 0},
        {QStringLiteral("1"), 1},
        {QStringLiteral(" 12"), 12},
        {QStringLiteral("$10"), 16},
        {QStringLiteral("2147483647"), 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.text));
        EXPECT_EQ(StrToIecAddr(c.text), c.address);
    }

    // The text is converted untrimmed, and the "not assigned" text must match exactly.
    const QString bad[] = {QStringLiteral("12a"), QStringLiteral("12 "), QStringLiteral(" не назначен"),
                           QStringLiteral("4294967295")};
    for (const QString& text : bad) {
        SCOPED_TRACE(str(text));
        try {
            StrToIecAddr(text);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            // A rejected address surfaces as EConvertError, whose message names the text as an
            // invalid integer.
            EXPECT_EQ(str(e.Message()), "'" + str(text) + "' is not a valid integer value");
        }
    }
}

TEST(Helpers, IecAddrToStr)
{
    // Address 0 is shown as the "not assigned" word, and the round trip below confirms that
    // StrToIecAddr reads that word back as 0.
    EXPECT_EQ(str(IecAddrToStr(0)), "не назначен");
    EXPECT_EQ(str(IecAddrToStr(1)), "1");
    EXPECT_EQ(str(IecAddrToStr(4294967295u)), "4294967295");
    EXPECT_EQ(StrToIecAddr(IecAddrToStr(0)), 0u);
}

TEST(Helpers, ModelTextsAndCodes)
{
    struct Case
    {
        TTervixModel model;
        const char* text;
        const char* code; // nullptr: no code
    };
    // Text and code differ for TervixModel3, whose code is "2". The unknown model has a display
    // text but no code, so ModelToCode returns false for it.
    const Case cases[] = {
        {TervixModel1, "1", "1"},
        {TervixModel3, "3", "2"},
        {TervixModel5, "5", "5"},
        {TervixModel9, "9", "9"},
        {TervixModelUnknown, "<Неизвестно>", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QStringLiteral("old");
        EXPECT_TRUE(ModelToStr(c.model, text));
        EXPECT_EQ(str(text), c.text);

        QString code = QStringLiteral("old");
        EXPECT_EQ(ModelToCode(c.model, code), c.code != nullptr);
        // On failure the code output keeps its prior value.
        EXPECT_EQ(str(code), c.code ? c.code : "old");
        if (c.code) {
            EXPECT_EQ(CodeToModel(code), c.model);
        }
    }

    // 7 lies between the listed models, so both lookups fail and the text shared by both calls
    // stays "old".
    const auto outside = static_cast<TTervixModel>(7);
    QString text = QStringLiteral("old");
    EXPECT_FALSE(ModelToStr(outside, text));
    EXPECT_FALSE(ModelToCode(outside, text));
    EXPECT_EQ(str(text), "old");
}

TEST(Helpers, CodeToModelWantsTheExactDigit)
{
    struct Case
    {
        QString code;
        TTervixModel model;
    };
    // Only an exact code digit matches. "3" is a model text, not a code, and any padding or extra
    // characters give the unknown model.
    const Case cases[] = {
        {QStringLiteral("1"), TervixModel1},
        {QStringLiteral("2"), TervixModel3},
        {QStringLiteral("5"), TervixModel5},
        {QStringLiteral("9"), TervixModel9},
        {QStringLiteral("3"), TervixModelUnknown},
        {QStringLiteral(" 2"), TervixModelUnknown},
        {QStringLiteral("2 "), TervixModelUnknown},
        {QStringLiteral("X2"), TervixModelUnknown},
        {QString(), TervixModelUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.code));
        EXPECT_EQ(CodeToModel(c.code), c.model);
    }
}

} // namespace
