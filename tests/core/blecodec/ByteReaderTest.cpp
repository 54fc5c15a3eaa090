/*
 * Checks a cursor over bytes that reads little-endian integers, lowest byte first, and throws
 * Short instead of reading past the end.
 */
#include "core/blecodec/ByteReader.h"
#include "Hex.h"

#include <gtest/gtest.h>

namespace taldo::core::blecodec {
namespace {

using test::hex;

TEST(ByteReader, ReadsLittleEndianFields)
{
    ByteReader a(hex("34 12"));
    EXPECT_EQ(a.u16(), 0x1234);
    EXPECT_EQ(a.remaining(), 0u);

    ByteReader b(hex("FF FF"));
    EXPECT_EQ(b.s16(), -1);

    ByteReader c(hex("01 02 03"));
    EXPECT_EQ(c.u24(), 0x030201u);

    ByteReader d(hex("78 56 34 12 AB"));
    EXPECT_EQ(d.u32(), 0x12345678u);
    EXPECT_EQ(d.u8(), 0xAB);
}

TEST(ByteReader, AnOverrunThrowsAndKeepsThePosition)
{
    ByteReader r(hex("01 02 03"));
    // A failed read consumes nothing: all three bytes remain, and after skip(2) the failed u16
    // still leaves 03 for u8.
    EXPECT_THROW(r.u32(), ByteReader::Short);
    EXPECT_EQ(r.remaining(), 3u);
    EXPECT_THROW(r.skip(-1), ByteReader::Short);
    EXPECT_THROW(r.skip(4), ByteReader::Short);
    r.skip(2);
    EXPECT_THROW(r.u16(), ByteReader::Short);
    EXPECT_EQ(r.u8(), 0x03);
    EXPECT_NO_THROW(r.skip(0));
    EXPECT_THROW(r.u8(), ByteReader::Short);
}

TEST(ByteReader, KeepsItsOwnCopy)
{
    auto bytes = hex("01 00");
    ByteReader r(bytes);
    // Changing the source after construction must not alter what is read.
    bytes[0] = 9;
    EXPECT_EQ(r.u16(), 1);
}

} // namespace
} // namespace taldo::core::blecodec
