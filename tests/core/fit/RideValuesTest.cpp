/*
 * Pins the JSON form of ride recordings, from single samples up to whole activities. Values are
 * encoded and compared with exact text, key names or key counts, and most are then decoded again
 * and compared as whole values, so a change to either direction shows up here. Malformed input is
 * expected to throw a DecodeError instead of being repaired. The two FitActivity tests share the
 * ride built by sampleRide, and the final table covers how a device gets its display label.
 */
#include "core/fit/FitActivity.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using json::Json;

TEST(FitSampleJson, OnlyTimeIsOneKey)
{
    FitSample s{};
    // Milliseconds of this size do not fit in 32 bits, so the time must keep its full width
    // through both directions.
    s.t = 1700000000123;
    EXPECT_EQ(json::encodeText(s), R"({"t":1700000000123})");
    EXPECT_EQ(json::decodeText<FitSample>(json::encodeText(s)), s);
}

TEST(FitSampleJson, SourceWithoutValueKeepsNull)
{
    FitSample s{};
    s.t = 5;
    // A null inside the map is kept as a key with no reading, whereas an unset optional field of
    // the sample gets no key at all.
    s.power_by = SourceReadings{{"trainer", 210}, {"power", std::nullopt}};
    const std::string text = json::encodeText(s);
    // Keys are written in alphabetical order, so "power" comes before "trainer" although it was
    // inserted second.
    EXPECT_EQ(text, R"({"power_by":{"power":null,"trainer":210},"t":5})");
    const auto back = json::decodeText<FitSample>(text);
    ASSERT_TRUE(back.power_by);
    EXPECT_EQ(back.power_by->size(), 2u);
    EXPECT_TRUE(back.power_by->contains("power"));
    EXPECT_FALSE(back.power_by->at("power"));
    EXPECT_EQ(back, s);
}

TEST(FitSampleJson, EmptySourceStampStaysPresent)
{
    FitSample s{};
    s.src = SourceStamp{};
    // t is not optional and is written even at 0, and the stamp appears as {} because being
    // present but empty differs from being unset.
    EXPECT_EQ(json::encodeText(s), R"({"src":{},"t":0})");
    const auto back = json::decodeText<FitSample>(R"({"src":{},"t":0})");
    ASSERT_TRUE(back.src);
    EXPECT_EQ(*back.src, SourceStamp{});
}

TEST(FitSampleJson, EveryFieldRoundTripsUnderItsSnakeCaseKey)
{
    // The values are positional and follow the declaration order of FitSample. All plain numbers
    // differ from each other, so a field decoded into the wrong place breaks the final comparison.
    // A new field needs a value here and a higher count below.
    const FitSample s{1, 250, 140, 90, 8.5, 1234.5, 251, 249, 91, 89,
                      SourceReadings{{"trainer", 251}}, SourceReadings{{"cadence", 90}},
                      SourceReadings{{"heart_rate", 140}, {"heart_rate_2", std::nullopt}},
                      37.9, 34.1, 2.5, 21.0, SourceStamp{"trainer", "cadence", "heart_rate", "trainer"}, 9.25};
    const Json j = json::encode(s);
    EXPECT_EQ(j.size(), 19u);
    for (const char *key : {"power_w", "hr_bpm", "cadence_rpm", "speed_ms", "distance_m", "trainer_power_w",
                            "meter_power_w", "trainer_cadence_rpm", "meter_cadence_rpm", "core_c", "skin_c", "hsi",
                            "room_c", "device_speed_ms"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(json::decode<FitSample>(j), s);
}

TEST(FitSampleJson, NullOptionalReadsAbsentAndFractionalIntegerFails)
{
    // Null counts as absent for an optional field, and the unknown key "extra" is ignored.
    const auto s = json::decodeText<FitSample>(R"({"t":3,"power_w":null,"extra":1})");
    EXPECT_FALSE(s.power_w);
    // A fractional 200.5 is refused, not truncated to 200; the next line fails because t has no
    // default.
    EXPECT_THROW(json::decodeText<FitSample>(R"({"t":3,"power_w":200.5})"), json::DecodeError);
    EXPECT_THROW(json::decodeText<FitSample>(R"({"power_w":200})"), json::DecodeError);
}

TEST(FitSampleJson, NonFiniteRealCannotBeWritten)
{
    // JSON has no notation for NaN, so the encoder must throw instead of writing null, which would
    // read back as an absent speed.
    FitSample s{};
    s.speed_ms = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(json::encode(s), json::EncodeError);
}

TEST(PauseJson, IsATwoElementArray)
{
    EXPECT_EQ(json::encodeText(Pause{10, 20}), "[10,20]");
    // Elements past the second are ignored, but a missing one, an object or a fractional time is
    // refused.
    EXPECT_EQ(json::decodeText<Pause>("[10,20,30]"), (Pause{10, 20}));
    EXPECT_THROW(json::decodeText<Pause>("[10]"), json::DecodeError);
    EXPECT_THROW(json::decodeText<Pause>(R"({"stop":10,"start":20})"), json::DecodeError);
    EXPECT_THROW(json::decodeText<Pause>("[10,20.5]"), json::DecodeError);
}

TEST(LapJson, TriggerAcceptsOnlyItsRawValues)
{
    const FitLap lap{1000, 5000, 3, LapTrigger::session_end};
    EXPECT_EQ(json::encodeText(lap), R"({"end":5000,"start":1000,"step_index":3,"trigger":"session_end"})");
    EXPECT_EQ(json::decodeText<FitLap>(json::encodeText(lap)), lap);
    // Matching is exact, including case: "Manual" is refused although "manual" is a valid trigger.
    EXPECT_THROW(json::decodeText<FitLap>(R"({"start":1,"end":2,"trigger":"Manual"})"), json::DecodeError);
    EXPECT_EQ(parseEnum<LapTrigger>("time"), LapTrigger::time);
    // parseEnum reports an unknown text by returning an empty result; it is the JSON decoder that
    // turns this into an exception.
    EXPECT_FALSE(parseEnum<LapTrigger>("lap"));
}

TEST(SourceEventJson, WhyAcceptsOnlyItsRawValues)
{
    const FitSourceEvent e{7, "power_2", FitSourceEvent::Why::disconnected};
    EXPECT_EQ(json::encodeText(e), R"({"kind":"power_2","t":7,"why":"disconnected"})");
    EXPECT_EQ(json::decodeText<FitSourceEvent>(json::encodeText(e)), e);
    EXPECT_THROW(json::decodeText<FitSourceEvent>(R"({"t":1,"kind":"power","why":"lost"})"), json::DecodeError);
    EXPECT_EQ(toString(FitSourceEvent::Why::stale), "stale");
}

// Builds the smallest ride that still has a sample, a lap, a pause and a device. The serial
// exceeds 2147483647, so storing it as a signed 32-bit number would be noticed. The last member,
// the source events, is left empty, which the next test relies on.
FitActivity sampleRide()
{
    FitSample s{};
    s.t = 1000;
    s.power_w = 200;
    return FitActivity{0, {s}, {FitLap{0, 2000, std::nullopt, LapTrigger::manual}}, {Pause{100, 200}}, 4000000000u, 1,
                       "TALDO", {FitDevice{"Rodillo T2", "trainer", "Acme", "T2"}}, 60, {}};
}

TEST(FitActivityJson, MissingOrNullSourceEventsReadAsEmptyAndAreWrittenBack)
{
    Json j = json::encode(sampleRide());
    // Ten keys are the nine required ones checked in the next test plus sourceEvents, which is
    // written even when empty.
    EXPECT_EQ(j.size(), 10u);
    EXPECT_EQ(j["sourceEvents"], Json::array());
    EXPECT_EQ(j["pauses"], Json::parse("[[100,200]]"));
    EXPECT_EQ(j["serial"], 4000000000u);
    j.erase("sourceEvents");
    EXPECT_EQ(json::decode<FitActivity>(j), sampleRide());
    j["sourceEvents"] = nullptr;
    EXPECT_EQ(json::decode<FitActivity>(j), sampleRide());
}

TEST(FitActivityJson, EveryOtherKeyIsRequired)
{
    const Json full = json::encode(sampleRide());
    for (const auto &key : {"start", "samples", "laps", "pauses", "serial", "softwareVersion", "productName",
                            "devices", "utcOffsetMin"}) {
        // Each pass starts from a fresh copy, so exactly one key is missing when decoding fails.
        Json j = full;
        j.erase(key);
        EXPECT_THROW(json::decode<FitActivity>(j), json::DecodeError) << key;
    }
}

TEST(FitDeviceLabel, Table)
{
    struct Row {
        const char *name;
        FitDevice device;
        std::string label;
    };
    // The label is built from manufacturer and model, both ignored when blank. The manufacturer is
    // left out if the model already starts with it, so "Acme" and "acme t2" give "acme t2".
    // Without a usable model the name is returned as it is, spaces included.
    const Row rows[] = {
        {"manufacturer prefixes model", {"n", "trainer", "Acme", "T2"}, "Acme T2"},
        {"model is trimmed", {"n", "trainer", "Acme", "  T2"}, "Acme T2"},
        {"prefix test ignores case", {"n", "trainer", "Acme", "acme t2"}, "acme t2"},
        {"absent model keeps name", {" My Trainer ", "trainer", "Acme", std::nullopt}, " My Trainer "},
        {"blank model keeps name", {" My Trainer ", "trainer", "Acme", " \n "}, " My Trainer "},
        {"blank manufacturer", {"n", "power", "   ", " P1 "}, "P1"},
        {"absent manufacturer", {"n", "power", std::nullopt, "P1"}, "P1"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(row.device.label(), row.label) << row.name;
}

} // namespace
} // namespace taldo::core
