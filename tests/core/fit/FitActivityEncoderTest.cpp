/*
 * Encodes small synthetic rides to FIT bytes, decodes them again and checks message order, field
 * numbers, scaling, laps, pauses and developer fields. ride() supplies a baseline activity with
 * one sample per second, and the tests that need something special change that part before calling
 * FitActivityEncoder::encode. fitMessages then splits the bytes into messages, only() keeps those
 * of one global number, and u() and text() read a field by its number. An empty u() means that the
 * field holds no valid value, which several tests tell apart from zero.
 */
#include "FitMessages.h"

#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitCRC.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::core {
namespace {

using testing::FitMessage;
using testing::fitMessages;
using testing::only;

constexpr std::int64_t t0 = 1'700'000'000'000; // ms
// The same instant as t0, in seconds from the FIT epoch, which lies 631065600 s after the Unix
// epoch: 1068934400.
constexpr std::uint32_t fit0 = 1'700'000'000 - 631'065'600;

// Distance grows by 10 m per sample while speed stays at 8.333 m/s, so a value taken from the
// wrong one of the two shows up.
FitSample second(std::int64_t i, std::optional<std::int64_t> power = 200)
{
    FitSample s{};
    s.t = t0 + i * 1000;
    s.power_w = power;
    s.hr_bpm = 140;
    s.cadence_rpm = 90;
    s.speed_ms = 8.333;
    s.distance_m = 10.0 * static_cast<double>(i);
    return s;
}

// Samples run from t0 to t0 + (seconds - 1) * 1000, so ride(3) ends with a sample at 2 s and
// ride(0) has none. Laps, pauses and source events stay empty for the tests to fill.
FitActivity ride(std::int64_t seconds)
{
    FitActivity a{};
    a.start = t0;
    for (std::int64_t i = 0; i < seconds; ++i)
        a.samples.push_back(second(i));
    a.serial = 123456;
    a.softwareVersion = 3;
    a.productName = "TALDO";
    // The order matters: the tests expect device index 1 for the trainer and 2 for the strap,
    // which is the position in this list plus one.
    a.devices = {FitDevice{"Trainer", "trainer", "Acme", "T2"}, FitDevice{"Strap", "heart_rate", {}, {}}};
    a.utcOffsetMin = 120;
    return a;
}

std::vector<std::int64_t> globals(const std::vector<FitMessage> &messages)
{
    std::vector<std::int64_t> out;
    for (const auto &m : messages)
        out.push_back(m.global);
    return out;
}

TEST(FitActivityEncoder, FitTimeFloorsNegativeMilliseconds)
{
    EXPECT_EQ(FitActivityEncoder::fitTime(631065600000), 0);
    // -1 ms belongs to second -1. Plain integer division would cut towards zero and give second 0,
    // one too late.
    EXPECT_EQ(FitActivityEncoder::fitTime(-1), -1 - 631065600);
    EXPECT_EQ(FitActivityEncoder::fitTime(1999), 1 - 631065600);
    EXPECT_EQ(FitActivityEncoder::uuidBytes(FitActivityEncoder::developerId).size(), 16u);
    EXPECT_EQ(FitActivityEncoder::uuidBytes(FitActivityEncoder::developerId)[0], 0x5A);
}

TEST(FitActivityEncoder, RideWithoutSamples)
{
    FitActivity a = ride(0);
    a.sourceEvents = {FitSourceEvent{t0 + 500, "heart_rate", FitSourceEvent::Why::stale}};
    const auto file = FitActivityEncoder::encode(a);
    // A CRC run over the data and its own stored checksum comes to 0, so this one call checks the
    // whole file.
    EXPECT_EQ(FitCRC::crc(file), 0);
    EXPECT_EQ(file[1], 0x10);
    const auto all = fitMessages(file);
    // File id, creator and two devices, timer start and source event, then lap, session and
    // activity. The summaries come last even when there are no records.
    EXPECT_EQ(globals(all), (std::vector<std::int64_t>{0, 23, 23, 23, 21, 21, 19, 18, 34}));
    const auto &lap = all[6];
    // Without samples the ride still lasts one second, so the lap ends at fit0 + 1 with 1000 ms
    // elapsed. No lap was given either, so the encoder adds one that spans the ride.
    EXPECT_EQ(lap.u(253), fit0 + 1);
    EXPECT_EQ(lap.u(24), 7u);
    EXPECT_EQ(lap.u(7), 1000u);
    const auto &session = all[7];
    EXPECT_EQ(session.u(7), 1000u);
    // Distance, heart rate, cadence, power and work had nothing to measure, so they must be
    // invalid and not 0.
    for (const std::int64_t field : {9, 16, 17, 18, 19, 20, 21, 48})
        EXPECT_FALSE(session.u(field)) << field;
    EXPECT_EQ(session.u(26), 1u);
    // The source event names the heart-rate strap, device 2, and staleness.
    EXPECT_EQ(all[5].u(0), 47u);
    EXPECT_EQ(all[5].u(3), 3u);
    EXPECT_EQ(all[5].u(13), 2u);
}

TEST(FitActivityEncoder, HeadersAndDevices)
{
    const auto all = fitMessages(FitActivityEncoder::encode(ride(3)));
    const auto &fileId = all[0];
    EXPECT_EQ(fileId.u(0), 4u);
    EXPECT_EQ(fileId.u(1), 255u);
    EXPECT_EQ(fileId.u(3), 123456u);
    EXPECT_EQ(fileId.u(4), fit0);
    EXPECT_EQ(fileId.text(8), "TALDO");
    // Text sits in a field of fixed size: five letters here still take 32 bytes.
    EXPECT_EQ(fileId.fields.at(8).size(), 32u);
    // Versions are stored times 100, so softwareVersion 3 becomes 300. The trainer below has no
    // such value.
    EXPECT_EQ(all[1].u(5), 300u);
    EXPECT_EQ(all[1].text(27), "TALDO");
    EXPECT_EQ(all[2].u(0), 1u);
    // The text is the role followed by maker and model. The strap has neither, so its name is used
    // instead.
    EXPECT_EQ(all[2].text(27), "trainer: Acme T2");
    EXPECT_FALSE(all[2].u(5));
    EXPECT_EQ(all[3].text(27), "heart_rate: Strap");
    const auto activity = only(all, 34).at(0);
    // Field 5 is local time: 120 minutes ahead of UTC is 7200 s.
    EXPECT_EQ(*activity.u(5), *activity.u(253) + 7200);
}

TEST(FitActivityEncoder, NegativeUtcOffset)
{
    auto a = ride(2);
    a.utcOffsetMin = -300;
    const auto activity = only(fitMessages(FitActivityEncoder::encode(a)), 34).at(0);
    EXPECT_EQ(*activity.u(5) + 18000, *activity.u(253));
}

TEST(FitActivityEncoder, RecordsCarryScaledValues)
{
    auto a = ride(2);
    // Out-of-range values are clamped, not dropped. 300 bpm becomes 254, because 255 marks an
    // invalid uint8, and -5 W becomes 0.
    a.samples[1].hr_bpm = 300;
    a.samples[1].power_w = -5;
    // A missing speed is written as invalid, so both records can share one field layout.
    a.samples[1].speed_ms.reset();
    const auto records = only(fitMessages(FitActivityEncoder::encode(a)), 20);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].order, (std::vector<std::int64_t>{253, 7, 3, 4, 6, 5}));
    EXPECT_EQ(records[0].u(253), fit0);
    EXPECT_EQ(records[0].u(7), 200u);
    // Speed is stored in mm/s, 8.333 * 1000, and distance below in centimetres, so 10 m gives
    // 1000.
    EXPECT_EQ(records[0].u(6), 8333u);
    EXPECT_EQ(records[1].u(5), 1000u);
    EXPECT_EQ(records[1].u(3), 254u);
    EXPECT_EQ(records[1].u(7), 0u);
    EXPECT_FALSE(records[1].u(6));
}

TEST(FitActivityEncoder, CoreTemperatureInEveryRecordOnceOneIsFinite)
{
    // Only sample 1 has a core and only sample 2 a room temperature, yet all three records carry
    // fields 13 and 139. Where the value is missing they hold the invalid mark, 0x7F for the
    // signed byte of field 13.
    auto a = ride(3);
    a.samples[1].core_c = 37.55;
    a.samples[2].room_c = 21.4;
    const auto records = only(fitMessages(FitActivityEncoder::encode(a)), 20);
    for (const auto &r : records)
        EXPECT_EQ(r.order, (std::vector<std::int64_t>{253, 7, 3, 4, 6, 5, 13, 139}));
    EXPECT_FALSE(records[0].u(139));
    // Core temperature keeps two decimals, 37.55 * 100, while the room's 21.4 becomes the whole
    // degree 21.
    EXPECT_EQ(records[1].u(139), 3755u);
    EXPECT_EQ(records[2].fields.at(13), std::vector<std::uint8_t>{21});
    EXPECT_EQ(records[0].fields.at(13), std::vector<std::uint8_t>{0x7F});
}

TEST(FitActivityEncoder, PausesAndSourceEventsInTimeOrder)
{
    auto a = ride(6);
    // Given in reverse order, so the encoder has to sort them. The first one reaches past the
    // ride's end at 6 s and may only count up to there.
    a.pauses = {Pause{t0 + 3500, t0 + 10'000}, Pause{t0 + 1200, t0 + 2000}};
    // Also unsorted. The two events at 4000 ms must keep the order given here, and "nobody"
    // matches no device, so its event has no device index.
    a.sourceEvents = {FitSourceEvent{t0 + 9000, "nobody", FitSourceEvent::Why::disconnected},
                      FitSourceEvent{t0 + 4000, "trainer", FitSourceEvent::Why::disconnected},
                      FitSourceEvent{t0 + 4000, "heart_rate", FitSourceEvent::Why::stale}};
    const auto all = fitMessages(FitActivityEncoder::encode(a));
    std::vector<std::string> trace;
    // Each message becomes a short word: r for a record, stop or start for the timer, and drop
    // with time, device and reason. At an equal second, timer and drop events come before the
    // record, as in "start2", "r2".
    for (const auto &m : all) {
        if (m.global == 20)
            trace.push_back("r" + std::to_string(*m.u(253) - fit0));
        else if (m.global == 21 && m.u(0) == 0u)
            trace.push_back((m.u(1) == 4u ? "stop" : "start") + std::to_string(*m.u(253) - fit0));
        else if (m.global == 21)
            trace.push_back("drop" + std::to_string(*m.u(253) - fit0) + "/" +
                            (m.u(13) ? std::to_string(*m.u(13)) : "-") + "/" + std::to_string(*m.u(3)));
    }
    // The second pause resumes after the last sample: no events, but its
    // paused time still counts.
    EXPECT_EQ(trace, (std::vector<std::string>{"start0", "r0", "r1", "stop1", "start2", "r2", "r3", "drop4/1/2",
                                               "drop4/2/3", "r4", "r5", "drop9/-/2"}));
    const auto session = only(all, 18).at(0);
    // The last sample at 5 s counts for a full second, which makes 6000 ms.
    EXPECT_EQ(session.u(7), 6000u);
    // 6 s elapsed minus 0.8 s and 2.5 s paused.
    EXPECT_EQ(session.u(8), 2700u);
    EXPECT_EQ(only(all, 34).at(0).u(0), 2700u);
}

TEST(FitActivityEncoder, LapsAndSummaries)
{
    auto a = ride(10);
    // The distance starts at 1000 m, so the session has to report a difference: 21000 - 1000 =
    // 20000 m, stored as 2000000 cm.
    for (auto &s : a.samples)
        s.distance_m = 1000.0 + static_cast<double>(s.t - t0) * 2.0;
    a.samples[9].distance_m = 21000;
    // Zero cadence is left out of the average: the first lap gives 90, where counting it would
    // give 360 / 5 = 72.
    a.samples[3].cadence_rpm = 0;
    a.samples[4].power_w = 400;
    // The first lap begins 5 s before the ride and is cut to its start, leaving 5000 ms. A lap's
    // end is exclusive, so the sample at 5 s belongs to the second lap.
    a.laps = {FitLap{t0 - 5000, t0 + 5000, 2, LapTrigger::time}, FitLap{t0 + 5000, t0 + 8000, {}, LapTrigger::manual},
              FitLap{t0 + 8000, t0 + 10'000, 4, LapTrigger::session_end}};
    const auto all = fitMessages(FitActivityEncoder::encode(a));
    const auto laps = only(all, 19);
    ASSERT_EQ(laps.size(), 3u);
    EXPECT_EQ(laps[0].u(254), 0u);
    EXPECT_EQ(laps[2].u(254), 2u);
    EXPECT_EQ(laps[0].u(2), fit0);
    EXPECT_EQ(laps[0].u(7), 5000u);
    EXPECT_EQ(laps[0].u(24), 1u);
    EXPECT_EQ(laps[1].u(24), 0u);
    EXPECT_EQ(laps[0].u(71), 2u);
    EXPECT_FALSE(laps[1].u(71));
    EXPECT_EQ(laps[0].u(19), 240u); // (200 * 4 + 400) / 5
    EXPECT_EQ(laps[0].u(20), 400u);
    EXPECT_EQ(laps[0].u(17), 90u);
    const auto session = only(all, 18).at(0);
    EXPECT_EQ(session.u(26), 3u);
    EXPECT_EQ(session.u(9), 2'000'000u);
    // Work adds one second of power per sample: 9 * 200 + 400 = 2200 J.
    EXPECT_EQ(session.u(48), 2200u);
    EXPECT_EQ(session.u(19), 90u);
}

TEST(FitActivityEncoder, LapsFindTheirSamplesAlsoOutOfTimeOrder)
{
    auto a = ride(10);
    for (std::size_t i = 0; i < a.samples.size(); ++i)
        a.samples[i].power_w = static_cast<std::int64_t>(100 + 10 * i);
    // Samples 0 to 3 average (100 + 130) / 2 = 115 W and samples 4 to 9 average 165 W. The third
    // lap ends before it starts, so it matches no sample and has no average.
    a.laps = {FitLap{t0, t0 + 4000, {}, LapTrigger::time}, FitLap{t0 + 4000, t0 + 10'000, {}, LapTrigger::time},
              FitLap{t0 + 9000, t0 + 2000, {}, LapTrigger::manual}};
    auto shuffled = a;
    // Samples 2 and 6 now sit in each other's lap by position but keep their times. A lookup that
    // relied on sorted samples would pick the wrong ones.
    std::swap(shuffled.samples[2], shuffled.samples[6]);
    const auto ordered = only(fitMessages(FitActivityEncoder::encode(a)), 19);
    const auto unordered = only(fitMessages(FitActivityEncoder::encode(shuffled)), 19);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].u(19), 115u);
    EXPECT_EQ(ordered[1].u(19), 165u);
    EXPECT_FALSE(ordered[2].u(19));
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(ordered[k].fields, unordered[k].fields) << k;
}

// Differences such as max - min don't fit in 64 bits, and signed overflow is undefined behaviour.
// The encoder must still deliver one lap and a matching CRC, also for a pause that ends before it
// starts.
TEST(FitActivityEncoder, ExtremeTimesNeverOverflow)
{
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    FitActivity a = ride(2);
    a.samples.back().t = max;
    a.laps = {FitLap{min, max, {}, LapTrigger::manual}};
    a.pauses = {Pause{min, max}, Pause{max, min}};
    a.sourceEvents = {FitSourceEvent{min, "trainer", FitSourceEvent::Why::stale}};
    const auto file = FitActivityEncoder::encode(a);
    EXPECT_EQ(FitCRC::crc(file), 0);
    EXPECT_EQ(only(fitMessages(file), 19).size(), 1u);
}

// A ride that never pedals has neither average nor maximum cadence, and missing power leaves work
// invalid instead of 0 J.
TEST(FitActivityEncoder, NoCadenceNoPower)
{
    auto a = ride(3);
    for (auto &s : a.samples) {
        s.cadence_rpm = 0;
        s.power_w.reset();
    }
    const auto session = only(fitMessages(FitActivityEncoder::encode(a)), 18).at(0);
    for (const std::int64_t field : {18, 19, 20, 21, 48})
        EXPECT_FALSE(session.u(field)) << field;
}

TEST(FitActivityEncoder, DeveloperFieldsMakeProtocolTwo)
{
    auto a = ride(4);
    // Two sources with a reading in one sample are enough to add a developer field for each source
    // to every record of the ride.
    a.samples[0].power_by = SourceReadings{{"trainer", 210}, {"power", 205}};
    a.samples[1].power_by = SourceReadings{{"trainer", 211}, {"power", std::nullopt}};
    const auto file = FitActivityEncoder::encode(a);
    EXPECT_EQ(file[1], 0x20);
    const auto all = fitMessages(file);
    EXPECT_EQ(globals(all).at(4), 207);
    const auto descriptions = only(all, 206);
    ASSERT_EQ(descriptions.size(), 2u);
    EXPECT_EQ(descriptions[0].text(3), "Zidezed Power");
    EXPECT_EQ(descriptions[1].text(3), "Powermeter Power");
    EXPECT_EQ(descriptions[1].u(2), 0x84u);
    EXPECT_EQ(only(all, 207).at(0).u(4), 300u);
    const auto records = only(all, 20);
    // Both values are little-endian uint16, in the order of the descriptions. A missing reading is
    // FF FF, also in samples without any map.
    EXPECT_EQ(records[0].dev, (std::vector<std::uint8_t>{210, 0, 205, 0}));
    EXPECT_EQ(records[1].dev, (std::vector<std::uint8_t>{211, 0, 0xFF, 0xFF}));
    EXPECT_EQ(records[2].dev, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
}

} // namespace
} // namespace taldo::core
