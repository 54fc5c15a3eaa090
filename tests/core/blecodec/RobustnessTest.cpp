// Every codec fed random, truncated and every-flag payloads: no throw, no read
// past the end (the sanitizer build checks that), and a payload cut before
// the end of what its flags declare gives nothing.

#include "core/blecodec/Battery.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/Govee.h"
#include "core/blecodec/HeartRate.h"
#include "core/blecodec/Temperature.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <gtest/gtest.h>

#include <random>

namespace taldo::core::blecodec {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Runs every decoder on one payload and returns how many gave a value.
int decodeAll(const Bytes &b)
{
    // has_value() converts to 0 or 1, so the sum counts the successful calls. Add new decoders
    // here to have them covered by the random payloads.
    int n = 0;
    n += FTMS::parseIndoorBikeData(b).has_value();
    n += FTMS::indoorBikeDataDeclaredLength(b).has_value();
    n += FTMS::parseMachineFeature(b).has_value();
    n += FTMS::parsePowerRange(b).has_value();
    n += FTMS::parseResistanceRange(b).has_value();
    n += FTMS::parseMachineStatus(b).has_value();
    n += FTMS::parseControlResponse(b).has_value();
    n += CyclingPower::parseMeasurement(b).has_value();
    n += CSC::parse(b).has_value();
    n += HeartRate::parse(b).has_value();
    n += BatteryLevel::parse(b).has_value();
    n += ThermometerMeasurement::parse(b).has_value();
    n += EnvironmentalTemperature::parse(b).has_value();
    n += CoreMeasurement::parse(b).has_value();
    // The name takes part in choosing the layout, so the same bytes are parsed without a name and
    // with two different ones.
    n += GoveeReading::parse(b, std::nullopt).has_value();
    n += GoveeReading::parse(b, "GVH5075_1A2B").has_value();
    n += GoveeReading::parse(b, "Govee_H5179").has_value();
    n += HiddenField{6, 0.5}.rpm(b).has_value();
    // Only one byte remains at this offset, so a two-byte read would run past the end. The size is
    // cast to signed first: an empty payload then gives offset -1 and not a huge number.
    n += HiddenField{static_cast<std::int64_t>(b.size()) - 1, 1.0}.rpm(b).has_value();
    return n;
}

Bytes randomBytes(std::mt19937 &rng, std::size_t length)
{
    // The distribution works on int because the standard does not allow byte-sized types for it;
    // the values are narrowed afterwards.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes b(length);
    for (auto &x : b)
        x = static_cast<std::uint8_t>(byte(rng));
    return b;
}

TEST(Robustness, RandomPayloadsAndEveryPrefix)
{
    // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<std::size_t> length(0, 48);
    int decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        const Bytes b = randomBytes(rng, length(rng));
        // Runs from the empty payload to the full one, hence <=. Each prefix is copied into its
        // own vector, so that a read beyond the cut leaves the vector's contents and does not
        // quietly land in the rest of the original.
        for (std::size_t cut = 0; cut <= b.size(); ++cut)
            EXPECT_NO_THROW(decoded += decodeAll(Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(cut))));
    }
    EXPECT_GT(decoded, 0); // the payloads did reach the decoders' paths
}

TEST(Robustness, GoveeCompaniesAndLengths)
{
    std::mt19937 rng(7);
    // The first three have layouts in the Govee tests, 0x004C is refused there whatever the name,
    // and 0x1234 stands for an unknown company.
    const std::uint16_t companies[] = {0xEC88, 0x0001, 0x8801, 0x004C, 0x1234};
    const char *names[] = {nullptr, "GVH5075", "GVH5102", "H5074", "H5051", "B5178", "H5179", "GV5179"};
    for (int round = 0; round < 200; ++round)
        for (auto company : companies)
            for (std::size_t n = 0; n <= 12; ++n)
                for (const char *name : names) {
                    Bytes b = randomBytes(rng, n);
                    // The company goes in front low byte first, so 0xEC88 becomes 88 EC; n counts
                    // only the data after it.
                    b.insert(b.begin(), {static_cast<std::uint8_t>(company & 0xFF), static_cast<std::uint8_t>(company >> 8)});
                    // The null entry must become nullopt before a string_view is made, since
                    // building one from a null pointer is undefined.
                    const auto r = GoveeReading::parse(b, name ? std::optional<std::string_view>(name) : std::nullopt);
                    // A reading marked as an error must not carry a temperature or humidity that a
                    // caller could take for real. The battery level may still be there.
                    if (r && r->error) {
                        EXPECT_FALSE(r->temp_c);
                        EXPECT_FALSE(r->humidity_pct);
                    }
                }
}

// Width of every optional field of Indoor Bike Data, by flag bit (bit 0 inverted).
std::int64_t indoorBikeLength(std::uint16_t flags)
{
    // Starts from the two flag bytes. Flags 0x0040 give 2 + 2 for the speed, present because bit 0
    // is clear, + 2 for bit 6 = 6. Bits 13 to 15 add nothing.
    static constexpr int widths[] = {2, 2, 2, 2, 3, 2, 2, 2, 5, 1, 1, 2, 2};
    std::int64_t n = 2;
    for (int bit = 0; bit < 13; ++bit) {
        const bool set = (flags >> bit) & 1;
        if (bit == 0 ? !set : set)
            n += widths[bit];
    }
    return n;
}

TEST(Robustness, IndoorBikeDataEveryFlagValue)
{
    // The counter is wider than the flags: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would never end.
    for (std::uint32_t flags = 0; flags <= 0xFFFF; ++flags) {
        const auto expected = indoorBikeLength(static_cast<std::uint16_t>(flags));
        Bytes b(static_cast<std::size_t>(expected), 0x11);
        b[0] = static_cast<std::uint8_t>(flags & 0xFF);
        b[1] = static_cast<std::uint8_t>(flags >> 8);
        ASSERT_EQ(FTMS::indoorBikeDataDeclaredLength(b), expected) << flags;
        b.pop_back();
        // With a declared length of 2 there is no field to cut, and the byte just removed was half
        // of the flags.
        if (expected > 2) {
            ASSERT_EQ(FTMS::walkIndoorBikeData(b), std::nullopt) << flags;
        }
    }
}

TEST(Robustness, CyclingPowerEveryFlagValue)
{
    // Bytes added by each flag bit; a zero marks a bit that adds no length. With the 4 fixed bytes
    // for flags and power, flags 0x0021 give 4 + 1 + 4 = 9.
    static constexpr int widths[16] = {1, 0, 2, 0, 6, 4, 4, 4, 3, 2, 2, 2, 0, 0, 0, 0};
    for (std::uint32_t flags = 0; flags <= 0xFFFF; ++flags) {
        std::size_t n = 4;
        for (int bit = 0; bit < 16; ++bit)
            n += ((flags >> bit) & 1) ? static_cast<std::size_t>(widths[bit]) : 0;
        Bytes b(n, 0x22);
        b[0] = static_cast<std::uint8_t>(flags & 0xFF);
        b[1] = static_cast<std::uint8_t>(flags >> 8);
        const auto m = CyclingPower::parseMeasurement(b);
        ASSERT_TRUE(m) << flags;
        // Bit 5 alone decides whether crank data is reported, whichever other fields surround it.
        ASSERT_EQ(m->crankRevolutions.has_value(), ((flags >> 5) & 1) != 0) << flags;
        if (n > 4) {
            b.pop_back();
            ASSERT_EQ(CyclingPower::parseMeasurement(b), std::nullopt) << flags;
        }
    }
}

TEST(Robustness, OneByteFlagsEveryValue)
{
    // The counter is an int because a byte would wrap at 255 and never reach 256.
    for (int flags = 0; flags < 256; ++flags) {
        const auto f = static_cast<std::uint8_t>(flags);
        // CSC: 6 wheel bytes, 4 crank bytes.
        const std::size_t csc = 1 + ((f & 1) ? 6 : 0) + ((f & 2) ? 4 : 0);
        Bytes b(csc, 0x33);
        b[0] = f;
        ASSERT_TRUE(CSC::parse(b)) << flags;
        b.pop_back();
        // With neither flag set the payload is the flags byte alone, and there is no declared
        // field to cut short.
        if (csc > 1) {
            ASSERT_FALSE(CSC::parse(b)) << flags;
        }

        // Heart rate without RR intervals.
        const std::size_t hr = 1 + ((f & 1) ? 2 : 1) + ((f & 8) ? 2 : 0);
        // Bit 0x10 is set in half of these values although no intervals follow, and the payload
        // must still decode, as an empty list is valid.
        Bytes h(hr, 0x44);
        h[0] = f;
        ASSERT_TRUE(HeartRate::parse(h)) << flags;
        h.pop_back();
        ASSERT_FALSE(HeartRate::parse(h)) << flags;

        // Health thermometer.
        const std::size_t ht = 5 + ((f & 2) ? 7 : 0) + ((f & 4) ? 1 : 0);
        // The 5 fixed bytes are the flags and a four-byte value; a timestamp adds 7 and a type 1,
        // so flags 0x06 need 13.
        Bytes t(ht, 0x55);
        t[0] = f;
        ASSERT_TRUE(ThermometerMeasurement::parse(t)) << flags;
        t.pop_back();
        ASSERT_FALSE(ThermometerMeasurement::parse(t)) << flags;

        // The body-temperature sensor.
        const std::size_t core = 3 + ((f & 1) ? 2 : 0) + ((f & 2) ? 2 : 0) + ((f & 4) ? 1 : 0) + ((f & 0x10) ? 1 : 0) +
                                 ((f & 0x20) ? 1 : 0);
        // Bit 0x08 selects the unit and adds no bytes. Flags 0x37 set all five length bits: 3 + 2
        // + 2 + 1 + 1 + 1 = 10.
        Bytes c(core, 0x66);
        c[0] = f;
        ASSERT_TRUE(CoreMeasurement::parse(c)) << flags;
        c.pop_back();
        ASSERT_FALSE(CoreMeasurement::parse(c)) << flags;
    }
}

TEST(Robustness, LearnerTakesAnything)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_real_distribution<double> power(-50, 400);
    std::uniform_real_distribution<double> speed(0, 60);
    std::bernoulli_distribution present(0.8);
    // The short first two durations let the learner reach verdicts and drop old samples many times
    // within the 1000 s simulated below.
    UndeclaredCadence learner(1s, 10s, 2s, 5s);
    double t = 0;
    for (int i = 0; i < 4000; ++i) {
        t += 0.25;
        Bytes b = randomBytes(rng, length(rng));
        // Setting bit 0 declares the speed absent and clearing the second byte removes the fields
        // of bits 8 to 12, so random lengths are more often sufficient. The size check protects
        // both writes.
        if (b.size() >= 2 && present(rng))
            b[0] |= 0x01, b[1] = 0; // mostly packets that walk
        const auto p = present(rng) ? std::optional(power(rng)) : std::nullopt;
        // Every seventh speed that is present is exactly 0, a value the continuous distribution
        // would hardly ever produce, so the standstill path is exercised too.
        const auto s = present(rng) ? std::optional(i % 7 == 0 ? 0.0 : speed(rng)) : std::nullopt;
        learner.push(b, p, s, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(t)));
        if (i % 50 == 0) {
            // The verdicts themselves are not checked, as random input has no right answer; the
            // calls just must not throw at any stage.
            EXPECT_NO_THROW(learner.verdict(std::nullopt));
            EXPECT_NO_THROW(learner.verdict(3.0));
            EXPECT_NO_THROW(learner.keeps(HiddenField{4, 1.0}));
        }
    }
}

} // namespace
} // namespace taldo::core::blecodec
