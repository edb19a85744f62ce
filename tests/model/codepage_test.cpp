#include "model/codepage.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(Codepage, RussianAlphabetBothWays)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    // Ё and ё sit apart from the other letters, at A8 and B8.
    const Case cases[] = {
        {QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
         QByteArray::fromHex("C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDEDF")},
        {QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
         QByteArray::fromHex("E0E1E2E3E4E5B8E6E7E8E9EAEBECEDEEEFF0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF")},
        {QStringLiteral("КП-10 Гранит"), QByteArray::fromHex("CACF2D313020C3F0E0EDE8F2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ToCp1251(c.text).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString());
        EXPECT_EQ(FromCp1251(c.bytes), c.text);
    }
}

// Written as the characters themselves, independently of the code table, so a wrong code point shows up.
TEST(Codepage, UpperHalfBeforeTheLetters)
{
    const QString row = QStringLiteral("ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏ"
                                       "ђ‘’“”•–—\u0098™љ›њќћџ"
                                       "\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї"
                                       "°±Ііґµ¶·ё№є»јЅѕї");
    QByteArray bytes;
    for (int b = 0x80; b < 0xC0; ++b)
        bytes += char(b);
    ASSERT_EQ(row.size(), 64);
    EXPECT_EQ(FromCp1251(bytes), row);
    EXPECT_EQ(ToCp1251(row).toHex(' ').toStdString(), bytes.toHex(' ').toStdString());
}

TEST(Codepage, SingleCharacters)
{
    struct Case
    {
        char16_t unicode;
        quint8 byte;
    };
    const Case cases[] = {
        {u'№', 0xB9}, {u'€', 0x88}, {u'Ё', 0xA8}, {u'я', 0xFF}, {u'~', 0x7E}, {u'\0', 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.unicode));
        EXPECT_EQ(quint8(ToCp1251Char(QChar(c.unicode))), c.byte);
        EXPECT_EQ(FromCp1251Char(char(c.byte)).unicode(), c.unicode);
    }
    EXPECT_EQ(ToCp1251Char(QChar(0x4E2D)), '?');
}

TEST(Codepage, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    struct Case
    {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral("中文"), "??"},
        {QStringLiteral("Grüße"), "Gr??e"},
        {QStringLiteral("\u0080\u00FF"), "??"},
        // A character beyond the basic plane is two UTF-16 units but one character to the user.
        {QStringLiteral("a\U0001F600b"), "a?b"},
        {QString(QChar(0xD800)) + u'a', "?a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ToCp1251(c.text), c.bytes);
    }
}

// 0x98 is unassigned in the code page; it reads as U+0098 and writes back as 0x98, so no byte is lost.
TEST(Codepage, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const QString text = FromCp1251(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToCp1251(text), all);
    // Two bytes reading as the same character would mean a wrong entry in the table.
    QSet<QChar> distinct(text.begin(), text.end());
    EXPECT_EQ(distinct.size(), 256);
    EXPECT_EQ(text[0x98], QChar(0x0098));
}

} // namespace
