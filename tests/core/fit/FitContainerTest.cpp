/*
 * Feeds hand-made, written and damaged FIT bytes to FitContainer::forEach and
 * FitSessionReader::totalDistance_m. wrap() puts a header and a matching CRC around raw records,
 * so a test can damage the records without tripping the checksum first. errorOf() turns the
 * outcome of a walk into a text that tests can compare. The two readers treat damage differently:
 * the container throws a StructureError, while the session reader returns what it has summed so
 * far, or nothing.
 */
#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitCRC.h"
#include "core/fit/FitContainer.h"
#include "core/fit/FitSessionReader.h"
#include "core/fit/FitWriter.h"
#include "core/structure/StructureError.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These texts are compared word for word with StructureError::message(), so a change of wording in
// the container has to be repeated here.
const std::string incomplete = "el archivo FIT está incompleto o dañado";
const std::string notFit = "el archivo no es un FIT válido";
const std::string badCrc = "el archivo FIT está dañado (la suma de verificación no coincide)";

// A file around raw records with a 12- or 14-byte header and a right file CRC.
Bytes wrap(const Bytes &records, int headerSize = 14)
{
    Bytes out{static_cast<std::uint8_t>(headerSize), 0x20, 0x54, 0x08};
    // The size is little-endian and counts the records only, without header and CRC.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(records.size() >> (8 * i)));
    out.insert(out.end(), {'.', 'F', 'I', 'T'});
    if (headerSize == 14)
        out.insert(out.end(), {0xAB, 0xCD}); // a wrong header CRC, never checked
    out.insert(out.end(), records.begin(), records.end());
    // Covers header and records, so it has to be taken before its own two bytes are appended, low
    // byte first.
    const auto crc = FitCRC::crc(out);
    out.push_back(static_cast<std::uint8_t>(crc));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

// An empty result means the whole file was walked. Exceptions other than StructureError pass
// through and fail the test.
std::string errorOf(const Bytes &file)
{
    try {
        FitContainer::forEach(file, [](const auto &, auto) {});
    } catch (const StructureError &e) {
        return e.message();
    }
    return "";
}

Bytes sessionDistance(double metres)
{
    FitWriter w;
    // Distance is stored in centimetres, hence the factor 100. The result holds a 12-byte
    // definition (6 fixed bytes and 3 for each of the two fields) followed by the data record.
    w.message(18, {FitField::numeric(253, FitBaseType::uint32, 1), FitField::numeric(9, FitBaseType::uint32, metres * 100)});
    return w.records;
}

TEST(FitContainer, HeaderChecksInOrder)
{
    // Header only: the size is right, but there's no room left for the file CRC.
    Bytes exactly14{14, 0x10, 0, 0, 0, 0, 0, 0, '.', 'F', 'I', 'T', 0, 0};
    Bytes badText = wrap({});
    badText[9] = 'f';
    Bytes badSize = wrap({});
    badSize[0] = 13;
    Bytes tooLong = wrap({});
    // Raises the low byte of the data size, so the header promises one byte more than the file
    // has.
    tooLong[4] = 1;
    Bytes flipped = wrap(sessionDistance(10));
    // Byte 20 lies in the records, behind the 14-byte header, and the stored CRC no longer matches
    // it.
    flipped[20] ^= 0x01;
    struct Row {
        const char *name;
        Bytes file;
        std::string error;
    };
    // The rows that wrap raw bytes have a correct CRC, so their errors come from walking the
    // records: a data message without a definition, or a definition, developer part or payload
    // that ends too soon.
    const Row rows[] = {
        {"shorter than 14", Bytes(13, 0), incomplete},
        {"header size 13", badSize, incomplete},
        {"14 bytes with header 14", exactly14, incomplete},
        {"not .FIT", badText, notFit},
        {"data size beyond file", tooLong, incomplete},
        {"one flipped byte", flipped, badCrc},
        {"undefined local type", wrap({0x00}), incomplete},
        {"definition cut short", wrap({0x40, 0, 0, 20, 0, 2, 253, 4}), incomplete},
        {"developer definitions cut short", wrap({0x60, 0, 0, 20, 0, 0, 1, 0}), incomplete},
        {"data cut short", wrap({0x40, 0, 0, 20, 0, 1, 253, 4, 0x86, 0x00, 1, 2}), incomplete},
        {"12-byte header", wrap({}, 12), ""},
        {"wrong header CRC is ignored", wrap(sessionDistance(10)), ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(errorOf(row.file), row.error) << row.name;
}

TEST(FitContainer, HandsOverEveryDataMessageWithItsDefinition)
{
    // Local 0 defined, a compressed-timestamp message of local 0, then local 0
    // redefined with a developer field, trailing bytes after the CRC.
    Bytes records{0x40, 0, 0, 20, 0, 1, 3, 1, 2, 0x00, 7, 0x9F, 8,
                  0x60, 0, 1, 0, 21, 1, 3, 2, 0x84, 1, 0, 1, 0, 0x00, 0x01, 0x02, 9};
    Bytes file = wrap(records);
    // The data size decides where the records end, not the file length, so these bytes must not be
    // read as messages.
    file.insert(file.end(), {1, 2, 3});
    std::vector<std::pair<FitContainer::Definition, Bytes>> seen;
    FitContainer::forEach(file, [&](const FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
        // Both parts are copied, so the first entry still says global 20 after local type 0 has
        // been redefined as 21.
        seen.emplace_back(def, Bytes(bytes.begin(), bytes.end()));
    });
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first.global, 20);
    EXPECT_EQ(seen[0].second, Bytes{7});
    EXPECT_EQ(seen[1].second, Bytes{8});
    // Big-endian, field 3 with two bytes, and one developer byte. That byte is handed over at the
    // end of the payload, after the normal fields.
    EXPECT_EQ(seen[2].first, (FitContainer::Definition{21, true, {{3, 2}}, 1}));
    EXPECT_EQ(seen[2].second, (Bytes{1, 2, 9}));
    EXPECT_EQ(FitContainer::unsigned_(Bytes{1, 2}, true), 0x0102u);
}

TEST(FitContainer, CompressedHeadersSelectLocalTypes)
{
    for (int header = 0x80; header <= 0xFF; ++header) {
        // With the top bit set, bits 5 and 6 hold the local type and the lower five a time offset.
        // 0xBF gives (0xBF >> 5) & 3 = 1.
        const int local = (header >> 5) & 3;
        Bytes records{static_cast<std::uint8_t>(0x40 | local), 0, 0, 20, 0, 1, 3, 1, 2, static_cast<std::uint8_t>(header), 5};
        EXPECT_EQ(errorOf(wrap(records)), "") << header;
        // Now only the neighbouring local type is defined, so the same header has to fail.
        records[0] = static_cast<std::uint8_t>(0x40 | ((local + 1) & 3));
        EXPECT_EQ(errorOf(wrap(records)), incomplete) << header;
    }
}

// All bytes 0xFF mean invalid, while FF 7F is the plain number 0x7FFF. Lengths that aren't
// handled, here 0, 3 and 8 bytes, also give no value.
TEST(FitContainer, Unsigned)
{
    EXPECT_EQ(FitContainer::unsigned_(Bytes{0x00, 0x01, 0x86, 0xA0}, true), 100000u);
    EXPECT_EQ(FitContainer::unsigned_(Bytes{0xA0, 0x86, 0x01, 0x00}, false), 100000u);
    EXPECT_EQ(FitContainer::unsigned_(Bytes{0xFF, 0xFF}, false), std::nullopt);
    EXPECT_EQ(FitContainer::unsigned_(Bytes{0xFF, 0x7F}, false), 0x7FFFu);
    EXPECT_EQ(FitContainer::unsigned_(Bytes{1, 2, 3}, false), std::nullopt);
    EXPECT_EQ(FitContainer::unsigned_(Bytes(8, 0), false), std::nullopt);
    EXPECT_EQ(FitContainer::unsigned_(Bytes{}, false), std::nullopt);
}

TEST(FitSessionReader, SumsSessionsAndSkipsInvalid)
{
    Bytes two = sessionDistance(5000);
    const Bytes second = sessionDistance(2500);
    // Skips the 12 bytes of the definition, so the second session relies on the one already in the
    // stream.
    two.insert(two.end(), second.begin() + 12, second.end()); // same layout: data record only
    EXPECT_EQ(FitSessionReader::totalDistance_m(wrap(two)), 7500.0);
    // No session gives no value instead of 0 m, and so does a session whose distance is invalid.
    EXPECT_EQ(FitSessionReader::totalDistance_m(wrap({})), std::nullopt);

    FitWriter invalid;
    invalid.message(18, {FitField::numeric(9, FitBaseType::uint32, std::nullopt)});
    EXPECT_EQ(FitSessionReader::totalDistance_m(wrap(invalid.records)), std::nullopt);

    // Big-endian session: 00 01 86 A0 is 1000 m; an 8-byte total_distance is ignored.
    const Bytes bigEndian{0x40, 0, 1, 0, 18, 2, 9, 4, 0x86, 9, 8, 0x0D, 0x00, 0x00, 0x01, 0x86, 0xA0, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(FitSessionReader::totalDistance_m(wrap(bigEndian)), 1000.0);

    // Damage after a first session keeps what was read; a bad CRC gives nothing.
    Bytes damaged = sessionDistance(5000);
    // A data header for local type 5, which was never defined, so the walk fails after the first
    // session has been added.
    damaged.push_back(0x05);
    EXPECT_EQ(FitSessionReader::totalDistance_m(wrap(damaged)), 5000.0);
    Bytes flipped = wrap(sessionDistance(5000));
    flipped.back() ^= 1;
    EXPECT_EQ(FitSessionReader::totalDistance_m(flipped), std::nullopt);
}

TEST(FitSessionReader, ReadsTheEncodersRide)
{
    FitActivity a{};
    a.start = 1'700'000'000'000;
    // Runs to 100 inclusive, so the last sample is at the full 12345.67 m. That is a whole number
    // of centimetres, which is why the tight tolerance below holds.
    for (int i = 0; i <= 100; ++i) {
        FitSample s{};
        s.t = a.start + i * 1000;
        s.distance_m = 12345.67 * i / 100;
        a.samples.push_back(s);
    }
    const auto distance = FitSessionReader::totalDistance_m(FitActivityEncoder::encode(a));
    ASSERT_TRUE(distance);
    EXPECT_NEAR(*distance, 12345.67, 1e-9);
}

// Every truncation and every single-byte change of a real file either reads
// or fails with a StructureError; nothing reads past the end.
TEST(FitContainer, DamagedFilesFailCleanly)
{
    FitActivity a{};
    a.start = 1'700'000'000'000;
    for (int i = 0; i < 20; ++i) {
        FitSample s{};
        s.t = a.start + i * 1000;
        s.power_w = 100 + i;
        // Two power sources put developer fields into the file, so the damage below reaches those
        // definitions as well.
        s.power_by = SourceReadings{{"trainer", 100 + i}, {"power", 99 + i}};
        a.samples.push_back(s);
    }
    const Bytes file = FitActivityEncoder::encode(a);
    for (std::size_t n = 0; n < file.size(); ++n) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
        // Every shorter prefix has to be refused, even one that ends between two records, since
        // the header still promises more data.
        EXPECT_NE(errorOf(cut), "") << n;
    }
    // With the CRC recomputed, a changed byte reaches the record walker.
    for (std::size_t at = 14; at + 2 < file.size(); ++at) {
        Bytes records(file.begin() + 14, file.end() - 2);
        records[at - 14] ^= 0x5A;
        try {
            FitContainer::forEach(wrap(records), [](const auto &, auto) {});
        } catch (const StructureError &) {
        }
        // Outside the try on purpose of the check: the session reader has to return on damaged
        // records, and an exception here would fail the test.
        FitSessionReader::totalDistance_m(wrap(records));
    }
}

} // namespace
} // namespace taldo::core
