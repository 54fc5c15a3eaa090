/*
 * Pins the exact bytes that FitWriter and FitCRC produce. A message is given as fields to
 * FitWriter::message, which appends a definition record when the layout needs one and then a data
 * record to records; bytes() puts the header and CRCs around them. The tests compare records, or
 * the data part that dataOf() cuts out, with bytes written by hand. Offsets are sums of fixed
 * parts: a definition has 6 bytes plus 3 per field, and a data record starts with a 1-byte header.
 */
#include "core/fit/FitCRC.h"
#include "core/fit/FitWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace taldo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

FitField num(std::uint8_t n, FitBaseType t, std::optional<double> v) { return FitField::numeric(n, t, v); }

// Gives the bytes of a single field's value by skipping the definition and the data record's
// header byte. This holds for one field on a fresh writer without developer fields; anything more
// would make the definition longer.
Bytes dataOf(const FitField &field)
{
    FitWriter w;
    w.message(1, {field});
    const std::size_t definition = 6 + 3;
    return Bytes(w.records.begin() + static_cast<std::ptrdiff_t>(definition) + 1, w.records.end());
}

TEST(FitCRC, CheckValueAndSelfCancellation)
{
    const std::string_view digits = "123456789";
    Bytes bytes(digits.begin(), digits.end());
    // 0xBB3D is the published check value of CRC-16/ARC for these nine digits.
    EXPECT_EQ(FitCRC::crc(bytes), 0xBB3D);
    const auto c = FitCRC::crc(bytes);
    // Appending a CRC low byte first brings the CRC of the whole to 0, the property that the file
    // tests below rely on.
    bytes.push_back(static_cast<std::uint8_t>(c));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    EXPECT_EQ(FitCRC::crc(bytes), 0);
    // Empty input gives back the starting value, so a CRC can be carried on from one part to the
    // next.
    EXPECT_EQ(FitCRC::crc(Bytes{}, 0x1234), 0x1234);
}

TEST(FitWriter, DefinitionThenDataThenDataOnly)
{
    FitWriter w;
    const std::vector<FitField> fields{num(253, FitBaseType::uint32, 1000), num(7, FitBaseType::uint16, 200.4)};
    w.message(20, fields);
    // 0x40 defines local number 0, 0x14 0x00 is message 20 with the low byte first, and 0x02
    // counts the fields, each given as number, size and type. The data starts at the next 0x00:
    // 1000 is E8 03 00 00, and 200.4 is rounded to C8 00.
    EXPECT_EQ(w.records, (Bytes{0x40, 0x00, 0x00, 0x14, 0x00, 0x02, 0xFD, 0x04, 0x86, 0x07, 0x02, 0x84, 0x00, 0xE8,
                                0x03, 0x00, 0x00, 0xC8, 0x00}));
    w.message(20, fields);
    // The layout is already defined, so the second message adds 1 + 4 + 2 bytes and no definition.
    EXPECT_EQ(w.records.size(), 19u + 7u);
    EXPECT_EQ(Bytes(w.records.end() - 7, w.records.end()), (Bytes{0x00, 0xE8, 0x03, 0x00, 0x00, 0xC8, 0x00}));
    EXPECT_EQ(w.layoutCount, 1);
}

TEST(FitWriter, DeveloperFields)
{
    FitWriter w;
    w.message(20, {num(253, FitBaseType::uint32, 1000)}, {FitDevField{0, FitBaseType::uint8, 55, 0}});
    // Developer data adds the 0x20 bit to the 0x40 header. After the ordinary fields come the
    // count 0x01 and, per developer field, its number, size and developer index; the value 55,
    // 0x37, ends the data record.
    EXPECT_EQ(w.records, (Bytes{0x60, 0x00, 0x00, 0x14, 0x00, 0x01, 0xFD, 0x04, 0x86, 0x01, 0x00, 0x01, 0x00, 0x00,
                                0xE8, 0x03, 0x00, 0x00, 0x37}));
    // The key holds what a definition depends on and none of the values: message number, then
    // number:type:size per field, then index.number:size per developer field.
    EXPECT_EQ(FitWriter::layoutKey(20, {num(253, FitBaseType::uint32, 1), num(7, FitBaseType::uint16, 1)},
                                   {FitDevField{3, FitBaseType::uint8, 1, 0}}),
              "20|253:uint32:4,7:uint16:2|0.3:1");
}

TEST(FitWriter, StringLengthChangeBringsNewLocalNumber)
{
    FitWriter w;
    w.message(0, {FitField{8, FitBaseType::string, {}, "abc", {}, {}}});
    w.message(0, {FitField{8, FitBaseType::string, {}, "abcd", {}, {}}});
    EXPECT_EQ(w.records.front(), 0x40);
    // The first message takes 9 bytes of definition, 1 of header and 4 of data, "abc" with its
    // zero. "abcd" needs 5, which is another layout, so the second definition starts at byte 14.
    const std::size_t second = 6 + 3 + 1 + 4;
    EXPECT_EQ(w.records[second], 0x41);
    EXPECT_EQ(w.records[second + 6 + 3], 0x01);
}

TEST(FitWriter, SeventeenthLayoutReusesLocalZeroAndFirstIsDefinedAgain)
{
    FitWriter w;
    for (int g = 0; g < 17; ++g)
        w.message(g, {});
    // Each is a 6-byte definition and a 1-byte data record.
    ASSERT_EQ(w.records.size(), 17u * 7u);
    // There are 16 local numbers, so the seventeenth layout takes 0 from the first one.
    EXPECT_EQ(w.records[16 * 7], 0x40);
    EXPECT_EQ(w.records[16 * 7 + 3], 16);
    EXPECT_EQ(w.records[16 * 7 + 6], 0x00);
    // Local number 0 now means message 16, so message 0 must be defined again before its data. It
    // returns to its old number 0, and as a known layout it does not raise layoutCount.
    w.message(0, {});
    ASSERT_EQ(w.records.size(), 18u * 7u);
    EXPECT_EQ(w.records[17 * 7], 0x40);
    EXPECT_EQ(w.records[17 * 7 + 3], 0);
    EXPECT_EQ(w.layoutCount, 17);
    EXPECT_EQ(w.localByLayout.at("0||"), 0);
    EXPECT_EQ(w.layoutByLocal.at(0), "0||");
}

TEST(FitWriter, EmptyMessage)
{
    FitWriter w;
    w.message(300, {});
    // 300 is 0x012C, written 2C 01. Without fields the data record is just its header byte.
    EXPECT_EQ(w.records, (Bytes{0x40, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00}));
}

TEST(FitWriter, NumericValues)
{
    const double nan = std::nan("");
    struct Row {
        const char *name;
        FitField field;
        Bytes bytes;
    };
    // Halves are rounded towards plus infinity: 1234.5 gives 1235 and -2.5 gives -2. Results are
    // clamped short of the value that marks a field invalid, so 254.5 as uint8 is 254 and not 255.
    // Absent, NaN and infinite values give that invalid value: 0 for uint32z, which leaves all
    // ones as a valid maximum.
    const Row rows[] = {
        {"uint8 clamps to 254", num(0, FitBaseType::uint8, 254.5), {0xFE}},
        {"uint8 negative is 0", num(0, FitBaseType::uint8, -3), {0x00}},
        {"uint8 absent", num(0, FitBaseType::uint8, std::nullopt), {0xFF}},
        {"uint8 nan", num(0, FitBaseType::uint8, nan), {0xFF}},
        {"enum infinite", num(0, FitBaseType::enum_, INFINITY), {0xFF}},
        {"uint16 halves up", num(0, FitBaseType::uint16, 1234.5), {0xD3, 0x04}},
        {"uint16 clamps", num(0, FitBaseType::uint16, 1e9), {0xFE, 0xFF}},
        {"uint32z absent", num(0, FitBaseType::uint32z, std::nullopt), {0, 0, 0, 0}},
        {"uint32z clamps to all ones", num(0, FitBaseType::uint32z, 5e9), {0xFF, 0xFF, 0xFF, 0xFF}},
        {"uint32 clamps below invalid", num(0, FitBaseType::uint32, 5e9), {0xFE, 0xFF, 0xFF, 0xFF}},
        {"sint8 low", num(0, FitBaseType::sint8, -130.2), {0x81}},
        {"sint8 high", num(0, FitBaseType::sint8, 126.6), {0x7E}},
        {"sint8 absent", num(0, FitBaseType::sint8, std::nullopt), {0x7F}},
        {"sint8 halves up", num(0, FitBaseType::sint8, -2.5), {0xFE}},
        {"float32", num(0, FitBaseType::float32, 1.5), {0x00, 0x00, 0xC0, 0x3F}},
        {"float32 absent", num(0, FitBaseType::float32, std::nullopt), {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(dataOf(row.field), row.bytes) << row.name;
}

TEST(FitWriter, StringAndByteFields)
{
    const std::string letters300(300, 'x');
    // "é" is C3 A9: placed so that it takes bytes 254 and 255.
    const std::string split = std::string(253, 'a') + "\xC3\xA9" + "zz";
    struct Row {
        const char *name;
        FitField field;
        Bytes bytes;
    };
    // A fixed size includes the terminating zero: 4 keeps three letters of "hello". In
    // "ab\xC3\xA9" the last character would need the third and fourth bytes, so it is dropped and
    // zeros fill the rest. Byte fields are padded with 0xFF instead.
    const Row rows[] = {
        {"text sizes itself", FitField{0, FitBaseType::string, {}, "hello", {}, {}}, {'h', 'e', 'l', 'l', 'o', 0}},
        {"fixed 4 cuts", FitField{0, FitBaseType::string, {}, "hello", {}, 4}, {'h', 'e', 'l', 0}},
        {"fixed 8 pads", FitField{0, FitBaseType::string, {}, "hello", {}, 8}, {'h', 'e', 'l', 'l', 'o', 0, 0, 0}},
        {"absent text", FitField{0, FitBaseType::string, {}, {}, {}, {}}, {0}},
        {"fixed 0", FitField{0, FitBaseType::string, {}, "hello", {}, 0}, {}},
        {"cut keeps whole characters", FitField{0, FitBaseType::string, {}, "ab\xC3\xA9", {}, 4}, {'a', 'b', 0, 0}},
        {"bytes padded", FitField{0, FitBaseType::byte, {}, {}, Bytes{1, 2}, 4}, {1, 2, 0xFF, 0xFF}},
        {"bytes size themselves", FitField{0, FitBaseType::byte, {}, {}, Bytes{1, 2}, {}}, {1, 2}},
        {"absent bytes", FitField{0, FitBaseType::byte, {}, {}, {}, {}}, {0xFF}},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(dataOf(row.field), row.bytes) << row.name;
        // The definition announces this size, so it has to equal the bytes really written or a
        // reader would lose its place.
        EXPECT_EQ(FitWriter::fieldSize(row.field), static_cast<int>(row.bytes.size())) << row.name;
    }

    const Bytes long300 = dataOf(FitField{0, FitBaseType::string, {}, letters300, {}, {}});
    // The size is a single byte in the definition, so a string ends at 255 bytes: 254 letters and
    // the zero.
    ASSERT_EQ(long300.size(), 255u);
    EXPECT_EQ(long300[253], 'x');
    EXPECT_EQ(long300[254], 0);

    // The two-byte character at bytes 254 and 255 does not fit before the
    // terminating zero: it is left out whole rather than cut in half.
    const Bytes cut = dataOf(FitField{0, FitBaseType::string, {}, split, {}, {}});
    ASSERT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut[252], 'a');
    EXPECT_EQ(cut[253], 0);
    EXPECT_EQ(cut[254], 0);
}

TEST(FitWriter, EmptyFileHeaders)
{
    const FitWriter w;
    // The header is 14 bytes long, has a data size of 0 and ends with its own CRC, B9 D1. That CRC
    // brings the running value to 0 and no records follow, so the file CRC is 0 as well.
    EXPECT_EQ(w.bytes(true),
              (Bytes{0x0E, 0x20, 0x54, 0x08, 0, 0, 0, 0, 0x2E, 0x46, 0x49, 0x54, 0xB9, 0xD1, 0x00, 0x00}));
    const Bytes v1 = w.bytes(false);
    // The other header form has the same length and a different CRC, and the file CRC is again 0.
    ASSERT_EQ(v1.size(), 16u);
    EXPECT_EQ(v1[12], 0x46);
    EXPECT_EQ(v1[13], 0xD1);
    EXPECT_EQ(v1[14], 0);
    EXPECT_EQ(v1[15], 0);
}

TEST(FitWriter, WholeFileHasCrcZeroAndFileCrcIsRecordsCrc)
{
    FitWriter w;
    w.message(0, {num(0, FitBaseType::enum_, 4), FitField::string(8, "TALDO", 32)});
    w.message(20, {num(253, FitBaseType::uint32, 5), num(7, FitBaseType::uint16, 250)},
              {FitDevField{0, FitBaseType::float32, 36.6, 0}});
    const Bytes file = w.bytes(true);
    EXPECT_EQ(FitCRC::crc(file), 0);
    const std::uint16_t tail = static_cast<std::uint16_t>(file[file.size() - 2] | file[file.size() - 1] << 8);
    // The header with its own CRC leaves the running CRC at 0, so the file CRC equals that of the
    // records alone.
    EXPECT_EQ(tail, FitCRC::crc(w.records));
    // The writer goes on after bytes().
    w.message(20, {num(253, FitBaseType::uint32, 6), num(7, FitBaseType::uint16, 250)},
              {FitDevField{0, FitBaseType::float32, 36.7, 0}});
    const Bytes copied = w.bytes(false);
    EXPECT_EQ(FitCRC::crc(copied), 0);
    // Comes last because w must not be relied on after being moved from; the result must match the
    // copy taken before.
    EXPECT_EQ(std::move(w).bytes(false), copied);
}

} // namespace
} // namespace taldo::core
