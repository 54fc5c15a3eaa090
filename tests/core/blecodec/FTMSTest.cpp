/*
 * Checks the fitness machine codec in both directions: notifications, features, ranges, status and
 * control responses are parsed from bytes, and commands are encoded into them. The parsers return
 * nullopt when required bytes are missing, while surplus bytes are ignored or, in a control
 * response, kept as parameters. For indoor bike data, walkIndoorBikeData yields both the value and
 * the offset where the declared fields end; the two narrower functions must agree with it.
 */
#include "core/blecodec/FTMS.h"
#include "Hex.h"
#include "Print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core::blecodec {
namespace {

using test::hex;
using S = MachineStatus;
using C = FTMSCommand;

TEST(FTMSIndoorBikeData, MoreDataBitIsInverted)
{
    // Bit 0 set means that speed is absent, so the two flag bytes alone form a complete, empty
    // record ending at offset 2.
    const auto none = FTMS::walkIndoorBikeData(hex("01 00"));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->value, IndoorBikeData{});
    EXPECT_EQ(none->end, 2);
    // Speed is declared by a clear bit 0 and is missing.
    EXPECT_EQ(FTMS::parseIndoorBikeData(hex("00 00")), std::nullopt);
    EXPECT_EQ(FTMS::indoorBikeDataDeclaredLength(hex("00 00")), std::nullopt);
    EXPECT_EQ(FTMS::parseIndoorBikeData(hex("01")), std::nullopt);
}

TEST(FTMSIndoorBikeData, SpeedCadenceAndPower)
{
    // Flags 0x0044 set bits 2 and 6 for cadence and power, and the clear bit 0 adds speed. Raw
    // 10000 is in hundredths of km/h, giving 100.0; raw 90 is in half revolutions, giving 45.0.
    const auto bytes = hex("44 00 10 27 5A 00 C8 00");
    const auto d = FTMS::parseIndoorBikeData(bytes);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->speed_kmh, 100.0);
    EXPECT_EQ(d->cadence_rpm, 45.0);
    EXPECT_EQ(d->power_w, 200);
    EXPECT_EQ(d->hr_bpm, std::nullopt);
    EXPECT_EQ(FTMS::indoorBikeDataDeclaredLength(bytes), 8);

    // Extra bytes after the declared fields: the declared length points at the first one.
    const auto longer = hex("44 00 10 27 5A 00 C8 00 B4 00 07");
    // The surplus bytes must neither change the value nor be counted in the length, which stays 8.
    EXPECT_EQ(FTMS::parseIndoorBikeData(longer), d);
    EXPECT_EQ(FTMS::indoorBikeDataDeclaredLength(longer), 8);
}

TEST(FTMSIndoorBikeData, EveryField)
{
    // All flag bits 1..12 set, speed present; values chosen to tell every field apart.
    const auto bytes = hex("FE 1F"         // flags
                           "E9 03"         // speed 10.01 km/h
                           "D2 04"         // average speed 12.34
                           "B5 00"         // cadence raw 181 -> 91
                           "B3 00"         // average cadence raw 179 -> 90
                           "40 E2 01"      // distance 123456 m
                           "F6 FF"         // resistance -10
                           "38 FF"         // power -200
                           "FA 00"         // average power 250
                           "2C 01 10 00 02" // energy 300 kcal (per hour, per minute skipped)
                           "8C"            // heart rate 140
                           "05"            // metabolic equivalent, skipped
                           "10 0E"         // elapsed 3600 s
                           "3C 00");       // remaining 60 s
    const auto walk = FTMS::walkIndoorBikeData(bytes);
    ASSERT_TRUE(walk);
    // Cadence is rounded to whole rpm with halves going up: 181 / 2 = 90.5 becomes 91 and 179 / 2
    // = 89.5 becomes 90. The skipped energy rates and metabolic equivalent have no field here, but
    // their bytes must still be stepped over or the later fields would shift.
    const IndoorBikeData expected{10.01, 12.34, 91.0, 90.0, 123456, -10, -200, 250, 300, 140, 3600, 60};
    EXPECT_EQ(walk->value, expected);
    EXPECT_EQ(walk->end, static_cast<std::int64_t>(bytes.size()));

    // Cut anywhere inside the declared fields: no partial record.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FTMS::walkIndoorBikeData(std::span(bytes).first(n)), std::nullopt);
    }
}

TEST(FTMSIndoorBikeData, UnknownEnergyEmptiesOnlyItsField)
{
    // Flags 0x0101 declare energy without speed. FF FF means that the total is unknown, yet all
    // five energy bytes are consumed, so the end is 2 + 5 = 7 and the trailing 48 lies outside.
    const auto bytes = hex("01 01 FF FF 00 00 00 48");
    const auto walk = FTMS::walkIndoorBikeData(bytes);
    ASSERT_TRUE(walk);
    EXPECT_EQ(walk->value.energy_kcal, std::nullopt);
    EXPECT_EQ(walk->end, 7);
    EXPECT_EQ(FTMS::parseIndoorBikeData(hex("41 00 38 FF"))->power_w, -200);
    // Bits 13 to 15 declare nothing.
    EXPECT_EQ(FTMS::indoorBikeDataDeclaredLength(hex("01 E0")), 2);
}

TEST(FTMSFeature, ReadsBothWords)
{
    EXPECT_EQ(FTMS::parseMachineFeature(hex("00 00 00 00 00 00 00")), std::nullopt);
    // The first word is 0x5486, with bits 1, 2, 7, 10, 12 and 14 giving the six features; the
    // second is 0x2008, with bits 3 and 13 giving the two targets. The ninth byte is ignored.
    const auto f = FTMS::parseMachineFeature(hex("86 54 00 00 08 20 00 00 FF"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->features, (std::set<std::string>{"cadence", "total_distance", "resistance_level", "heart_rate",
                                                   "elapsed_time", "power"}));
    EXPECT_EQ(f->targets, (std::set<std::string>{"power", "simulation"}));
    // With all 64 bits set, just 8 features and 5 targets have names; the other bits are dropped
    // without failing the parse.
    const auto all = FTMS::parseMachineFeature(hex("FF FF FF FF FF FF FF FF"));
    EXPECT_EQ(all->features.size(), 8u);
    EXPECT_EQ(all->targets.size(), 5u);
}

TEST(FTMSRanges, PowerAndResistance)
{
    // Resistance is carried in tenths, so raw 1000 is 100.0, and the limits are signed: F6 FF is
    // -10, or -1.0. Power is carried in whole watts and is not scaled.
    EXPECT_EQ(FTMS::parseResistanceRange(hex("00 00 E8 03 0A 00")), (ValueRange{0.0, 100.0, 1.0}));
    EXPECT_EQ(FTMS::parseResistanceRange(hex("F6 FF 03 00 01 00")), (ValueRange{-1.0, 0.3, 0.1}));
    EXPECT_EQ(FTMS::parsePowerRange(hex("00 00 D0 07 01 00 99")), (ValueRange{0, 2000, 1}));
    EXPECT_EQ(FTMS::parsePowerRange(hex("00 00 D0 07 01")), std::nullopt);
    EXPECT_EQ(FTMS::parseResistanceRange(hex("")), std::nullopt);
    EXPECT_EQ(json::encodeText(ValueRange{0, 2000, 1}), R"({"inc":1,"max":2000,"min":0})");
    // All three members are required; here inc is missing.
    EXPECT_THROW(json::decodeText<ValueRange>(R"({"min":0,"max":1})"), json::DecodeError);
}

TEST(FTMSMachineStatus, Table)
{
    struct Case {
        const char *bytes;
        std::optional<MachineStatus> expected;
    };
    // An empty packet or a missing parameter gives nullopt, while an unhandled code becomes Other
    // and loses its payload. Stop is lenient: only parameter 2 means paused. Resistance accepts
    // one byte or a signed 16-bit value, so 9C FF is -100, or -10.0, but power needs both bytes.
    // In the simulation row, raw 1000, -150, 40 and 51 scale to 1.0, -1.5, 0.004 and 0.51.
    const Case cases[] = {
        {"", std::nullopt},
        {"01", S{S::Reset{}}},
        {"02", S{S::Stopped{}}},
        {"02 01", S{S::Stopped{}}},
        {"02 02", S{S::Paused{}}},
        {"02 07", S{S::Stopped{}}},
        {"03", S{S::SafetyStop{}}},
        {"04", S{S::Started{}}},
        {"07", std::nullopt},
        {"07 64", S{S::TargetResistance{10.0}}},
        {"07 64 00", S{S::TargetResistance{10.0}}},
        {"07 9C FF", S{S::TargetResistance{-10.0}}},
        {"08 C8", std::nullopt},
        {"08 C8 00 11", S{S::TargetPower{200}}},
        {"08 38 FF", S{S::TargetPower{-200}}},
        {"12 00 00 6A FF 28", std::nullopt},
        {"12 E8 03 6A FF 28 33", S{S::Simulation{{1.0, -1.5, 0.004, 0.51}}}},
        {"14", std::nullopt},
        {"14 00", S{S::SpinDown{SpinDownStatus::unknown}}},
        {"14 01", S{S::SpinDown{SpinDownStatus::requested}}},
        {"14 02", S{S::SpinDown{SpinDownStatus::success}}},
        {"14 03", S{S::SpinDown{SpinDownStatus::error}}},
        {"14 04", S{S::SpinDown{SpinDownStatus::stopPedaling}}},
        {"14 09", S{S::SpinDown{SpinDownStatus::unknown}}},
        {"FF", S{S::ControlLost{}}},
        {"05 01 02", S{S::Other{5}}},
        {"00", S{S::Other{0}}},
        {"13", S{S::Other{0x13}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FTMS::parseMachineStatus(hex(c.bytes)), c.expected);
    }
}

TEST(FTMSControlResponse, Table)
{
    // A response is the marker 80, the op code being answered and a result code. Bytes after these
    // three are kept as parameters, and result codes outside the known ones map to unknown instead
    // of failing.
    EXPECT_EQ(FTMS::parseControlResponse(hex("80 05 01")), (ControlResponse{0x05, ControlResult::success, {}}));
    EXPECT_EQ(FTMS::parseControlResponse(hex("80 00 05")), (ControlResponse{0x00, ControlResult::notPermitted, {}}));
    EXPECT_EQ(FTMS::parseControlResponse(hex("80 05 07"))->result, ControlResult::unknown);
    EXPECT_EQ(FTMS::parseControlResponse(hex("80 13 01 02 0A")),
              (ControlResponse{0x13, ControlResult::success, {0x02, 0x0A}}));
    EXPECT_EQ(FTMS::parseControlResponse(hex("81 05 01")), std::nullopt);
    EXPECT_EQ(FTMS::parseControlResponse(hex("80 05")), std::nullopt);
    // The array index is the wire code, so the order of the entries matters.
    const ControlResult results[] = {ControlResult::unknown,          ControlResult::success,
                                     ControlResult::notSupported,     ControlResult::invalidParameter,
                                     ControlResult::failed,           ControlResult::notPermitted};
    for (std::uint8_t code = 0; code < 6; ++code)
        EXPECT_EQ(FTMS::parseControlResponse(std::vector<std::uint8_t>{0x80, 0x04, code})->result, results[code]);
}

TEST(FTMSEncode, Table)
{
    struct Case {
        const char *name;
        FTMSCommand command;
        const char *bytes;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values are scaled, rounded and then clamped to the width of their field: narrow resistance
    // 30.0 is raw 300 and becomes 255. Halves round up, not away from zero: -0.25 is raw -2.5 and
    // becomes -2, or FE FF. NaN encodes as the lowest value of its field, 00 80 when signed and 00
    // when unsigned, while the infinities go to the nearer limit.
    const Case cases[] = {
        {"power 250", C::setTargetPower(250), "05 FA 00"},
        {"power clamps high", C::setTargetPower(40000), "05 FF 7F"},
        {"power clamps low", C::setTargetPower(-40000), "05 00 80"},
        {"narrow resistance", C::setTargetResistance(20.0, false), "04 C8"},
        {"narrow resistance clamps", C::setTargetResistance(30.0, false), "04 FF"},
        {"narrow resistance floor", C::setTargetResistance(-3.0, false), "04 00"},
        {"wide resistance", C::setTargetResistance(12.5, true), "04 7D 00"},
        {"wide resistance half up", C::setTargetResistance(-0.25, true), "04 FE FF"},
        {"simulation", C::setSimulation({0, -1.5, 0.004, 0.51}), "11 00 00 6A FF 28 33"},
        {"simulation not finite", C::setSimulation({nan, inf, -inf, nan}), "11 00 80 FF 7F 00 00"},
        {"stop", C::stop(), "08 01"},
        {"pause", C::pause(), "08 02"},
        {"spin-down", C::spinDown(), "13 01"},
        {"request control", C::requestControl(), "00"},
        {"reset", C::reset(), "01"},
        {"start", C::start(), "07"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = FTMS::encode(c.command);
        EXPECT_EQ(bytes, hex(c.bytes));
        // opCode must match the first byte sent, since a control response names its request by
        // that byte.
        EXPECT_EQ(FTMS::opCode(c.command), bytes.front());
    }
}

TEST(FTMSEnums, RawTexts)
{
    EXPECT_EQ(toString(ControlResult::invalidParameter), "invalidParameter");
    // Matching is case-sensitive, and text that names no enumerator gives nullopt rather than a
    // fallback such as unknown.
    EXPECT_EQ(parseEnum<ControlResult>("notPermitted"), ControlResult::notPermitted);
    EXPECT_EQ(parseEnum<ControlResult>("NotPermitted"), std::nullopt);
    EXPECT_EQ(toString(SpinDownStatus::stopPedaling), "stopPedaling");
    EXPECT_EQ(parseEnum<SpinDownStatus>("done"), std::nullopt);
}

} // namespace
} // namespace taldo::core::blecodec
