/*
 * Checks how a sensor's stored capabilities take in newer ones without losing what is known.
 * Tables of cases drive two functions: merge() combines stored and published values, and
 * withLiveRoute() completes an attach with the route the trainer has settled on. In both, the rank
 * of the cadence routes and the live routing decide which route holds. The CrankCadence tests then
 * run a real manager with simulated meters, to show when crank data turns into a published cadence
 * flag.
 */
#include "ble/CapabilityMerge.h"

#include "ManagerFixture.h"

#include <cmath>
#include <limits>

namespace taldo::ble::managertest {
namespace {

using core::blecodec::HiddenField;
using core::blecodec::ValueRange;
using Live = CadenceRouting::Live;
using R = CadenceRoute;

// Sets just the fields that routing and quirks touch; the others keep their defaults, so two
// results differ only where a case says so.
Capabilities caps(std::optional<R> route, bool cadence = false, std::optional<HiddenField> hidden = std::nullopt,
                  std::set<std::string> quirks = {})
{
    Capabilities c;
    c.cadenceRoute = route;
    c.cadence = cadence;
    c.hiddenCadence = hidden;
    c.quirks = std::move(quirks);
    return c;
}

// The two fields differ in their first number alone, which is enough for them not to match.
const HiddenField kField{8, 1};
const HiddenField kOtherField{9, 1};
const std::string kQuirk(Capabilities::resistanceUInt8);

TEST(CapabilityMerge, ALaterPublicationNeverUndoesWhatWasLearned)
{
    Capabilities described = caps(std::nullopt);
    described.erg = true;
    described.powerRange = ValueRange{0, 1000, 1};
    described.model = "A";
    Capabilities poorer = caps(std::nullopt, false, std::nullopt, {kQuirk});
    poorer.powerRange = ValueRange{0, 2000, 1};
    poorer.model = "B";
    // Quirks are the one thing the poorer publication adds. The first power range and model stay,
    // although the new range is wider.
    Capabilities describedWithQuirk = described;
    describedWithQuirk.quirks = {kQuirk};
    // NaN is unequal even to itself, so a field with this scale fails the comparison although the
    // same value is given on both sides.
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Row {
        std::string name;
        Capabilities stored;
        Capabilities published;
        std::optional<Live> live;
        Capabilities expected;
    };
    // A route must first agree with the live one, if there is one; otherwise only quirks are taken
    // over. Then rank decides: gear gives way to undeclared and undeclared to ftms, but not the
    // other way round. A published none is different, as it replaces even a better route once the
    // learned one is given up. A route that loses on rank can still add its field or set cadence:
    // stored undeclared without cadence, met by gear with cadence, gives undeclared with cadence.
    const Row rows[] = {
        {"flags, ranges and names stay; the quirk is added", described, poorer, std::nullopt, describedWithQuirk},
        {"a better route the trainer runs replaces the stored one", caps(R::undeclared), caps(R::ftms, true),
         Live{R::ftms, {}}, caps(R::ftms, true)},
        {"a poorer route does not, its field is kept", caps(R::ftms, true), caps(R::undeclared, true, kField),
         Live{R::undeclared, kField}, caps(R::ftms, true, kField)},
        {"a route the trainer does not run changes only the quirks", caps(R::gear, true),
         caps(R::ftms, true, std::nullopt, {kQuirk}), Live{R::gear, {}}, caps(R::gear, true, std::nullopt, {kQuirk})},
        {"a field the trainer does not hold changes only the quirks", caps(R::undeclared, true, kField),
         caps(R::undeclared, true, kOtherField, {kQuirk}), Live{R::undeclared, kField},
         caps(R::undeclared, true, kField, {kQuirk})},
        {"a scale that is not a number never matches", caps(R::gear, true),
         caps(R::undeclared, true, HiddenField{8, nan}), Live{R::undeclared, HiddenField{8, nan}}, caps(R::gear, true)},
        {"without a live route cadence once seen stays", caps(std::nullopt, false), caps(std::nullopt, true),
         std::nullopt, caps(std::nullopt, true)},
        {"and is not lost by a publication without it", caps(std::nullopt, true), caps(std::nullopt, false),
         std::nullopt, caps(std::nullopt, true)},
        {"a learned field given up: the fallback route holds", caps(R::undeclared, true, kField), caps(R::none, false),
         std::nullopt, caps(R::none, false)},
        {"the gear cleared: none holds", caps(R::gear, true, kField), caps(R::none, false, kField), Live{R::none, {}},
         caps(R::none, false, kField)},
        {"gear gives way to an undeclared field", caps(R::gear, true), caps(R::undeclared, true), Live{R::undeclared, {}},
         caps(R::undeclared, true)},
        {"undeclared does not give way to gear", caps(R::undeclared, false), caps(R::gear, true), Live{R::gear, {}},
         caps(R::undeclared, true)},
        {"an empty route never replaces a stored one", caps(R::csc, true), caps(std::nullopt, false), std::nullopt,
         caps(R::csc, true)},
        {"a first route is taken as published", caps(std::nullopt, false), caps(R::none, false), std::nullopt,
         caps(R::none, false)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CapabilityMerge::merge(row.stored, row.published, row.live), row.expected) << row.name;
}

// Here a live none does not replace gear, unlike in merge(), where a published none does. Taking
// over a better live route also sets cadence and brings its hidden field along. An attach without
// a route accepts the live one.
TEST(CapabilityMerge, AnAttachTakesTheTrainersDecidedRouteOnlyWhenBetter)
{
    struct Row {
        std::string name;
        Capabilities attached;
        std::optional<Live> live;
        Capabilities expected;
    };
    const Row rows[] = {
        {"no routing", caps(R::undeclared, true, kField), std::nullopt, caps(R::undeclared, true, kField)},
        {"no route yet", caps(std::nullopt), Live{R::csc, kField}, caps(R::csc, true, kField)},
        {"undeclared gives way to csc", caps(R::undeclared, false), Live{R::csc, {}}, caps(R::csc, true)},
        {"csc stays whatever is decided", caps(R::csc, true), Live{R::ftms, {}}, caps(R::csc, true)},
        {"none gives way to gear", caps(R::none, false), Live{R::gear, {}}, caps(R::gear, true)},
        {"gear does not give way to none", caps(R::gear, true), Live{R::none, {}}, caps(R::gear, true)},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CapabilityMerge::withLiveRoute(row.attached, row.live), row.expected) << row.name;
}

struct CrankCadenceTest : ManagerFixture {
    // Takes the waiting events and keeps only the capabilities, so a second call shows just what
    // was published since the first.
    std::vector<Capabilities> published()
    {
        std::vector<Capabilities> out;
        for (const auto &event : takeEvents())
            if (const auto *c = event.as<DeviceEvent::Capabilities>())
                out.push_back(c->capabilities);
        return out;
    }
};

TEST_F(CrankCadenceTest, CrankDataOfAConnectedMeterAddsCadenceOnce)
{
    auto meter = add<SimulatedPowerMeter>("Meter");
    assign(meter, SensorSlot::power);
    // The attach itself publishes once, still without cadence. Reading it here also empties the
    // list for the count below.
    ASSERT_FALSE(published().at(0).cadence);
    meter->emitReading(200, 1, 1024);
    // Cadence is already known by the end of these two readings, and it must be published a single
    // time, not once per reading.
    meter->emitReading(200, 2, 2048);
    runtime::runPending();
    const auto after = published();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].cadence);
    EXPECT_TRUE(manager->capabilities(SensorSlot::power)->cadence);
}

TEST_F(CrankCadenceTest, CrankDataSeenWhileConnectingMarksTheAttach)
{
    auto meter = add<SimulatedPowerMeter>("Meter");
    meter->setBattery(80);
    // The battery read, after the power notifications are on, takes a second.
    meter->setReadDelay(1s);
    // Started leaves the assignment running, so the test can move the clock and send data while it
    // is still under way.
    Started assigning(manager->assign(meter->id(), SensorSlot::power));
    at(500ms);
    meter->emitReading(200, 1, 1024);
    runtime::runPending();
    EXPECT_EQ(manager->status(SensorSlot::power), DeviceStatus::connecting);
    // Crank data seen before the attach ends is held back. It shows up in the one publication at 1
    // s, not in an additional one.
    EXPECT_TRUE(published().empty());
    at(1s);
    EXPECT_TRUE(assigning.done());
    const auto attached = published();
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_TRUE(attached[0].cadence);
}

TEST_F(CrankCadenceTest, AFirstPublicationIsStoredAsItIs)
{
    auto meter = add<SimulatedPowerMeter>("Meter");
    meter->setReachable(false);
    Started assigning(manager->assign(meter->id(), SensorSlot::power));
    const auto first = caps(R::gear, true, kField, {kQuirk});
    // The meter can't be reached, so no attach has published anything and there is nothing stored
    // to merge with. Route, field and quirk must come back unchanged.
    manager->storeCapabilities(SensorSlot::power, first);
    EXPECT_EQ(manager->capabilities(SensorSlot::power), first);
    // Lets the first attempt run into its ten-second bound, so the assignment is finished before
    // the test ends.
    at(10s);
    EXPECT_TRUE(assigning.done());
}

} // namespace
} // namespace taldo::ble::managertest
