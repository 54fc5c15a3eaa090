/*
 * Checks the journal's text format: the CRC-32 against fixed values, the encoding and decoding of
 * single lines, and the reading of whole journals. A line is compact JSON, a comma, eight hex
 * digits and a line feed, and most tests encode an event, alter the text and see whether decoding
 * still accepts it. Damage gives an empty result for a line and a count for a journal, while a
 * missing file or an event that cannot be encoded throws.
 */
#include "store/Crc32.h"
#include "store/JournalLine.h"
#include "store/JournalReader.h"

#include "JournalCheck.h"
#include "RideFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace taldo::store {
namespace {

using namespace testing;

std::uint32_t crcOf(std::string_view s)
{
    return CRC32::checksum({reinterpret_cast<const std::uint8_t *>(s.data()), s.size()});
}

// Decoding takes a line without its line feed. The argument must not be empty, since pop_back on
// an empty string is undefined.
std::string withoutNewline(std::string line)
{
    line.pop_back();
    return line;
}

void writeFile(const std::filesystem::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

// Values computed with Python's zlib.crc32, outside the code under test.
TEST(CRC32, MatchesZlib)
{
    EXPECT_EQ(crcOf("123456789"), 0xCBF43926u);
    EXPECT_EQ(crcOf(""), 0u);
    EXPECT_EQ(crcOf("a"), 0xE8B7BE43u);
    EXPECT_EQ(crcOf(R"({"notice":{"_0":"autopause","wallMs":1700000000000}})"), 0xA4CF1B27u);
    std::string all;
    // Covers all 256 byte values, so a mistake with bytes above 127, where char may be negative,
    // would change the sum.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(crcOf(all), 0x29058C73u);
}

TEST(JournalLine, EncodesSortedCompactJsonAndCrc)
{
    const auto line = JournalLine::encode(journal::Notice{"autopause", 1700000000000});
    // The digits are the sum checked for this same JSON above, 0xA4CF1B27, in lower case. They
    // cover the JSON only, not the comma or the line feed.
    EXPECT_EQ(line, R"({"notice":{"_0":"autopause","wallMs":1700000000000}},a4cf1b27)" "\n");
    const auto transition = JournalLine::encode(journal::Transition{RideState::ready, RideState::running, 5, 6});
    // Cuts at the first comma after the last brace, which leaves the JSON and drops the digits.
    // Its keys are in alphabetical order, not in the order of the fields.
    EXPECT_EQ(transition.substr(0, transition.find(',', transition.rfind('}'))),
              R"({"transition":{"from":"ready","monotonicNs":5,"to":"running","wallMs":6}})");
    const auto overlay = JournalLine::encode(journal::Overlay{OverlayEvent{1, "a/b", std::nullopt, std::nullopt}});
    // The slash must stay as it is, not be written as \/, because the sum depends on the exact
    // bytes.
    EXPECT_NE(overlay.find(R"("kind":"a/b")"), std::string::npos);
}

TEST(JournalLine, EveryCaseRoundTrips)
{
    core::FitSample full = sample(1000, 250);
    full.speed_ms = 8.25;
    // A source without a reading must come back as an entry with no value, not disappear from the
    // map.
    full.power_by = core::SourceReadings{{"power", 250}, {"trainer", std::nullopt}};
    const std::vector<JournalEvent> events{
        journal::Transition{RideState::running, RideState::paused, 9'000'000'000'000u, -5},
        journal::Command{"setPower(200)", 7},
        journal::Chunk{3, {full, sample(2000)}},
        journal::Overlay{OverlayEvent{9, "grade", 2, 1.5}},
        journal::ClockJump{2500, 11},
        journal::DeviceStatus{"power", "lost", 12},
        journal::Notice{"resume", 13},
        // Monotonic readings use the whole unsigned range.
        journal::Command{"setPower(200)", 9'223'372'036'854'775'808u},
        journal::DeviceStatus{"power", "lost", UINT64_MAX},
    };
    for (const auto &e : events)
        EXPECT_EQ(JournalLine::decode(withoutNewline(JournalLine::encode(e))), e) << JournalLine::encode(e);
}

TEST(JournalLine, DamagedLines)
{
    const std::string good = withoutNewline(JournalLine::encode(journal::Notice{"resume", 13}));
    // 9 is the comma and the eight digits.
    const std::string json = good.substr(0, good.size() - 9);
    // Gives a body its correct sum, so that when such a line is refused the reason must be its
    // content and not the CRC.
    auto withCrc = [](const std::string &body) {
        // Eight digits and the terminating zero.
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08x", crcOf(body));
        return body + "," + digits;
    };
    struct Case {
        const char *name;
        std::string line;
        bool decodes;
    };
    std::string upper = good;
    for (auto i = upper.size() - 8; i < upper.size(); ++i)
        upper[i] = static_cast<char>(std::toupper(upper[i]));
    std::string wrongCrc = good;
    // Picks a digit that is sure to differ from the one there: '0' becomes '1' and anything else
    // becomes '0'.
    wrongCrc.back() = wrongCrc.back() == '0' ? '1' : '0';
    const Case cases[] = {
        {"intact", good, true},
        {"upper-case digits", upper, true},
        {"carriage return", good + "\r", false},
        {"no comma", json, false},
        {"seven digits", json + "," + good.substr(good.size() - 7), false},
        {"nine digits", good + "0", false},
        {"not hex", json + ",zzzzzzzz", false},
        {"wrong crc", wrongCrc, false},
        {"cut in the json", good.substr(0, 10), false},
        {"two cases", withCrc(R"({"notice":{"_0":"a","wallMs":1},"transition":{"from":"ready","to":"running","monotonicNs":1,"wallMs":1}})"), false},
        {"unknown extra key", withCrc(R"({"notice":{"_0":"a","wallMs":1},"zzz":3})"), true},
        {"no case", withCrc(R"({"zzz":3})"), false},
        {"missing field", withCrc(R"({"notice":{"_0":"a"}})"), false},
        {"negative monotonic", withCrc(R"({"command":{"_0":"a","monotonicNs":-1}})"), false},
        {"unknown state", withCrc(R"({"transition":{"from":"ready","to":"flying","monotonicNs":1,"wallMs":1}})"), false},
        {"sample without t", withCrc(R"({"chunk":{"seq":0,"samples":[{"power_w":1}]}})"), false},
        {"not json", withCrc("{nope"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JournalLine::decode(c.line).has_value(), c.decodes) << c.name;

    // A small sum must keep its leading zeros: without them 0xABCD would give four digits, and a
    // line needs eight.
    char small[9];
    std::snprintf(small, sizeof small, "%08x", 0x0000ABCDu);
    EXPECT_EQ(std::string(small), "0000abcd"); // the padding the writer must produce
}

// Every single-byte change of an intact line, and every cut of it, is either
// refused or still decodes: the decoder never throws and never reads past the line.
TEST(JournalLine, MutationsNeverBreakTheDecoder)
{
    auto s = sample(1000, 250);
    s.power_by = core::SourceReadings{{"power", 250}, {"trainer", std::nullopt}};
    const std::string line = withoutNewline(JournalLine::encode(journal::Chunk{0, {s}}));
    int accepted = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // The masks flip the lowest bit, the bit that separates upper from lower case, and the top
        // bit, which takes the byte out of ASCII.
        for (int delta : {1, 0x20, 0x80}) {
            std::string mutated = line;
            mutated[i] = static_cast<char>(mutated[i] ^ delta);
            EXPECT_NO_THROW(accepted += JournalLine::decode(mutated).has_value());
        }
        // Also covers the empty line, at i = 0.
        EXPECT_FALSE(JournalLine::decode(line.substr(0, i)).has_value()) << "cut at " << i;
    }
    // Only changes the CRC does not see can pass, and a CRC-32 sees every
    // single-byte change; case changes of the hex digits are the exception.
    EXPECT_LE(accepted, 8);
}

TEST(JournalLine, NonFiniteCannotBeEncoded)
{
    // JSON has no form for NaN, so the encoder must throw instead of writing a line that nobody
    // could read back.
    EXPECT_THROW(JournalLine::encode(journal::Overlay{OverlayEvent{1, "x", std::nullopt, std::nan("")}}),
                 core::json::EncodeError);
}

TEST(JournalReader, SkipsAndCountsDamagedLines)
{
    TempDir dir;
    const auto a = JournalLine::encode(journal::Notice{"a", 1});
    const auto b = JournalLine::encode(journal::Chunk{0, seconds(1000, 3)});
    const auto c = JournalLine::encode(journal::Notice{"c", 3});
    struct Case {
        const char *name;
        std::string bytes;
        std::size_t events;
        std::int64_t damaged;
    };
    const Case cases[] = {
        {"empty", "", 0, 0},
        {"only line feeds", "\n\n\n", 0, 0},
        {"intact", a + b + c, 3, 0},
        {"torn last line", a + b + c.substr(0, c.size() / 2), 2, 1},
        {"damaged between intact", a + "garbage,12345678\n" + c, 2, 1},
        {"blank lines between", a + "\n\n" + c, 2, 0},
    };
    for (const auto &k : cases) {
        // The same file serves each case, because writeFile truncates what was there.
        const auto file = dir / "j.journal";
        writeFile(file, k.bytes);
        const auto contents = JournalReader::read(file);
        EXPECT_EQ(contents.events.size(), k.events) << k.name;
        // Blank lines count as neither events nor damage; a torn last line counts as damage even
        // without a line feed.
        EXPECT_EQ(contents.damagedLines, k.damaged) << k.name;
    }
    // A missing file is an error and is not taken for an empty journal.
    EXPECT_THROW(JournalReader::read(dir / "missing.journal"), std::system_error);
}

TEST(JournalReader, LargeJournalKeepsFileOrder)
{
    // Large enough to be decoded in parts.
    std::string bytes;
    std::vector<JournalEvent> expected;
    for (int i = 0; i < 6000; ++i) {
        const JournalEvent e = journal::Chunk{i / 5, {sample(1000 * i, i)}};
        expected.push_back(e);
        bytes += JournalLine::encode(e);
        // Puts one bad line near the middle, so that its count and the order around it are tested
        // far from both ends.
        if (i == 3000)
            bytes += "damaged,00000000\n";
    }
    // Guards the test itself: if the encoding became shorter than 262144 bytes in all, the input
    // might no longer be large enough for its purpose.
    ASSERT_GT(bytes.size(), 1u << 18);
    const auto contents = JournalReader::parse(bytes);
    EXPECT_EQ(contents.damagedLines, 1);
    // Compares whole events in order, so parts joined in the wrong order would fail even with the
    // right count.
    EXPECT_EQ(contents.events, expected);
}

TEST(JournalReader, IndependentCheckAgreesWithTheEncoder)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 50; ++i) {
        auto s = sample(1000 * i, 100 + i);
        // Fractions such as 0.1 * i and 1/3 have long decimal forms, which makes the check cover
        // the exact text that was written.
        s.speed_ms = 0.1 * i;
        s.cadence_by = core::SourceReadings{{"cadence", i}, {"trainer", std::nullopt}};
        bytes += JournalLine::encode(journal::Chunk{i / 5, {s}});
        bytes += JournalLine::encode(journal::Overlay{OverlayEvent{i, "primary:power:power_2", i, 1.0 / (i + 1)}});
    }
    writeFile(dir / "x.journal", bytes);
    const auto [output, ok] = zlibCheck(dir / "x.journal");
    EXPECT_TRUE(ok);
    // 50 rounds of two lines each give 100 lines, none of them bad.
    EXPECT_EQ(output, "100 0");
}

} // namespace
} // namespace taldo::store
