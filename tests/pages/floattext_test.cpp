#include "pages/floattext.h"

#include "support/defaultlocale.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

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

} // namespace
