// The FIT SDK for JavaScript, run with node, is the independent reader of the
// activity files we write: it must find them intact and decode every record,
// field and developer field as we wrote it.

#include "core/fit/FitActivityEncoder.h"

#include "FitSdk.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace taldo::core {
namespace {

using Json = nlohmann::json;
using taldo::core::testing::sdkRead;

// Milliseconds, while the SDK reports whole seconds: the sample at sdkT0 + 7000 is read back as
// 1'700'000'007 less the offset between the two epochs.
constexpr std::int64_t sdkT0 = 1'700'000'000'000;

// A ride with everything the file can carry: two power and two heart-rate
// sources, a source switch, temperatures, laps, pauses, devices, source events.
FitActivity fullRide(int seconds)
{
    // The values depend on the index i alone, so a test can work out what any record must hold.
    // With 0 seconds there are no samples and both laps have zero length, but the devices, the
    // pause and the source event stay.
    FitActivity a{};
    a.start = sdkT0;
    a.serial = 987654321;
    a.softwareVersion = 3;
    a.productName = "TALDO Trainer";
    a.utcOffsetMin = 60;
    a.devices = {FitDevice{"Rodillo", "trainer", "Acme", "T2"}, FitDevice{"Pedales", "power", "Acme", "Acme P1"},
                 FitDevice{"Banda", "heart_rate", {}, {}}, FitDevice{"Banda 2", "heart_rate_2", {}, {}}};
    for (int i = 0; i < seconds; ++i) {
        FitSample s{};
        s.t = sdkT0 + i * 1000;
        s.power_w = 200 + i % 50;
        s.hr_bpm = 130 + i % 20;
        s.cadence_rpm = 88;
        s.speed_ms = 9.5;
        s.distance_m = 9.5 * i;
        // The power meter has no reading at samples 3, 10, 17 and so on, while the trainer has one
        // throughout: sample 3 tests the gap and sample 7 a value, 195 + 7 = 202.
        s.power_by = SourceReadings{{"trainer", 200 + i % 50}, {"power", i % 7 == 3 ? std::nullopt : std::optional<std::int64_t>(195 + i % 50)}};
        s.hr_by = SourceReadings{{"heart_rate", 130 + i % 20}, {"heart_rate_2", 131 + i % 20}};
        s.cadence_by = SourceReadings{{"trainer", 88}, {"cadence", 87}};
        s.hsi = 1.5;
        // The power source changes at the middle sample: in a 60-second ride samples 0 to 29 name
        // the trainer and 30 to 59 the power meter.
        s.src = SourceStamp{i < seconds / 2 ? "trainer" : "power", "trainer", "heart_rate", {}};
        s.core_c = 37.25;
        s.skin_c = 33.5;
        s.room_c = 21.0;
        a.samples.push_back(s);
    }
    // The integer division comes first, so the laps meet on a whole second: 5 seconds are split at
    // 2000 ms.
    a.laps = {FitLap{sdkT0, sdkT0 + seconds / 2 * 1000, 0, LapTrigger::time},
              FitLap{sdkT0 + seconds / 2 * 1000, sdkT0 + seconds * 1000, 1, LapTrigger::session_end}};
    // A pause of 1.5 s, which is what separates timer time from elapsed time in the session.
    a.pauses = {Pause{sdkT0 + 10'500, sdkT0 + 12'000}};
    a.sourceEvents = {FitSourceEvent{sdkT0 + 20'000, "power", FitSourceEvent::Why::disconnected}};
    return a;
}

TEST(FitSdk, DecodesAFullRideAsWritten)
{
    const FitActivity a = fullRide(60);
    Json out = sdkRead(FitActivityEncoder::encode(a));
    // sdkRead has already reported why it gave null; stopping here keeps the lookups below from
    // adding misleading failures.
    ASSERT_FALSE(out.is_null());
    EXPECT_TRUE(out["isFIT"]);
    ASSERT_TRUE(out["integrity"]);
    EXPECT_EQ(out["errors"], Json::array());
    Json m = out["messages"];

    Json records = m["recordMesgs"];
    ASSERT_EQ(records.size(), a.samples.size());
    // Sample 7 has a reading from each source, and its index gives the expected numbers: 200 + 7
    // W, 130 + 7 bpm and 9.5 * 7 = 66.5 m.
    Json r7 = records[7];
    EXPECT_EQ(r7["power"], 207);
    EXPECT_EQ(r7["heartRate"], 137);
    EXPECT_EQ(r7["cadence"], 88);
    EXPECT_DOUBLE_EQ(r7["speed"].get<double>(), 9.5);
    EXPECT_DOUBLE_EQ(r7["distance"].get<double>(), 66.5);
    EXPECT_EQ(r7["temperature"], 21);
    EXPECT_DOUBLE_EQ(r7["coreTemperature"].get<double>(), 37.25);
    // FIT counts seconds from 1989-12-31 00:00 UTC, which is 631'065'600 s after the Unix epoch.
    EXPECT_EQ(r7["timestamp"], 1'700'000'007 - 631'065'600);

    // Developer fields, by the names we gave them.
    std::map<std::string, std::string> keyByName;
    // Records refer to developer fields by the SDK's key, so the keys are looked up by name and
    // the checks do not depend on how they are numbered.
    for (const auto &[key, field] : out["devFields"].items())
        keyByName[field["name"].get<std::string>()] = key;
    for (const char *name : {"Zidezed Power", "Powermeter Power", "Zidezed Cadence", "Sensor Cadence", "Heart Rate 1",
                             "Heart Rate 2", "Power Source", "skin_temperature", "heat_strain_index",
                             "room_temperature"})
        ASSERT_TRUE(keyByName.contains(name)) << name;
    // Together with the loop above this proves that there is no developer field beyond the ten
    // named.
    EXPECT_EQ(keyByName.size(), 10u);
    EXPECT_EQ(out["devFields"][keyByName["Sensor Cadence"]]["units"], "rpm");
    EXPECT_EQ(out["devFields"][keyByName["Sensor Cadence"]]["number"], 25);
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the \xB0 escape.
    EXPECT_EQ(out["devFields"][keyByName["skin_temperature"]]["units"], "\xC2\xB0" "C");
    Json dev7 = r7["developerFields"];
    EXPECT_EQ(dev7[keyByName["Zidezed Power"]], 207);
    EXPECT_EQ(dev7[keyByName["Powermeter Power"]], 202);
    EXPECT_EQ(dev7[keyByName["Heart Rate 2"]], 138);
    EXPECT_EQ(dev7[keyByName["Power Source"]], 1);
    EXPECT_DOUBLE_EQ(dev7[keyByName["skin_temperature"]].get<double>(), 33.5);
    EXPECT_DOUBLE_EQ(dev7[keyByName["heat_strain_index"]].get<double>(), 1.5);
    EXPECT_EQ(dev7[keyByName["Sensor Cadence"]], 87);
    // Record 45 lies in the second half, where the power meter is the source: 2 here against 1 for
    // the trainer in record 7.
    EXPECT_EQ(records[45]["developerFields"][keyByName["Power Source"]], 2);
    // A source without a reading is an invalid value, which the SDK leaves out.
    EXPECT_FALSE(records[3]["developerFields"].contains(keyByName["Powermeter Power"]));

    EXPECT_EQ(m["fileIdMesgs"][0]["productName"], "TALDO Trainer");
    EXPECT_EQ(m["fileIdMesgs"][0]["serialNumber"], 987654321);
    EXPECT_EQ(m["fileIdMesgs"][0]["type"], "activity");
    // The four devices of the ride come after one further entry at index 0.
    ASSERT_EQ(m["deviceInfoMesgs"].size(), 5u);
    EXPECT_EQ(m["deviceInfoMesgs"][1]["productName"], "trainer: Acme T2");
    // The maker goes before the product, as in "Acme T2", but is not repeated when the product
    // already starts with it: "Acme P1" stays as it is.
    EXPECT_EQ(m["deviceInfoMesgs"][2]["productName"], "power: Acme P1");
    EXPECT_EQ(m["developerDataIdMesgs"][0]["applicationVersion"], 300);

    ASSERT_EQ(m["lapMesgs"].size(), 2u);
    EXPECT_EQ(m["lapMesgs"][1]["lapTrigger"], "sessionEnd");
    EXPECT_EQ(m["lapMesgs"][1]["wktStepIndex"], 1);
    Json session = m["sessionMesgs"][0];
    EXPECT_EQ(session["sport"], "cycling");
    EXPECT_EQ(session["subSport"], "indoorCycling");
    EXPECT_DOUBLE_EQ(session["totalElapsedTime"].get<double>(), 60.0);
    // 60 s elapsed less the pause from 10.5 s to 12 s.
    EXPECT_DOUBLE_EQ(session["totalTimerTime"].get<double>(), 58.5);
    // The distance of the last sample, 9.5 * 59, not 9.5 * 60.
    EXPECT_DOUBLE_EQ(session["totalDistance"].get<double>(), 560.5);
    EXPECT_EQ(session["numLaps"], 2);
    EXPECT_EQ(m["activityMesgs"][0]["numSessions"], 1);

    std::vector<std::string> events;
    for (const auto &e : m["eventMesgs"])
        events.push_back(e["event"].get<std::string>() + "/" + e["eventType"].get<std::string>());
    // The pause gives the stopAll and the second start; the lost power meter gives the commTimeout
    // marker. Comparing whole vectors also fixes the order and the number of events.
    EXPECT_EQ(events, (std::vector<std::string>{"timer/start", "timer/stopAll", "timer/start", "commTimeout/marker"}));
}

TEST(FitSdk, RideWithoutDeveloperFieldsAndEmptyRide)
{
    // The core temperature is kept on purpose: it is a standard record field, so it must not bring
    // a developer field with it.
    FitActivity plain = fullRide(5);
    for (auto &s : plain.samples) {
        s.power_by.reset();
        s.hr_by.reset();
        s.src.reset();
        s.cadence_by.reset();
        s.skin_c.reset();
        s.hsi.reset();
        s.room_c.reset();
    }
    Json out = sdkRead(FitActivityEncoder::encode(plain));
    ASSERT_FALSE(out.is_null());
    ASSERT_TRUE(out["integrity"]);
    EXPECT_EQ(out["errors"], Json::array());
    EXPECT_EQ(out["messages"]["recordMesgs"].size(), 5u);
    EXPECT_TRUE(out["devFields"].empty());

    // A ride without samples still has to be an intact file with its session message; the SDK then
    // has no recordMesgs key at all.
    FitActivity empty = fullRide(0);
    out = sdkRead(FitActivityEncoder::encode(empty));
    ASSERT_FALSE(out.is_null());
    ASSERT_TRUE(out["integrity"]);
    EXPECT_EQ(out["errors"], Json::array());
    EXPECT_FALSE(out["messages"].contains("recordMesgs"));
    EXPECT_EQ(out["messages"]["sessionMesgs"].size(), 1u);
}

TEST(FitSdk, LongNamesAreCutBetweenCharacters)
{
    FitActivity a = fullRide(3);
    // "trainer: " and 21 ASCII letters leave one byte before the 32nd, the
    // terminating zero: the two-byte "ñ" does not fit and is left out whole.
    a.devices = {FitDevice{"x", "trainer", {}, "ABCDEFGHIJKLMNOPQRSTUñandÃº"}};
    // Thirty one-byte letters leave a single byte before the terminating zero, and the next
    // character needs two, so the name ends after the letters.
    a.productName = std::string(30, 'a') + "Ã©xyz";
    Json out = sdkRead(FitActivityEncoder::encode(a));
    ASSERT_FALSE(out.is_null());
    ASSERT_TRUE(out["integrity"]);
    EXPECT_EQ(out["errors"], Json::array());
    EXPECT_EQ(out["messages"]["deviceInfoMesgs"][1]["productName"], "trainer: ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(out["messages"]["fileIdMesgs"][0]["productName"], std::string(30, 'a'));
}

TEST(FitSdk, OneFlippedByteFailsIntegrity)
{
    auto bytes = FitActivityEncoder::encode(fullRide(10));
    // Flips one bit near the middle and leaves the CRC as it was; a 16-bit CRC detects any single
    // flipped bit. The SDK script must still exit normally, since a null result would fail the
    // test before integrity is looked at.
    bytes[bytes.size() / 2] ^= 0x10;
    Json out = sdkRead(bytes);
    ASSERT_FALSE(out.is_null());
    EXPECT_FALSE(out["integrity"]);
}

} // namespace
} // namespace taldo::core
