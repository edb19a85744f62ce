/*
 * Checks how integer text is read into a ranged field. ReadIntText parses decimal or $-prefixed
 * hex and refuses text outside min..max with a message naming the field and the range, in shown
 * units when a scale divides them. LoadIntField shows a value divided by an optional scale, and
 * ReadIntField returns that loaded value untouched while the text still matches it. StrToUInt32
 * takes the full unsigned 32-bit range. Every failure comes as an Exception, whose message
 * outcome() captures for comparison.
 */
#include "pages/intfield.h"

#include "model/sysutils.h"
#include "pages/vclspinedit.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What reading a text gives: the stored value, or the message of the failure.
struct Outcome
{
    // Set only when the read returned; the message then stays empty.
    std::optional<qint64> value;
    QString message;
};

// Runs the read and turns a thrown Exception into its message; any other exception type escapes
// and fails the test.
template <class F> Outcome outcome(F&& read)
{
    try {
        return {read(), QString()};
    } catch (const Exception& e) {
        return {std::nullopt, e.Message()};
    }
}

TEST(IntFieldTest, NumbersOutsideTheFieldAreRefusedWithTheFieldAndItsRange)
{
    struct Case
    {
        const char* text;
        qint64 min, max, scale;
        std::optional<qint64> value;
        const char* message;
    };
    // A trailing space, empty text and letters are parse failures, while numbers too large even
    // for 64 bits still get the range message. With a scale the limits are divided for display:
    // 0xFFFFFFFF / 1000 gives 0..4294967, and 4294968 fails because 4294968000 exceeds 4294967295.
    const Case cases[] = {
        {"300", 0, 255, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"300\"\r\nВозможные значения: 0..255"},
        {"0", 0, 255, 1, 0, ""},
        {"255", 0, 255, 1, 255, ""},
        {"-1", 0, 255, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"-1\"\r\nВозможные значения: 0..255"},
        {"$FF", 0, 255, 1, 255, ""},
        {"65536", 0, 65535, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"65536\"\r\nВозможные значения: 0..65535"},
        {"abc", 0, 255, 1, std::nullopt, "'abc' is not a valid integer value"},
        {"", 0, 255, 1, std::nullopt, "'' is not a valid integer value"},
        {"12 ", 0, 255, 1, std::nullopt, "'12 ' is not a valid integer value"},
        // Numbers beyond 32 bits are numbers too: out of the field's range, or in it.
        {"999999999999", 0, 65535, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"999999999999\"\r\nВозможные значения: 0..65535"},
        {"-99999999999999999999", 0, 255, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"-99999999999999999999\"\r\nВозможные значения: 0..255"},
        {"4000000000", 0, 0xFFFFFFFFLL, 1, 4000000000LL, ""},
        {"$FFFFFFFF", 0, 0xFFFFFFFFLL, 1, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"$FFFFFFFF\"\r\nВозможные значения: 0..4294967295"},
        // Seconds stored as milliseconds in 32 bits.
        {"4294967", 0, 0xFFFFFFFFLL, 1000, 4294967000LL, ""},
        {"4294968", 0, 0xFFFFFFFFLL, 1000, std::nullopt,
         "Недопустимое значение поля \"Адрес\": \"4294968\"\r\nВозможные значения: 0..4294967"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = outcome([&] {
            return ReadIntText(QString::fromUtf8(c.text), QStringLiteral("Адрес"), c.min, c.max, c.scale);
        });
        // A value together with an empty message means the read succeeded.
        EXPECT_EQ(o.value, c.value);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
    }
}

TEST(IntFieldTest, AFieldLeftAsLoadedIsStoredAsLoadedEvenOutsideTheRange)
{
    QLineEdit edit;
    // The loaded 70000 lies outside 0..65535, yet it reads back because the text still matches
    // what was loaded.
    LoadIntField(&edit, 70000);
    EXPECT_EQ(edit.text(), QStringLiteral("70000"));
    EXPECT_EQ(ReadIntField(&edit, QStringLiteral("Таймаут"), 0, 65535), 70000);
    edit.setText(QStringLiteral("70001"));
    EXPECT_THROW(ReadIntField(&edit, QStringLiteral("Таймаут"), 0, 65535), Exception);
    // Typed back to what was loaded counts as unchanged.
    edit.setText(QStringLiteral("70000"));
    EXPECT_EQ(ReadIntField(&edit, QStringLiteral("Таймаут"), 0, 65535), 70000);

    // Seconds shown for milliseconds: left alone, the milliseconds come back as loaded; typed, whole
    // seconds.
    VclSpinEdit spin;
    spin.SetLimits(30, 10000);
    // 45500 shows as 45 because the division truncates.
    LoadIntField(&spin, 45500, 1000);
    EXPECT_EQ(spin.Text(), QStringLiteral("45"));
    // Untouched, the read returns 45500, not 45000, so the half second survives.
    EXPECT_EQ(ReadIntField(&spin, QStringLiteral("Таймаут"), 0, 0xFFFFFFFFLL, 1000), 45500);
    spin.SetText(QStringLiteral("46"));
    EXPECT_EQ(ReadIntField(&spin, QStringLiteral("Таймаут"), 0, 0xFFFFFFFFLL, 1000), 46000);
    // Reloading the same edit replaces the remembered value. 500 shows as 0 yet reads back as 500,
    // although 0..65535 scaled by 1000 admits only 0..65 when typed.
    LoadIntField(&edit, 500, 1000);
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(ReadIntField(&edit, QStringLiteral("Таймаут"), 0, 65535, 1000), 500);
}

TEST(IntFieldTest, UnsignedNumbersTakeTheWholeRangeAndNothingElse)
{
    struct Case
    {
        const char* text;
        std::optional<qint64> value;
    };
    // Decimal and $-hex text both reach 4294967295; one past it, a sign or a letter is refused.
    const Case cases[] = {{"0", 0},
                          {"4294967295", 4294967295LL},
                          {"$FFFFFFFF", 4294967295LL},
                          {"4294967296", std::nullopt},
                          {"-1", std::nullopt},
                          {"x", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome o = outcome([&] { return qint64(StrToUInt32(QString::fromUtf8(c.text))); });
        EXPECT_EQ(o.value, c.value);
        // The message is compared only on failure, where every case uses the same wording.
        if (!c.value) {
            EXPECT_EQ(o.message,
                      QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(c.text)));
        }
    }
}

} // namespace
