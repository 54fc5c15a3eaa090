/*
 * Drives the source arbiter with hand-made sensor values and checks which device supplies each
 * metric. Values enter with update and link states with setStatus, both filed under a slot. The
 * same store then answers single questions about age and freshness, lists the candidate sources
 * for a metric, and builds a whole reading from the active sources the caller passes in. The slot
 * preference rules are also checked on their own, without stored values. Time is passed in as
 * at(seconds) counted from the at(0) given at construction, so no result depends on the real
 * clock. The last tests cover the JSON form of the preferences and the rounding helper.
 */
#include "session/JsRound.h"
#include "core/support/RecordCoding.h"
#include "session/SourceArbiter.h"
#include "session/Sources.h"

#include "Instants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::session {
namespace {

using ble::CadenceRoute;
using ble::DeviceStatus;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using testing::at;
using testing::seconds;

// The number becomes a suffix of the slot id, so the expected lists further down name these slots
// "power_2" and "heart_rate_2". power3 is kept out of the common slot list in the PreferredSlot
// test, where it stands for a stored choice whose device is not present.
const SensorSlot power2{SensorKind::power, 2};
const SensorSlot power3{SensorKind::power, 3};
const SensorSlot strap2{SensorKind::heart_rate, 2};

// The at(0) origin makes candidate times readable: a value stamped at(5.5) is reported as 5.5. The
// default window is 3 s.
SourceArbiter arbiter(double stale_s = 3) { return SourceArbiter(stale_s, at(0)); }

TEST(SourceArbiter, StaleWindowInWholeMilliseconds)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The window is rounded to whole milliseconds, halves up: 0.0005 s is 0.5 ms and gives 1,
    // while 0.4 ms gives 0. NaN, both infinities and negative numbers fall back to 3 s. A finite
    // value that is too large is cut to one day instead, so 1e9 and infinity end up with different
    // windows.
    const std::pair<double, std::int64_t> cases[] = {
        {3, 3000}, {8, 8000}, {0.0005, 1}, {0.0004, 0}, {2.5004, 2500},
        {std::nan(""), 3000}, {inf, 3000}, {-inf, 3000}, {-1, 3000}, {1e9, 86'400'000}, {86'400, 86'400'000},
    };
    for (const auto &[stale_s, ms] : cases)
        EXPECT_EQ(arbiter(stale_s).stale, std::chrono::milliseconds(ms)) << stale_s;
}

TEST(SourceArbiter, NewerValueWinsAndSameInstantReplaces)
{
    auto a = arbiter();
    a.update(SensorSlot::trainer, SensorField::power_w, 200, at(10));
    // A value with an older stamp is dropped, so a late delivery cannot replace the 200 measured
    // at 10 s. An equal stamp does replace it, which is why 210 wins below.
    a.update(SensorSlot::trainer, SensorField::power_w, 150, at(9));
    EXPECT_EQ(a.last(SensorSlot::trainer, SensorField::power_w), 200);
    a.update(SensorSlot::trainer, SensorField::power_w, 210, at(10));
    EXPECT_EQ(a.last(SensorSlot::trainer, SensorField::power_w), 210);
    EXPECT_EQ(a.age(SensorSlot::trainer, SensorField::power_w, at(12)), seconds(2));
    // Age is a plain difference and may be negative when the question is asked for an instant
    // before the measurement. A field that never had a value gives no age at all, which callers
    // must tell apart from zero.
    EXPECT_EQ(a.age(SensorSlot::trainer, SensorField::power_w, at(9)), seconds(-1));
    EXPECT_EQ(a.age(SensorSlot::trainer, SensorField::hr_bpm, at(9)), std::nullopt);
    EXPECT_DOUBLE_EQ(a.seconds(at(12.25)), 12.25);
}

TEST(SourceArbiter, Freshness)
{
    struct Case {
        const char *name;
        double stale_s;
        SensorField field;
        std::optional<DeviceStatus> status;
        double age;
        bool fresh;
    };
    const auto connected = DeviceStatus::connected;
    // The window depends on the field, since every row uses the trainer slot. Power uses the
    // configured window, with its limit included. Heart rate uses the larger of that window and 5
    // s: 3 gives 5, 8 gives 8. Core and skin temperature get 30 s and room temperature 600 s. Room
    // temperature and humidity survive a lost link, but a reconnecting one makes even a 1 s old
    // room value unusable.
    const Case cases[] = {
        {"power exactly at its window", 3, SensorField::power_w, connected, 3, true},
        {"power just past its window", 3, SensorField::power_w, connected, 3.001, false},
        {"heart rate has a 5 s floor", 3, SensorField::hr_bpm, connected, 4.9, true},
        {"heart rate past the floor", 3, SensorField::hr_bpm, connected, 5.001, false},
        {"heart rate follows a longer window", 8, SensorField::hr_bpm, connected, 7.9, true},
        {"core temperature 30 s", 3, SensorField::core_c, connected, 30, true},
        {"skin temperature past 30 s", 3, SensorField::skin_c, connected, 30.5, false},
        {"room 600 s", 3, SensorField::room_c, connected, 600, true},
        {"room from a lost sensor", 3, SensorField::room_c, DeviceStatus::lost, 500, true},
        {"humidity from a lost sensor", 3, SensorField::humidity_pct, DeviceStatus::lost, 10, true},
        {"room from a reconnecting sensor", 3, SensorField::room_c, DeviceStatus::reconnecting, 1, false},
        {"power from a reconnecting slot", 3, SensorField::power_w, DeviceStatus::reconnecting, 0, false},
        {"power from a lost slot", 3, SensorField::power_w, DeviceStatus::lost, 0, false},
        {"a slot without status", 3, SensorField::power_w, std::nullopt, 0, false},
        {"a value measured after the question", 3, SensorField::power_w, connected, -20, true},
    };
    for (const auto &c : cases) {
        auto a = arbiter(c.stale_s);
        const auto slot = SensorSlot::trainer;
        // The value is stamped at 100 s and the question is asked at 100 plus the row's age, so an
        // age of -20 asks at 80 s. Such a negative age counts as fresh.
        a.update(slot, c.field, 42, at(100));
        // With no status in the row the slot is left unset, and a stored value alone must not
        // count as fresh.
        if (c.status)
            a.setStatus(slot, *c.status);
        EXPECT_EQ(a.fresh(slot, c.field, at(100 + c.age)), c.fresh ? std::optional(42.0) : std::nullopt) << c.name;
    }
}

TEST(SourceArbiter, FieldsSlotsAndRemoval)
{
    auto a = arbiter();
    a.update(SensorSlot::trainer, SensorField::speed_kmh, 30, at(1));
    a.update(SensorSlot::trainer, SensorField::power_w, 200, at(1));
    a.update(SensorSlot::trainer, SensorField::cadence_rpm, 90, at(1));
    // The order is fixed by the field and not by arrival: speed was stored first here and comes
    // out last.
    EXPECT_EQ(a.fields(SensorSlot::trainer),
              (std::vector{SensorField::cadence_rpm, SensorField::power_w, SensorField::speed_kmh}));
    a.setStatus(SensorSlot::room_temp, DeviceStatus::lost);
    a.setStatus(power2, DeviceStatus::connected);
    a.setStatus(SensorSlot::trainer, DeviceStatus::connecting);
    a.setStatus(SensorSlot::trainer, DeviceStatus::connected);
    // Slots come back in slot order, although the room sensor was registered first. Setting the
    // trainer's status twice replaces the old one and adds no second entry.
    EXPECT_EQ(a.knownSlots(), (std::vector{SensorSlot::trainer, power2, SensorSlot::room_temp}));
    EXPECT_EQ(a.status(SensorSlot::trainer), DeviceStatus::connected);

    // Removal drops the status and the stored values together, so a device that returns in this
    // slot does not inherit old readings. Other slots stay untouched.
    a.remove(SensorSlot::trainer);
    EXPECT_EQ(a.status(SensorSlot::trainer), std::nullopt);
    EXPECT_TRUE(a.fields(SensorSlot::trainer).empty());
    EXPECT_EQ(a.knownSlots(), (std::vector{power2, SensorSlot::room_temp}));
}

TEST(Sources, PreferredSlot)
{
    // The second meter stands before the first, so a pick by list position would give power_2
    // where the meter rule expects power.
    const std::vector<SensorSlot> all{power2, SensorSlot::trainer, SensorSlot::power, SensorSlot::cadence,
                                      SensorSlot::heart_rate, strap2};
    struct Case {
        const char *name;
        Metric metric;
        std::vector<SensorSlot> slotList;
        Primary primary;
        PowerSource rule;
        std::optional<SensorSlot> expected;
    };
    // A stored primary wins when it is present and can serve the metric; otherwise the rule
    // decides. Power then takes the trainer or the lowest numbered meter, and each rule falls back
    // to the other kind: with power3 and power2 but no trainer, the trainer rule picks power2. The
    // power rule has no say in the other metrics. Cadence tries a meter, then a cadence sensor,
    // then the trainer, and speed comes from the trainer or from nothing.
    const Case cases[] = {
        {"stored primary power", Metric::power, all, {power2, {}}, PowerSource::trainer, power2},
        {"stored primary not present falls back", Metric::power, all, {power3, {}}, PowerSource::trainer,
         SensorSlot::trainer},
        {"rule meter", Metric::power, all, {}, PowerSource::meter, SensorSlot::power},
        {"rule meter with only a trainer", Metric::power, {SensorSlot::trainer}, {}, PowerSource::meter,
         SensorSlot::trainer},
        {"rule trainer without trainer", Metric::power, {power3, power2}, {}, PowerSource::trainer, power2},
        {"no power slot", Metric::power, {SensorSlot::heart_rate}, {}, PowerSource::meter, std::nullopt},
        {"a strap chosen as primary power is ignored", Metric::power, all, {SensorSlot::heart_rate, {}},
         PowerSource::trainer, SensorSlot::trainer},
        {"stored primary strap", Metric::hr, all, {{}, strap2}, PowerSource::trainer, strap2},
        {"first strap", Metric::hr, all, {{}, SensorSlot::trainer}, PowerSource::trainer, SensorSlot::heart_rate},
        {"cadence prefers a meter", Metric::cadence, all, {}, PowerSource::trainer, SensorSlot::power},
        {"cadence sensor before trainer", Metric::cadence, {SensorSlot::trainer, SensorSlot::cadence}, {},
         PowerSource::trainer, SensorSlot::cadence},
        {"speed from the trainer", Metric::speed, all, {}, PowerSource::meter, SensorSlot::trainer},
        {"no speed without trainer", Metric::speed, {SensorSlot::power}, {}, PowerSource::meter, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Sources::primaryOf(c.metric, c.slotList, c.primary, c.rule), c.expected) << c.name;

    // For power the preferred slot leads and the rest follow in slot order, trainer before meters.
    // For heart rate and cadence the trainer goes last, behind the dedicated sensors.
    EXPECT_EQ(Sources::sourceOrder(Metric::power, all, {power2, {}}, PowerSource::trainer),
              (std::vector{power2, SensorSlot::trainer, SensorSlot::power}));
    EXPECT_EQ(Sources::sourceOrder(Metric::hr, all, {{}, strap2}, PowerSource::trainer),
              (std::vector{strap2, SensorSlot::heart_rate, SensorSlot::trainer}));
    EXPECT_EQ(Sources::sourceOrder(Metric::cadence, all, {}, PowerSource::trainer),
              (std::vector{SensorSlot::power, power2, SensorSlot::cadence, SensorSlot::trainer}));
}

TEST(SourceArbiter, Candidates)
{
    auto a = arbiter();
    for (const auto slot : {SensorSlot::trainer, SensorSlot::power, power2, SensorSlot::cadence, SensorSlot::heart_rate})
        a.setStatus(slot, DeviceStatus::connected);
    // A lost slot stays in the candidate lists with its flag false, so its last value time can
    // still be seen.
    a.setStatus(power2, DeviceStatus::lost);
    a.update(SensorSlot::trainer, SensorField::power_w, 200, at(5));
    a.update(SensorSlot::trainer, SensorField::cadence_rpm, 88, at(4));
    a.update(SensorSlot::trainer, SensorField::speed_kmh, 31, at(6.5));
    a.update(SensorSlot::power, SensorField::power_w, 205, at(5.5));
    a.update(power2, SensorField::cadence_rpm, 90, at(2));
    a.update(SensorSlot::heart_rate, SensorField::hr_bpm, 140, at(3));

    auto c = a.candidates(at(7), a.knownSlots(), Primary::none, PowerSource::meter, CadenceRoute::ftms);
    ASSERT_EQ(c.size(), 4u);
    // Each candidate holds the slot id, whether it is connected, and the time of its last value
    // for this metric in seconds. The flag does not speak of freshness: the cadence sensor below
    // is true without having sent anything. The meter rule puts power first, then slot order
    // places the trainer ahead of power_2.
    EXPECT_EQ(c[Metric::power], (std::vector<Candidate>{{"power", true, 5.5}, {"trainer", true, 5}, {"power_2", false, {}}}));
    // The first meter never sent cadence; the sensor has not yet either.
    EXPECT_EQ(c[Metric::cadence],
              (std::vector<Candidate>{{"power_2", false, 2}, {"cadence", true, {}}, {"trainer", true, 4}}));
    // The trainer is no heart-rate source before it sends a heart rate.
    EXPECT_EQ(c[Metric::hr], (std::vector<Candidate>{{"heart_rate", true, 3}}));
    EXPECT_EQ(c[Metric::speed], (std::vector<Candidate>{{"trainer", true, 6.5}}));

    a.update(SensorSlot::trainer, SensorField::hr_bpm, 120, at(6));
    // The gear route changes the trainer's cadence time from 4, its own stamp, to 6.5, the stamp
    // of its speed.
    c = a.candidates(at(7), a.knownSlots(), Primary::none, PowerSource::meter, CadenceRoute::gear);
    EXPECT_EQ(c[Metric::hr], (std::vector<Candidate>{{"heart_rate", true, 3}, {"trainer", true, 6}}));
    // A gear-based cadence is as new as the speed behind it.
    EXPECT_EQ(c[Metric::cadence].back(), (Candidate{"trainer", true, 6.5}));

    // With no slots all four metrics are still present with empty lists, so a lookup by metric
    // finds an entry.
    EXPECT_EQ(a.candidates(at(7), {}, Primary::none, PowerSource::meter, std::nullopt),
              (Candidates{{Metric::power, {}}, {Metric::cadence, {}}, {Metric::hr, {}}, {Metric::speed, {}}}));
}

TEST(SourceArbiter, Reading)
{
    auto a = arbiter();
    for (const auto slot : {SensorSlot::trainer, SensorSlot::power, SensorSlot::cadence, SensorSlot::heart_rate, strap2,
                            SensorSlot::core_temp, SensorSlot::room_temp})
        a.setStatus(slot, DeviceStatus::connected);
    a.update(SensorSlot::trainer, SensorField::power_w, 199.5, at(10));
    a.update(SensorSlot::trainer, SensorField::speed_kmh, 36, at(10));
    a.update(SensorSlot::power, SensorField::power_w, 204.4, at(10));
    a.update(SensorSlot::cadence, SensorField::cadence_rpm, 91.5, at(10));
    a.update(SensorSlot::heart_rate, SensorField::hr_bpm, 150, at(2)); // stale at 10
    a.update(strap2, SensorField::hr_bpm, 148.5, at(9));
    a.update(SensorSlot::core_temp, SensorField::core_c, 37.84, at(9));
    a.update(SensorSlot::core_temp, SensorField::humidity_pct, 50, at(9));
    a.update(SensorSlot::room_temp, SensorField::room_c, 21.3, at(9));
    a.update(SensorSlot::room_temp, SensorField::humidity_pct, 40, at(9));

    const ActiveSources active{{Metric::power, SensorSlot::power},
                               {Metric::cadence, SensorSlot::cadence},
                               {Metric::hr, SensorSlot::heart_rate},
                               {Metric::speed, SensorSlot::trainer}};
    // Only the slots in active fill the main values; reading does not switch to another source
    // itself. The active strap's value is 8 s old, past the 5 s heart rate window, so hr_bpm stays
    // empty although the second strap is fresh at 148.5. Power, cadence and heart rate are rounded
    // to whole numbers, 36 km/h becomes 10 m/s, and temperatures keep their decimals.
    const auto r = a.reading(at(10), a.knownSlots(), Primary::none, PowerSource::meter, active, std::nullopt);
    EXPECT_EQ(r.power_w, 204);
    EXPECT_EQ(r.cadence_rpm, 92);
    EXPECT_EQ(r.hr_bpm, std::nullopt); // the active strap is stale
    EXPECT_DOUBLE_EQ(*r.speed_ms, 10);
    EXPECT_EQ(r.power_by, (core::SourceReadings{{"trainer", 200}, {"power", 204}}));
    // Slots able to give cadence are listed even without a value, so the meter shows up empty
    // here, while candidates leaves out a connected meter that never sent cadence. The trainer is
    // missing from hr_by because it has sent no heart rate.
    EXPECT_EQ(r.cadence_by, (core::SourceReadings{{"power", {}}, {"cadence", 92}, {"trainer", {}}}));
    EXPECT_EQ(r.hr_by, (core::SourceReadings{{"heart_rate", {}}, {"heart_rate_2", 149}}));
    EXPECT_EQ(r.core_c, 37.84);
    EXPECT_EQ(r.skin_c, std::nullopt);
    EXPECT_EQ(r.room_c, 21.3);
    // A metric without a value gets no source in the stamp, so the stale strap leaves a gap
    // between cadence and speed.
    EXPECT_EQ(r.src, (core::SourceStamp{"power", "cadence", {}, "trainer"}));

    // lastReading takes no instant and ignores age, so the same strap now gives 150 and is named
    // in the stamp.
    const auto latest = a.lastReading(a.knownSlots(), Primary::none, PowerSource::meter, active);
    EXPECT_EQ(latest.hr_bpm, 150);
    EXPECT_EQ(latest.src, (core::SourceStamp{"power", "cadence", "heart_rate", "trainer"}));
}

TEST(SourceArbiter, ReadingWithoutSourcesOrSecondDevices)
{
    auto a = arbiter();
    a.setStatus(SensorSlot::trainer, DeviceStatus::connected);
    a.setStatus(SensorSlot::cadence, DeviceStatus::connected);
    a.update(SensorSlot::trainer, SensorField::power_w, 150, at(1));
    // No active source at all, or one that has nothing fresh.
    for (const ActiveSources &active : {ActiveSources{}, ActiveSources{{Metric::power, std::nullopt}},
                                        ActiveSources{{Metric::cadence, SensorSlot::cadence}}}) {
        // The 150 W is fresh at this instant, so power_w is empty because no active entry points
        // to the trainer. Without any main value the stamp is absent as a whole instead of holding
        // four empty names.
        const auto r = a.reading(at(1), a.knownSlots(), Primary::none, PowerSource::meter, active, std::nullopt);
        EXPECT_EQ(r.power_w, std::nullopt);
        EXPECT_EQ(r.src, std::nullopt);
        EXPECT_EQ(r.power_by, std::nullopt); // one power-capable slot
        EXPECT_EQ(r.cadence_by, std::nullopt); // two cadence slots, neither with a value
        EXPECT_EQ(r.hr_by, std::nullopt);
    }
}

TEST(SourceArbiter, GearCadenceThatFellBehindTheSpeedIsLeftOut)
{
    const ActiveSources active{{Metric::cadence, SensorSlot::trainer}};
    // On the gear route a cadence is dropped when the speed is newer by too much: a lag of 0.5 s
    // is kept and 0.6 s is not. Both values are at most 1 s old when asked at 11, so the 3 s
    // window plays no part. The ftms route and lastReading do not compare the two stamps and keep
    // 85.
    for (const auto &[lag, kept] : {std::pair{0.6, false}, std::pair{0.5, true}}) {
        auto a = arbiter();
        a.setStatus(SensorSlot::trainer, DeviceStatus::connected);
        a.update(SensorSlot::trainer, SensorField::cadence_rpm, 85, at(10));
        a.update(SensorSlot::trainer, SensorField::speed_kmh, 30, at(10 + lag));
        const auto gear = a.reading(at(11), a.knownSlots(), Primary::none, PowerSource::meter, active, CadenceRoute::gear);
        EXPECT_EQ(gear.cadence_rpm.has_value(), kept) << lag;
        const auto ftms = a.reading(at(11), a.knownSlots(), Primary::none, PowerSource::meter, active, CadenceRoute::ftms);
        EXPECT_EQ(ftms.cadence_rpm, 85) << lag;
        EXPECT_EQ(a.lastReading(a.knownSlots(), Primary::none, PowerSource::meter, active).cadence_rpm, 85) << lag;
    }
}

TEST(Primary, Json)
{
    // An unset preference is left out of the text and not written as null; decoding accepts both
    // forms as unset.
    EXPECT_EQ(core::json::encodeText(Primary{power2, std::nullopt}), R"({"power":"power_2"})");
    EXPECT_EQ(core::json::encodeText(Primary::none), "{}");
    // Decoding is looser than encoding: a slot number without the underscore is accepted and
    // unknown members are skipped. A string that is no slot id still throws, as "meter" shows, and
    // the power rule is matched with its exact case.
    EXPECT_EQ(core::json::decodeText<Primary>(R"({"hr":"heart_rate2","x":1})"),
              (Primary{std::nullopt, SensorSlot(SensorKind::heart_rate, 2)}));
    EXPECT_EQ(core::json::decodeText<Primary>(R"({"power":null})"), Primary::none);
    EXPECT_THROW(core::json::decodeText<Primary>(R"({"power":"meter"})"), core::json::DecodeError);
    EXPECT_EQ(core::json::decodeText<PowerSource>(R"("meter")"), PowerSource::meter);
    EXPECT_THROW(core::json::decodeText<PowerSource>(R"("Meter")"), core::json::DecodeError);
}

TEST(JsRound, HalvesUpAndSaturates)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Halves go towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. NaN and the
    // infinities give 0, while finite values are limited to plus or minus 2^62, which keeps the
    // conversion to a 64-bit integer defined. 1e18 lies below that limit and passes unchanged.
    const std::pair<double, std::int64_t> cases[] = {
        {2.5, 3}, {-2.5, -2}, {2.4999, 2}, {-0.5, 0}, {-0.51, -1}, {0, 0}, {std::nan(""), 0}, {inf, 0}, {-inf, 0},
        {1e300, std::int64_t{1} << 62}, {-1e300, -(std::int64_t{1} << 62)}, {4611686018427387904.0, std::int64_t{1} << 62},
        {1e18, 1'000'000'000'000'000'000},
    };
    for (const auto &[x, expected] : cases)
        EXPECT_EQ(jsRoundInt(x), expected) << x;
}

} // namespace
} // namespace taldo::session
