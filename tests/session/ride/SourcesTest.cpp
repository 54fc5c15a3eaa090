/*
 * Checks which sensor feeds a metric when several could, and how a switch is reported: as a chip
 * in the snapshot, as a passing toast and as a source event in the record. Most tests build on a
 * ride with two connected power sources and silence one of them second by second. The last two
 * cover how a meter is named in a chip and when ERG counts as blocked.
 */
#include "RideFixture.h"

namespace taldo::session::testing {
namespace {

const SensorSlot meter2(SensorKind::power, 2);

std::vector<std::string> chips(const Snapshot &s)
{
    std::vector<std::string> out;
    for (const auto &chip : s.failover.backups)
        out.push_back(chip.text);
    return out;
}

// A trainer and a power meter, both connected; the test says who sends what each second.
struct TwoSources : RideFixture {
    // The rule is sent to the core only when it differs from trainer, so the default case runs on
    // what the options already prefer.
    explicit TwoSources(PowerSource rule = PowerSource::trainer)
    {
        open("10' 200w");
        if (rule != PowerSource::trainer)
            core->setPowerSource(rule, now());
        status(SensorSlot::trainer, DeviceStatus::connected);
        status(SensorSlot::power, DeviceStatus::connected);
    }
    // One second of riding. Values go in before the tick, so the tick already sees them; a source
    // passed as false stays silent but keeps its connected status, which makes it stale rather
    // than disconnected.
    void second(bool trainer, bool meter)
    {
        if (trainer)
            value(SensorSlot::trainer, SensorField::power_w, 200);
        if (meter)
            value(SensorSlot::power, SensorField::power_w, 195);
        tick();
    }
};

TEST(SessionSources, AStaleSourceMakesAToastForEightSecondsAndASourceEvent)
{
    TwoSources f;
    f.core->start(f.now());
    for (int i = 0; i < 3; ++i)
        f.second(true, true);
    EXPECT_FALSE(f.snapshot().failover.toast);
    int seconds = 0;
    // The number of silent seconds before a switch is not fixed here, only bounded at ten. The
    // ASSERT below stops the test before an empty toast is dereferenced.
    while (!f.snapshot().failover.toast && seconds++ < 10)
        f.second(false, true);
    ASSERT_TRUE(f.snapshot().failover.toast);
    const auto toast = *f.snapshot().failover.toast;
    EXPECT_EQ(toast.at, f.clock->wallMs());
    using Why = core::FitSourceEvent::Why;
    // The event names the source that was lost, not the one that took over.
    EXPECT_EQ(f.core->record().sourceEvents, (std::vector<core::FitSourceEvent>{{toast.at, "trainer", Why::stale}}));
    EXPECT_EQ(f.snapshot().active.at(Metric::power), SensorSlot::power);
    // The toast's first second was the tick that raised it. Seven more ticks make eight, and the
    // next one clears it.
    for (int i = 0; i < 7; ++i)
        f.second(false, true);
    EXPECT_EQ(f.snapshot().failover.toast, toast);
    f.second(false, true);
    EXPECT_FALSE(f.snapshot().failover.toast);
    EXPECT_EQ(f.stored()->sourceEvents.size(), 1u);
}

TEST(SessionSources, BeforeTheStartSwitchesOnlyMakeChips)
{
    TwoSources f;
    for (int i = 0; i < 3; ++i)
        f.second(true, true);
    for (int i = 0; i < 5; ++i)
        f.second(false, true);
    EXPECT_EQ(chips(f.snapshot()), std::vector<std::string>{"Potencia: medidor"});
    EXPECT_FALSE(f.snapshot().failover.toast);
    EXPECT_TRUE(f.core->record().sourceEvents.empty());
}

TEST(SessionSources, ATrainerLostWhileFeedingTwoMetricsIsOneSourceEvent)
{
    TwoSources f;
    f.core->start(f.now());
    // Cadence and power both come from the trainer, so its loss switches two metrics at once and
    // could be written down twice.
    for (int i = 0; i < 2; ++i) {
        f.value(SensorSlot::trainer, SensorField::cadence_rpm, 90);
        f.second(true, true);
    }
    ASSERT_EQ(f.snapshot().active.at(Metric::cadence), SensorSlot::trainer);
    f.status(SensorSlot::trainer, DeviceStatus::reconnecting);
    f.second(false, true);
    const auto at = f.clock->wallMs();
    using Why = core::FitSourceEvent::Why;
    EXPECT_EQ(f.core->record().sourceEvents, (std::vector<core::FitSourceEvent>{{at, "trainer", Why::disconnected}}));
    EXPECT_TRUE(f.snapshot().failover.toast);
    EXPECT_TRUE(f.snapshot().ergBlocked);
}

TEST(SessionSources, AChipShowsThePreferredSourceIsNotInUse)
{
    TwoSources f(PowerSource::meter);
    f.core->start(f.now());
    f.second(true, true);
    EXPECT_TRUE(chips(f.snapshot()).empty());
    for (int i = 0; i < 5; ++i)
        f.second(true, false);
    EXPECT_EQ(chips(f.snapshot()), std::vector<std::string>{"Potencia: revavez"});
    // The meter's return does not have to clear the chip on its first value; twelve steady seconds
    // are given for the switch back.
    for (int i = 0; i < 12; ++i)
        f.second(true, true);
    EXPECT_TRUE(chips(f.snapshot()).empty());
}

TEST(SessionSources, AShortModelNamesItsSourceAndTheMeter)
{
    // Both sides of the length limit: a model of 18 characters is shown as it is, one of 19 gives
    // way to the word "medidor".
    for (const auto &[model, word] : std::vector<std::pair<std::string, std::string>>{
             {std::string(18, 'm'), std::string(18, 'm')}, {std::string(19, 'm'), "medidor"}}) {
        RideFixture f;
        f.open("10' 200w");
        f.status(SensorSlot::trainer, DeviceStatus::connected);
        f.status(meter2, DeviceStatus::connected);
        ble::Capabilities caps;
        caps.model = model;
        f.send(DeviceEvent::capabilities(meter2, caps));
        f.value(meter2, SensorField::power_w, 190);
        f.tick();
        EXPECT_EQ(chips(f.snapshot()), std::vector<std::string>{"Potencia: " + word});
        EXPECT_EQ(f.snapshot().powerMatch.meter, model); // the meter even though the trainer is preferred
    }
}

TEST(SessionSources, ErgIsBlockedOnlyOnAnErgStepWithTheTrainerAway)
{
    auto program = programOf("1' 200w\n1' 100w");
    // The second step has no ERG target, so the skip at the end lands where a missing trainer
    // blocks nothing. Switching to sim and back first shows that the mode alone lifts the block.
    program.steps[1].control = core::Control::free;
    RideFixture f;
    f.open(f.options(program));
    EXPECT_FALSE(f.snapshot().ergBlocked); // no status ever seen
    f.status(SensorSlot::trainer, DeviceStatus::reconnecting);
    EXPECT_TRUE(f.snapshot().ergBlocked);
    f.core->setMode(store::ControlMode::sim, f.now());
    EXPECT_FALSE(f.snapshot().ergBlocked);
    f.core->setMode(store::ControlMode::erg, f.now());
    f.core->skip(f.now());
    EXPECT_FALSE(f.snapshot().ergBlocked);
}

} // namespace
} // namespace taldo::session::testing
