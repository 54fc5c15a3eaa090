#include "core/blecodec/UndeclaredCadence.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace taldo::core::blecodec {
namespace {

using namespace std::chrono_literals;
using test::hex;

constexpr double kWheel = 2.096;
const double kGear5014 = 50.0 / 14.0;

UndeclaredCadence::Time at(double seconds)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Indoor Bike Data with speed and power declared (6 bytes), then the given words.
std::vector<std::uint8_t> packet(double speed_kmh, double power, const std::vector<std::uint16_t> &words)
{
    const auto speed = static_cast<std::uint16_t>(std::lround(speed_kmh * 100));
    const auto watts = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(power)));
    std::vector<std::uint8_t> out{0x40, 0x00, static_cast<std::uint8_t>(speed & 0xFF),
                                  static_cast<std::uint8_t>(speed >> 8), static_cast<std::uint8_t>(watts & 0xFF),
                                  static_cast<std::uint8_t>(watts >> 8)};
    for (auto w : words) {
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

// The crank rpm that a speed implies on a gear.
double rpmFor(double speed_kmh, double gear) { return speed_kmh / 3.6 * 60 / (gear * kWheel); }

std::uint16_t word(double value) { return static_cast<std::uint16_t>(std::lround(value)); }

// A rider on a trainer whose undeclared words the test chooses, one packet every half second.
struct Ride {
    UndeclaredCadence learner{20s, 60s, 2s, 5s};
    double t = 0;
    int i = 0;

    // Speed that rises and falls between about 22 and 38 km/h.
    static double speedAt(int n) { return 30 + 8 * std::sin(n * 0.3); }

    using Words = std::function<std::vector<std::uint16_t>(double speed, int n)>;

    void pedal(double seconds, const Words &words, double power = 200)
    {
        for (double end = t + seconds; t < end - 1e-9;) {
            t += 0.5;
            ++i;
            const double speed = speedAt(i);
            learner.push(packet(speed, power, words(speed, i)), power, speed, at(t));
        }
    }

    // Power 0 at a steady speed; judged from coastAfter (2 s) on.
    void coast(double seconds, const Words &words, double speed = 25)
    {
        for (double end = t + seconds; t < end - 1e-9;) {
            t += 0.5;
            ++i;
            learner.push(packet(speed, 0, words(speed, i)), 0.0, speed, at(t));
        }
    }
};

// The cadence of gear 50x14 at scale 1.0, at offset 6.
const Ride::Words kCadence = [](double speed, int) { return std::vector{word(rpmFor(speed, kGear5014))}; };
// The same word dropping to 0 while coasting.
const Ride::Words kZero = [](double, int) { return std::vector<std::uint16_t>{0}; };
const Ride::Words kForty = [](double, int) { return std::vector<std::uint16_t>{40}; };

TEST(HiddenField, ReadsAWordAfterTheDeclaredFields)
{
    const auto bytes = hex("40 00 10 27 C8 00 B4 00");
    EXPECT_EQ((HiddenField{6, 0.5}.rpm(bytes)), 90.0);
    EXPECT_EQ((HiddenField{6, 1.0}.rpm(bytes)), 180.0);
    EXPECT_EQ((HiddenField{4, 0.5}.rpm(bytes)), std::nullopt); // inside the declared fields
    EXPECT_EQ((HiddenField{8, 0.5}.rpm(bytes)), std::nullopt); // no word there
    EXPECT_EQ((HiddenField{7, 1.0}.rpm(bytes)), std::nullopt); // half a word
    EXPECT_EQ((HiddenField{6, 1.0}.rpm(hex("40 00 10"))), std::nullopt);
    EXPECT_EQ((HiddenField{-2, 1.0}.rpm(bytes)), std::nullopt);
}

TEST(HiddenField, Json)
{
    const auto field = json::decodeText<HiddenField>(R"({"offset":8,"scale":0.5})");
    EXPECT_EQ(field, (HiddenField{8, 0.5}));
    EXPECT_EQ(json::encodeText(field), R"({"offset":8,"scale":0.5})");
    EXPECT_EQ(json::encodeText(HiddenField{12, 1.0}), R"({"offset":12,"scale":1})");
    EXPECT_THROW(json::decodeText<HiddenField>(R"({"offset":8})"), json::DecodeError);
    EXPECT_THROW(json::decodeText<HiddenField>(R"({"offset":"8","scale":1})"), json::DecodeError);
}

TEST(UndeclaredCadence, PedalledTimeCapsGapsAndBreaksOnNonPedalling)
{
    UndeclaredCadence l(20s, 60s, 2s, 5s);
    const auto p = packet(30, 200, {80});
    l.push(p, 200, 30, at(0));
    EXPECT_EQ(l.pedalled(), 0s);
    l.push(p, 200, 30, at(1));
    EXPECT_EQ(l.pedalled(), 1s);
    l.push(p, 200, 30, at(5));
    EXPECT_EQ(l.pedalled(), 3s);
    l.push(p, 200, 30, at(5.5));
    EXPECT_EQ(l.pedalled(), 3500ms);
    l.push(packet(30, 25, {80}), 25, 30, at(6));
    l.push(p, 200, 30, at(6.5));
    EXPECT_EQ(l.pedalled(), 3500ms);
    l.push(p, 200, 30, at(7));
    EXPECT_EQ(l.pedalled(), 4s);
    // A packet that does not walk changes nothing.
    l.push(hex("40"), 200, 30, at(8));
    EXPECT_EQ(l.pedalled(), 4s);
    l.push(p, 200, 30, at(8.5));
    EXPECT_EQ(l.pedalled(), 5500ms);
}

TEST(UndeclaredCadence, NoVerdictBeforeEnoughPedalling)
{
    Ride ride;
    ride.pedal(19.5, kCadence); // 19 s counted: the first packet adds nothing
    ride.learner.push(packet(30, 200, {word(rpmFor(30, kGear5014))}), 200, 30, at(ride.t + 0.9));
    EXPECT_EQ(ride.learner.pedalled(), 19900ms);
    EXPECT_EQ(ride.learner.verdict(kGear5014), std::nullopt);
    EXPECT_TRUE(ride.learner.keeps(HiddenField{6, 1.0}));
    EXPECT_TRUE(ride.learner.keeps(HiddenField{40, 1.0}));
}

TEST(UndeclaredCadence, WithoutAGearOnlyCoastEvidenceAccepts)
{
    Ride ride;
    ride.pedal(30, kCadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), std::nullopt);
    EXPECT_EQ(ride.learner.verdict(kGear5014), (HiddenField{6, 1.0}));
    // A wrong gear: the implied gear is 50x14, not 34x18.
    EXPECT_EQ(ride.learner.verdict(34.0 / 18.0), std::nullopt);

    // A 4 s coast in which the word drops to 0: a pass, never a fail.
    ride.coast(6, kZero);
    ride.pedal(2, kCadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), (HiddenField{6, 1.0}));
    EXPECT_EQ(ride.learner.verdict(34.0 / 18.0), (HiddenField{6, 1.0}));
}

TEST(UndeclaredCadence, ImpliedGearChoosesTheScale)
{
    // Gear 53x18 and a word counting half-rpm (180 at 36 km/h).
    const double gear = 53.0 / 18.0;
    Ride ride;
    ride.pedal(30, [](double speed, int) { return std::vector{word(180 * speed / 36)}; });
    EXPECT_EQ(ride.learner.verdict(gear), (HiddenField{6, 0.5}));
}

TEST(UndeclaredCadence, LongCoastWithoutDropFailsACandidate)
{
    Ride ride;
    ride.pedal(30, kCadence);
    ride.coast(6, kForty); // judged 2 s to 6 s: 4 s, too short to fail
    ride.pedal(2, kCadence);
    EXPECT_EQ(ride.learner.verdict(kGear5014), (HiddenField{6, 1.0}));

    ride.coast(7, kForty); // judged 2 s to 7 s: a fail
    ride.pedal(2, kCadence);
    EXPECT_EQ(ride.learner.verdict(kGear5014), std::nullopt);
    EXPECT_TRUE(ride.learner.keeps(HiddenField{6, 1.0})); // one fail is not enough to drop it
}

TEST(UndeclaredCadence, OneLowPacketInALongCoastIsAFail)
{
    Ride ride;
    ride.pedal(30, kCadence);
    int n = 0;
    ride.coast(8, [&n](double, int) { return std::vector<std::uint16_t>{++n == 6 ? std::uint16_t{0} : std::uint16_t{40}}; });
    ride.pedal(2, kCadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), std::nullopt);
    EXPECT_EQ(ride.learner.verdict(kGear5014), std::nullopt);
}

TEST(UndeclaredCadence, StandingStillRulesOutLargeWords)
{
    Ride ride;
    // Cadence at scale 1.0 around 85 rpm: both scales pass the tests, 1.0 lands nearer 85.
    const Ride::Words cadence = [](double speed, int) { return std::vector{word(rpmFor(speed, kGear5014) * 1.3)}; };
    ride.pedal(30, cadence);
    ride.coast(6, kZero);
    ride.pedal(2, cadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), (HiddenField{6, 1.0}));

    // Speed 0 with power: records nothing.
    ride.learner.push(packet(0, 40, {7}), 40, 0, at(ride.t += 0.5));
    ride.pedal(2, cadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), (HiddenField{6, 1.0}));

    // Standing still with 7 in the word: 7 > 5 rpm at scale 1.0, 3.5 at scale 0.5.
    ride.learner.push(packet(0, 0, {7}), 0.0, 0, at(ride.t += 0.5));
    ride.pedal(2, cadence);
    EXPECT_EQ(ride.learner.verdict(std::nullopt), (HiddenField{6, 0.5}));
}

TEST(UndeclaredCadence, TooCloseToCallGivesNothing)
{
    // Offset 6 is the cadence; offset 8 the cadence with alternating noise.
    auto run = [](int noise) {
        Ride ride;
        const Ride::Words words = [noise](double speed, int n) {
            const double rpm = rpmFor(speed, kGear5014);
            return std::vector{word(rpm), word(rpm + (n % 2 ? noise : -noise))};
        };
        ride.pedal(30, words);
        ride.coast(6, [](double, int) { return std::vector<std::uint16_t>{0, 0}; });
        ride.pedal(2, words);
        return ride.learner.verdict(std::nullopt);
    };
    EXPECT_EQ(run(1), std::nullopt);
    EXPECT_EQ(run(9), (HiddenField{6, 1.0}));
}

TEST(UndeclaredCadence, CountersAndPowerCopiesAreNeverChosen)
{
    // Speed that only rises makes a cadence word that only rises: a counter.
    {
        UndeclaredCadence l(20s, 60s, 2s, 5s);
        for (int n = 0; n < 60; ++n) {
            const double speed = 20 + n * 0.3;
            l.push(packet(speed, 200, {word(rpmFor(speed, kGear5014))}), 200, speed, at(n * 0.5));
        }
        EXPECT_EQ(l.verdict(kGear5014), std::nullopt);
    }
    // A word within 1 W of the power in 8 of 10 samples copies the power; 7 of 10 does not.
    auto run = [](int copies) {
        Ride ride;
        const Ride::Words words = [copies](double speed, int n) {
            const double rpm = rpmFor(speed, kGear5014);
            return std::vector{word(n % 10 < copies ? rpm : rpm + 3)};
        };
        // The power follows the cadence word so that a copy stays a plausible cadence.
        for (int k = 0; k < 60; ++k) {
            ride.t += 0.5;
            ++ride.i;
            const double speed = Ride::speedAt(ride.i);
            const double power = std::lround(rpmFor(speed, kGear5014));
            ride.learner.push(packet(speed, power, words(speed, ride.i)), power, speed, at(ride.t));
        }
        return ride.learner.verdict(kGear5014);
    };
    EXPECT_EQ(run(8), std::nullopt);
    EXPECT_EQ(run(7), (HiddenField{6, 1.0}));
}

TEST(UndeclaredCadence, WindowKeepsSamplesExactlyItsLengthOld)
{
    // The first sample has no word at offset 8, so offset 8 is a candidate only once it has left the window.
    const Ride::Words words = [](double speed, int) { return std::vector<std::uint16_t>{0, word(rpmFor(speed, kGear5014))}; };
    Ride ride;
    ride.learner.push(packet(30, 200, {0}), 200, 30, at(0));
    ride.pedal(60, words);
    EXPECT_EQ(ride.learner.pedalled(), 60s);
    EXPECT_EQ(ride.learner.verdict(kGear5014), std::nullopt);
    ride.pedal(0.5, words);
    EXPECT_EQ(ride.learner.verdict(kGear5014), (HiddenField{8, 1.0}));
}

TEST(UndeclaredCadence, CandidatesAreWholeWordsFromTheNextEvenOffset)
{
    // Power and heart rate declared: 7 bytes, so candidates start at 8 and byte 7 is never read.
    UndeclaredCadence l(0s, 60s, 2s, 5s);
    for (int n = 0; n < 40; ++n) {
        const double speed = Ride::speedAt(n);
        const double rpm = rpmFor(speed, kGear5014);
        auto p = packet(speed, 200, {});
        p[0] = 0x40;
        p[1] = 0x02;
        p.push_back(140); // heart rate, byte 6
        p.push_back(static_cast<std::uint8_t>(n)); // byte 7
        p.push_back(static_cast<std::uint8_t>(word(rpm)));
        p.push_back(0);
        p.push_back(0xAA); // odd trailing byte
        l.push(p, 200, speed, at(n * 0.5));
    }
    EXPECT_EQ(l.verdict(kGear5014), (HiddenField{8, 1.0}));
}

TEST(UndeclaredCadence, KeepsARememberedField)
{
    const HiddenField field{6, 1.0};
    {
        Ride ride; // two long coasts without a drop: two fails, no pass
        ride.pedal(30, kCadence);
        ride.coast(8, kForty);
        ride.pedal(2, kCadence);
        EXPECT_TRUE(ride.learner.keeps(field));
        ride.coast(8, kForty);
        ride.pedal(2, kCadence);
        EXPECT_FALSE(ride.learner.keeps(field));
        // A pass outweighs the fails.
        ride.coast(8, kForty);
        ride.pedal(2, kCadence);
        ride.coast(4, kZero);
        ride.pedal(2, kCadence);
        EXPECT_TRUE(ride.learner.keeps(field));
        EXPECT_EQ(ride.learner.verdict(std::nullopt), field);
    }
    {
        Ride ride; // fewer than 60 % of the samples in 30..140 rpm
        ride.pedal(30, kCadence);
        EXPECT_TRUE(ride.learner.keeps(field));
        EXPECT_FALSE(ride.learner.keeps(HiddenField{6, 0.25}));
        EXPECT_FALSE(ride.learner.keeps(HiddenField{8, 1.0})); // no word there at all
    }
}

} // namespace
} // namespace taldo::core::blecodec
