/*
 * Checks the pages' number-to-text functions under the C locale and the Russian one, each made the
 * default for its pass by DefaultLocale. Expected texts are written with '.' and have the locale's
 * decimal separator put in, so one table serves both locales. The second test also reads each text
 * back and compares it with the value it was made from.
 */
#include "pages/floattext.h"

#include "support/defaultlocale.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// General form: up to 15 significant digits, E notation from 1e15 and for -1.5e-7. Fixed keeps
// three decimals, even "-0.000". UpTo3 rounds to three decimals, drops trailing zeros and shows
// tiny values as "0".
TEST(FloatTextTest, GeneralFixedAndShortFormsUseTheUsersSeparator)
{
    struct Case
    {
        double value;
        const char* general;
        const char* fixed3;
        const char* upTo3;
    };
    const Case cases[] = {
        {0, "0", "0.000", "0"},
        {12.5, "12.5", "12.500", "12.5"},
        {-4, "-4", "-4.000", "-4"},
        {0.1, "0.1", "0.100", "0.1"},
        {1.0 / 3, "0.333333333333333", "0.333", "0.333"},
        {2.0 / 3, "0.666666666666667", "0.667", "0.667"},
        {123456789012345.0, "123456789012345", "123456789012345.000", "123456789012345"},
        {1e15, "1E15", "1000000000000000.000", "1000000000000000"},
        {1.5e20, "1.5E20", "150000000000000000000.000", "150000000000000000000"},
        {0.00001, "0.00001", "0.000", "0"},
        {-1.5e-7, "-1.5E-7", "-0.000", "0"},
        {20.0004, "20.0004", "20.000", "20"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const DefaultLocale scope(locale);
        const QString separator = QLocale().decimalPoint();
        SCOPED_TRACE(separator.toStdString());
        const auto expected = [&](const char* text) {
            return QString::fromLatin1(text).replace(u'.', separator);
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.general);
            EXPECT_EQ(FloatToStrGeneral(c.value), expected(c.general));
            EXPECT_EQ(FloatToStrFixed(c.value, 3), expected(c.fixed3));
            EXPECT_EQ(FloatToStrUpTo3(c.value), expected(c.upTo3));
        }
    }
}

// The text gives back what it was made of: the single where the number is one (a file's real number), else
// the number itself, with no digit more than that takes.
TEST(FloatTextTest, ExactFormReadsBackAsTheNumberItShows)
{
    struct Case
    {
        double value;
        int minDecimals;
        const char* text;
    };
    // minDecimals pads to at least that many decimals. A value exact as a float gets float's
    // shortest digits (0.3f gives "0.3", 1/3f gives "0.33333334"), any other value gets double's
    // (0.1 + 0.2 gives "0.30000000000000004").
    const Case cases[] = {
        {0, 3, "0.000"},
        {0, 0, "0"},
        {2.5, 3, "2.500"},
        {2.5, 0, "2.5"},
        {double(0.3f), 3, "0.300"},
        {double(0.3f), 0, "0.3"},
        {0.3, 0, "0.3"},
        {0.1 + 0.2, 0, "0.30000000000000004"},
        {1.0 / 3, 0, "0.3333333333333333"},
        {double(1.0f / 3), 0, "0.33333334"},
        {-123.4567, 3, "-123.4567"},
        {0.00001, 3, "0.00001"},
        {-1.5e-7, 3, "-1.5E-7"},
        {123456789012345.0, 0, "123456789012345"},
        {1e15, 3, "1E15"},
        {double(std::numeric_limits<float>::max()), 0, "3.4028235E38"},
        {-double(std::numeric_limits<float>::max()), 0, "-3.4028235E38"},
        {std::numeric_limits<double>::max(), 0, "1.7976931348623157E308"},
    };
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Russian)}) {
        const DefaultLocale scope(locale);
        const QString separator = QLocale().decimalPoint();
        SCOPED_TRACE(separator.toStdString());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = FloatToStrExact(c.value, c.minDecimals);
            EXPECT_EQ(text, QString::fromLatin1(c.text).replace(u'.', separator));
            // The separator is swapped back to '.' so the C-locale conversion reads the text.
            const double back = QString(text).replace(separator, QStringLiteral(".")).toDouble();
            // Values exact as floats need only match as floats, since their text carries only
            // float's digits; any other value must come back bit for bit.
            if (c.value == double(float(c.value)))
                EXPECT_EQ(float(back), float(c.value));
            else
                EXPECT_EQ(back, c.value);
        }
    }
}

} // namespace
