/*
 * Checks the values a cockpit screen reads from a session: the Power Match label, the map from
 * tile quantities to their sensors, and equality between snapshots. The values are built directly,
 * with no session running. Equality matters because a snapshot that differs in one nested field
 * must not pass for the previous one.
 */
#include "session/Snapshot.h"

#include <gtest/gtest.h>

namespace taldo::session {
namespace {

TEST(PowerMatchView, LabelByStateOffsetAndMeter)
{
    // The label keeps the first 16 characters, which gives "Pedales Ácme 123". That is 17 bytes,
    // so a cut by bytes would lose the final 3.
    const std::string twenty = "Pedales Ácme 12345678"; // 21 characters, one of them two bytes long
    struct Case {
        MatchState state;
        std::int64_t offset;
        std::optional<std::string> meter;
        std::string label;
    };
    // The offset appears only while tracking or settling: the off case with offset 5 omits it, and
    // fallback omits the meter as well. Zero takes a plus-minus sign and negatives a true minus
    // sign. The smallest 64-bit value is included because its magnitude does not fit the signed
    // type, so plain negation would overflow.
    const std::vector<Case> cases{
        {MatchState::tracking, 12, {}, "Power Match \u00B7 +12 W"},
        {MatchState::tracking, -7, {}, "Power Match \u00B7 \u22127 W"},
        {MatchState::settling, 0, {}, "Power Match \u00B7 \u00B10 W"},
        {MatchState::tracking, 3, "Favero", "Power Match \u00B7 Favero \u00B7 +3 W"},
        {MatchState::off, 5, twenty, "Power Match \u00B7 Pedales Ácme 123"},
        {MatchState::off, 0, "Pedales", "Power Match \u00B7 Pedales"},
        {MatchState::off, 0, {}, "Power Match"},
        {MatchState::fallback, 9, twenty, "Power Match: medidor sin datos \u00B7 ERG del revavez"},
        {MatchState::tracking, std::numeric_limits<std::int64_t>::min(), {},
         "Power Match \u00B7 \u22129223372036854775808 W"},
    };
    for (const auto &c : cases) {
        const PowerMatchView view{true, true, c.state, c.offset, c.meter};
        EXPECT_EQ(view.label(), c.label);
    }
}

TEST(Snapshot, FedByFollowsTheActiveSourcesOfTheTileQuantities)
{
    Snapshot s;
    s.active = {{Metric::power, ble::SensorSlot::power}, {Metric::speed, ble::SensorSlot::trainer}};
    // Speed has an active source but no entry here, so the result holds one pair, not two.
    EXPECT_EQ(s.fedBy(), (std::map<Channel, ble::SensorSlot>{{Channel::power, ble::SensorSlot::power}}));
    s.active[Metric::hr] = ble::SensorSlot(ble::SensorKind::heart_rate, 2);
    s.active[Metric::cadence] = ble::SensorSlot::cadence;
    EXPECT_EQ(s.fedBy().size(), 3u);
    // The slot keeps its number: the second heart rate sensor is not reported as the first.
    EXPECT_EQ(s.fedBy().at(Channel::hr), ble::SensorSlot(ble::SensorKind::heart_rate, 2));
}

TEST(Snapshot, ValuesCompareFieldByField)
{
    EXPECT_EQ(TempView::none, (TempView{std::nullopt, std::nullopt, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(FailoverView::none, FailoverView{});
    EXPECT_EQ(PowerMatchView::off, (PowerMatchView{false, false, MatchState::off, 0, std::nullopt}));
    Snapshot a;
    Snapshot b = a;
    EXPECT_EQ(a, b);
    b.version = 2;
    EXPECT_NE(a, b);
    b = a;
    // A change inside the sensor list counts even though the version is the same.
    b.sensors.push_back(SensorView{ble::SensorSlot::trainer, "T"});
    EXPECT_NE(a, b);
}

} // namespace
} // namespace taldo::session
