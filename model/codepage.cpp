/*
 * Converts between QString and Windows-1251. Decoding reads the high half of the code page
 * straight from a 128-entry table indexed by byte - 0x80. Encoding handles ASCII and Russian
 * letters by arithmetic. Every other character is looked up by binary search in a copy of that
 * table, sorted at compile time, and a character that has no byte becomes '?'.
 */
#include "model/codepage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Bytes 0x80..0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kHighHalf = {
    // 0x80
    u'\u0402', u'\u0403', u'\u201A', u'\u0453', u'\u201E', u'\u2026', u'\u2020', u'\u2021', //
    u'\u20AC', u'\u2030', u'\u0409', u'\u2039', u'\u040A', u'\u040C', u'\u040B', u'\u040F', //
    // 0x90 (0x98 is unassigned)
    u'\u0452', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', //
    u'\u0098', u'\u2122', u'\u0459', u'\u203A', u'\u045A', u'\u045C', u'\u045B', u'\u045F', //
    // 0xA0
    u'\u00A0', u'\u040E', u'\u045E', u'\u0408', u'\u00A4', u'\u0490', u'\u00A6', u'\u00A7', //
    u'\u0401', u'\u00A9', u'\u0404', u'\u00AB', u'\u00AC', u'\u00AD', u'\u00AE', u'\u0407', //
    // 0xB0
    u'\u00B0', u'\u00B1', u'\u0406', u'\u0456', u'\u0491', u'\u00B5', u'\u00B6', u'\u00B7', //
    u'\u0451', u'\u2116', u'\u0454', u'\u00BB', u'\u0458', u'\u0405', u'\u0455', u'\u0457', //
    // 0xC0..0xFF: А..Я, а..я
    u'\u0410', u'\u0411', u'\u0412', u'\u0413', u'\u0414', u'\u0415', u'\u0416', u'\u0417', //
    u'\u0418', u'\u0419', u'\u041A', u'\u041B', u'\u041C', u'\u041D', u'\u041E', u'\u041F', //
    u'\u0420', u'\u0421', u'\u0422', u'\u0423', u'\u0424', u'\u0425', u'\u0426', u'\u0427', //
    u'\u0428', u'\u0429', u'\u042A', u'\u042B', u'\u042C', u'\u042D', u'\u042E', u'\u042F', //
    u'\u0430', u'\u0431', u'\u0432', u'\u0433', u'\u0434', u'\u0435', u'\u0436', u'\u0437', //
    u'\u0438', u'\u0439', u'\u043A', u'\u043B', u'\u043C', u'\u043D', u'\u043E', u'\u043F', //
    u'\u0440', u'\u0441', u'\u0442', u'\u0443', u'\u0444', u'\u0445', u'\u0446', u'\u0447', //
    u'\u0448', u'\u0449', u'\u044A', u'\u044B', u'\u044C', u'\u044D', u'\u044E', u'\u044F', //
};

// One pair of the reverse table: a character and the byte that encodes it.
struct ReverseEntry
{
    char16_t unicode;
    quint8 byte;
};

// The high half sorted by character, built at compile time, for a binary search when encoding.
constexpr std::array<ReverseEntry, 128> kReverse = [] {
    std::array<ReverseEntry, 128> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {kHighHalf[i], quint8(0x80 + i)};
    // lower_bound in encode needs this order. Because the sort runs at compile time, no table is
    // built at startup.
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.unicode < b.unicode; });
    return entries;
}();

constexpr char kUnmappable = '?';

char encode(char16_t u)
{
    if (u < 0x80)
        return char(u);
    // Russian letters are nearly all of the non-ASCII text we write.
    if (u >= 0x0410 && u <= 0x044F)
        return char(0xC0 + (u - 0x0410));
    const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), u,
                                     [](const ReverseEntry& e, char16_t key) { return e.unicode < key; });
    // lower_bound returns the next larger entry when u is absent, so the equality test is what
    // turns a missing character into '?'.
    return it != kReverse.end() && it->unicode == u ? char(it->byte) : kUnmappable;
}

} // namespace

char ToCp1251Char(QChar c)
{
    return encode(c.unicode());
}

QChar FromCp1251Char(char c)
{
    // char may be signed, so the byte is read as unsigned first. Otherwise 0xC6 would compare
    // below 0x80 and be taken for ASCII.
    const auto byte = quint8(c);
    return byte < 0x80 ? QChar(char16_t(byte)) : QChar(kHighHalf[byte - 0x80]);
}

QByteArray ToCp1251(const QString& s)
{
    QByteArray bytes;
    // Each UTF-16 unit yields at most one byte, so this reserve is enough for the whole loop.
    bytes.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        // A character outside the basic plane is one character to the user, so it becomes one '?'.
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            bytes += kUnmappable;
            ++i;
            continue;
        }
        // A surrogate without a partner also reaches encode here. It is not in the table, so it
        // becomes '?'.
        bytes += encode(c.unicode());
    }
    return bytes;
}

QString FromCp1251(const QByteArray& bytes)
{
    // Each byte yields exactly one QChar, so the loop fills every character of the uninitialized
    // string.
    QString s(bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (const char c : bytes)
        *out++ = FromCp1251Char(c);
    return s;
}
