/*
 * Tests the little-endian binary writer and reader. The writer appends integers, doubles and
 * zeros, and writes fixed-width strings in Windows-1251, padded with zeros or cut to the width.
 * patchU16 overwrites bytes already written. The reader takes values back in the order they were
 * written. A read past the end raises EReadError and leaves the position where it was.
 */
#include "model/binarystream.h"
#include "model/sysutils.h"

#include <gtest/gtest.h>

TEST(BinaryStream, WritesLittleEndian)
{
    TBinaryWriter w;
    w.writeU8(0x01);
    w.writeU16(0x0302);
    w.writeS16(-2);
    w.writeU32(0x07060504);
    w.writeS32(-1);
    w.writeU64(0x0f0e0d0c0b0a0908ULL);
    w.writeDouble(1.5);
    // "Яa" is two bytes in Windows-1251, so two zero bytes pad it to the width of 4.
    w.writeFixedString(QStringLiteral("Яa"), 4);
    w.writeFixedString("toolong", 3);
    w.writeZeros(2);
    // Offset 1 held 0x0302 from writeU16. The patch replaces those two bytes, so the expected data
    // reads 01 ef be.
    w.patchU16(1, 0xBEEF);
    EXPECT_EQ(w.data().toHex(' '), QByteArray::fromHex("01"
                                                       "efbe"             // patched U16
                                                       "feff"             // S16 -2
                                                       "04050607"         // U32
                                                       "ffffffff"         // S32 -1
                                                       "08090a0b0c0d0e0f" // U64
                                                       "000000000000f83f" // double 1.5
                                                       "df610000"         // "Яa" in Windows-1251, padded
                                                       "746f6f"           // cut to the field
                                                       "0000")
                                       .toHex(' '));
}

TEST(BinaryStream, ReadsWhatTheWriterWrote)
{
    TBinaryWriter w;
    w.writeS8(-5);
    w.writeS16(-300);
    w.writeS32(-70000);
    w.writeU64(0x8000000000000001ULL);
    w.writeDouble(-0.25);
    // The 5-byte field holds two characters and three padding zeros. readFixedString(5) drops the
    // padding and returns just "Щ1".
    w.writeFixedString(QStringLiteral("Щ1"), 5);
    w.writeBytes("xyz");
    TBinaryReader r(w.data());
    EXPECT_EQ(r.readS8(), -5);
    EXPECT_EQ(r.readS16(), -300);
    EXPECT_EQ(r.readS32(), -70000);
    EXPECT_EQ(r.readU64(), 0x8000000000000001ULL);
    EXPECT_EQ(r.readDouble(), -0.25);
    EXPECT_EQ(r.readFixedString(5), QStringLiteral("Щ1"));
    // peekU8 does not advance, so the following readView(2) still starts at 'x'.
    EXPECT_EQ(r.peekU8(), 'x');
    EXPECT_EQ(r.readView(2), "xy");
    EXPECT_EQ(r.readBytes(1), "z");
    EXPECT_TRUE(r.atEnd());
}

TEST(BinaryStream, ReadingPastTheEndRaisesAndDoesNotMove)
{
    const QByteArray three = QByteArray::fromHex("010203");
    // Besides reads one byte too long, the list holds a negative length and a huge require, which
    // must fail the same way.
    const std::function<void(TBinaryReader&)> reads[] = {
        [](TBinaryReader& r) { r.readU32(); },
        [](TBinaryReader& r) { r.readU64(); },
        [](TBinaryReader& r) { r.readDouble(); },
        [](TBinaryReader& r) { r.readBytes(4); },
        [](TBinaryReader& r) { r.readView(4); },
        [](TBinaryReader& r) { r.readView(-1); },
        [](TBinaryReader& r) { r.readFixedString(4); },
        [](TBinaryReader& r) { r.skip(4); },
        [](TBinaryReader& r) { r.seek(4); },
        [](TBinaryReader& r) { r.require(0x7fffffffffffLL); },
    };
    for (size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE(i);
        // Each case gets a fresh reader, so the position check shows that the failed call itself
        // did not move it.
        TBinaryReader r(three);
        try {
            reads[i](r);
            FAIL() << "no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        EXPECT_EQ(r.position(), 0);
    }
    // With 3 as the second argument, even a single-byte peek or read raises.
    TBinaryReader r(three, 3);
    EXPECT_THROW(r.peekU8(), EReadError);
    EXPECT_THROW(r.readU8(), EReadError);
}
