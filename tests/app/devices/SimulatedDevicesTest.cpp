/*
 * Tests the simulated rider at two levels. First SimulatedRider is stepped by hand with fixed
 * draws, which makes each second's power, heart rate and crank counters exact. Then the default
 * set of simulated devices runs under a real DeviceManager on a ManualClock: advancing the clock
 * makes the rider emit, the values travel through the devices and the manager into the subscribed
 * channel, and drainEvents() collects them. Commands sent through the manager take the opposite
 * way and change the next second's power.
 */
#include "app/models/SimulatedDevices.h"

#include "ble/DeviceManager.h"
#include "core/blecodec/CrankCadence.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using core::blecodec::FTMSCommand;

// Replaces both random sources by constants. The beats are added to a base of 136 for the first
// strap and 130 for the second, so the default 5 gives 141 and 135.
RiderDraws fixed(double factor, std::int64_t beats = 5)
{
    return RiderDraws{[factor] { return factor; }, [beats] { return beats; }};
}

TEST(SimulatedRider, OneSecondOfArithmetic)
{
    struct Case {
        double factor;
        std::vector<FTMSCommand> commands;
        RiderTick expected;
    };
    const auto target = [](std::int64_t w) { return FTMSCommand::setTargetPower(w); };
    // Without a target the base is 150 W, and the factor is applied before rounding: 150 × 0.95 =
    // 142.5 becomes 143. The two meters then read about 4 % and 6 % less than the trainer, so 150
    // gives 144 and 141, and 250 gives 240 and 235. A target of 0 is a real target and does not
    // fall back to 150.
    const Case cases[] = {
        {1.0, {}, {150, 144, 141, 1, 683, 141, 135, true}},
        {0.95, {}, {143, 138, 135, 1, 683, 141, 135, true}},
        {1.05, {}, {158, 152, 149, 1, 683, 141, 135, true}},
        {0.95, {target(200)}, {190, 183, 179, 1, 683, 141, 135, true}},
        {1.05, {target(200)}, {210, 202, 198, 1, 683, 141, 135, true}},
        {1.0, {target(0)}, {0, 0, 0, 1, 683, 141, 135, true}},
        // Only the later target counts; resistance and grade leave power alone.
        {1.0, {target(300), target(250), FTMSCommand::setTargetResistance(40, true), FTMSCommand::stop()},
         {250, 240, 235, 1, 683, 141, 135, true}},
    };
    for (const Case &c : cases) {
        SimulatedRider rider(fixed(c.factor));
        EXPECT_EQ(rider.step(c.commands), c.expected) << c.factor;
    }
}

TEST(SimulatedRider, KeepsItsTargetAndSendsTheRoomOnEvenSeconds)
{
    SimulatedRider rider(fixed(1.0, 0));
    rider.step({FTMSCommand::setTargetPower(200)});
    // A simulation command carries no power target, so the 200 W from the first step must survive
    // it. The room reading comes with the first and third steps because seconds count from 0.
    const RiderTick second = rider.step({FTMSCommand::setSimulation({})});
    EXPECT_EQ(second.trainerPower, 200);
    EXPECT_FALSE(second.room);
    EXPECT_EQ(second.heartRate, 136);
    EXPECT_EQ(second.heartRate2, 130);
    EXPECT_EQ(second.crankRevs, 2);
    EXPECT_EQ(second.crankTime1024, 1366);
    EXPECT_TRUE(rider.step({}).room);
}

// The crank counters wrap at 16 bits; a reader that handles the wrap keeps
// seeing 61440 / 683 rpm.
TEST(SimulatedRider, CrankCadenceThroughTheWrap)
{
    SimulatedRider rider(fixed(1.0));
    core::blecodec::CrankCadence cadence;
    std::optional<double> last;
    RiderTick tick;
    // One revolution is added per step, so step 65,537 (i = 65,536) has wrapped to 1. The time
    // counter grows by 683 per step and wraps far more often, about every 96 steps, so the loop
    // covers both wraps and goes on for a while after the first.
    for (int i = 0; i < 65'536 + 100; ++i) {
        tick = rider.step({});
        if (auto rpm = cadence.update(tick.crankRevs, tick.crankTime1024))
            last = rpm;
        if (i == 65'536) {
            EXPECT_EQ(tick.crankRevs, 1);
        }
    }
    ASSERT_TRUE(last);
    // 61440 is 60 seconds times 1024 ticks, and 683 ticks pass per revolution, hence 89.96 rpm.
    EXPECT_NEAR(*last, 61440.0 / 683.0, 1e-9);
    EXPECT_NEAR(*last, 89.96, 0.005);
}

TEST(SimulatedRider, RandomDrawsStayInTheirRanges)
{
    RiderDraws draws = RiderDraws::random(7);
    std::set<std::int64_t> beats;
    for (int i = 0; i < 10'000; ++i) {
        const double factor = draws.factor();
        EXPECT_GE(factor, 0.95);
        EXPECT_LE(factor, 1.05);
        beats.insert(draws.beats());
    }
    // Comparing the whole set checks both directions: no draw falls outside 0 to 10, and both ends
    // do come up. That needs many draws, hence the long loop.
    EXPECT_EQ(beats, (std::set<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The default set under a real device manager, assigned as the app does it.
class SimulatedSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The thermometer is left out of gattDevices() because it is assigned with the broadcast
        // transport. The channel was subscribed when the fixture was built, so it already holds
        // events from these assignments; draining them leaves each test with only its own.
        for (auto [device, slot] : gattDevices())
            runtime::syncWait(manager->assign(device->id(), slot));
        runtime::syncWait(manager->assign(set.govee->id(), ble::SensorSlot::room_temp, ble::Transport::broadcast));
        clock.advance(0s);
        drainEvents();
    }
    void TearDown() override
    {
        // The rider has to stop before its devices go. Advancing the clock wakes it from its sleep
        // so that it can see the stop, and pending work runs both before and after the manager is
        // destroyed.
        rider.request_stop();
        clock.advance(1s);
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        runtime::runPending();
        manager.reset();
        runtime::runPending();
    }

    std::vector<std::pair<std::shared_ptr<ble::SimulatedPeripheral>, ble::SensorSlot>> gattDevices() const
    {
        return {{set.trainer, ble::SensorSlot::trainer},      {set.heartRate, ble::SensorSlot::heart_rate},
                {set.heartRate2, {ble::SensorKind::heart_rate, 2}}, {set.powerMeter, ble::SensorSlot::power},
                {set.powerMeter2, {ble::SensorKind::power, 2}},     {set.core, ble::SensorSlot::core_temp}};
    }

    // Telemetry values by slot id and field, newest last.
    std::map<std::string, std::vector<double>> drainEvents()
    {
        std::map<std::string, std::vector<double>> out;
        std::stop_source stop;
        // A QCoro task starts at once, so body() first takes what is queued and then waits for
        // more. The stop requested afterwards ends that wait with CancelledError, which finishes
        // the drain. The lambda needs a name because the coroutine reads its captures from the
        // lambda object while it runs.
        auto body = [&]() -> QCoro::Task<void> {
            try {
                while (auto event = co_await events.next(stop.get_token()))
                    if (const auto *t = event->as<ble::DeviceEvent::Telemetry>())
                        out[t->slot.id() + "." + std::string(core::toString(t->field))].push_back(t->value);
            } catch (const runtime::CancelledError &) {
            }
        };
        runtime::runPending();
        auto task = body();
        stop.request_stop();
        runtime::syncWait(std::move(task));
        return out;
    }

    // Declared first because the initialisers below use it, and members are destroyed in reverse
    // order, so the clock outlives the set and the manager.
    runtime::ManualClock clock;
    SimulatedDevices set = SimulatedDevices::makeDefault(clock);
    std::unique_ptr<ble::DeviceManager> manager =
        std::make_unique<ble::DeviceManager>(set.central, ble::DeviceManager::Timing{}, clock);
    runtime::Channel<ble::DeviceEvent> events = manager->subscribe();
    std::stop_source rider;
};

TEST_F(SimulatedSet, TheDefaultSet)
{
    EXPECT_EQ(set.trainer->name(), "Tacx Sim");
    EXPECT_EQ(set.heartRate2->name(), "Fenix Sim");
    EXPECT_EQ(set.powerMeter2->name(), "Assioma Sim");
    EXPECT_EQ(set.govee->name(), "GVH5075 Sim");
    EXPECT_FALSE(set.noCadence);
    EXPECT_TRUE(set.fixedGears.empty());
    EXPECT_EQ(manager->battery({ble::SensorKind::heart_rate, 2}), 60);
    EXPECT_EQ(manager->battery(ble::SensorSlot::core_temp), 90);
    const auto caps = manager->capabilities({ble::SensorKind::power, 2});
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->manufacturer, "Favero");
    EXPECT_EQ(caps->model, "Assioma Duo Sim");
    EXPECT_TRUE(manager->capabilities(ble::SensorSlot::trainer)->erg);
}

TEST_F(SimulatedSet, TheRiderFeedsEverySlotAndFollowsTheErgTarget)
{
    rider = set.startRider(clock, fixed(1.0, 10));
    // Advancing by zero moves no time but lets the rider emit its second 0, where the room reading
    // is included.
    clock.advance(0s);
    auto values = drainEvents();
    EXPECT_EQ(values["trainer.power_w"], (std::vector<double>{150}));
    EXPECT_EQ(values["power.power_w"], (std::vector<double>{144}));
    EXPECT_EQ(values["power_2.power_w"], (std::vector<double>{141}));
    EXPECT_EQ(values["heart_rate.hr_bpm"], (std::vector<double>{146}));
    EXPECT_EQ(values["heart_rate_2.hr_bpm"], (std::vector<double>{140}));
    EXPECT_EQ(values["core_temp.core_c"], (std::vector<double>{37.8}));
    EXPECT_EQ(values["room_temp.room_c"], (std::vector<double>{21.3}));

    auto answer = runtime::syncWait(manager->send(ble::TrainerCommand::setPower(200)));
    EXPECT_EQ(answer, core::blecodec::ControlResult::success);
    // Empties the channel after the command, so the lists below hold just what the next second
    // brings.
    drainEvents();
    clock.advance(1s);
    values = drainEvents();
    EXPECT_EQ(values["trainer.power_w"], (std::vector<double>{200}));
    EXPECT_FALSE(values.contains("room_temp.room_c")) << "odd second";
    clock.advance(1s);
    values = drainEvents();
    EXPECT_EQ(values["room_temp.room_c"], (std::vector<double>{21.3}));
}

TEST_F(SimulatedSet, AStopDuringTheSleepEndsTheRiderWithoutAnotherEmission)
{
    rider = set.startRider(clock);
    clock.advance(2s);
    // Emissions at 0, 1 and 2 seconds make three.
    EXPECT_EQ(drainEvents()["trainer.power_w"].size(), 3u);
    // Half a second puts the rider in the middle of its sleep. The five seconds after the stop
    // would bring more values if it were still running.
    clock.advance(500ms);
    rider.request_stop();
    clock.advance(5s);
    const auto values = drainEvents();
    EXPECT_FALSE(values.contains("trainer.power_w"));
    EXPECT_FALSE(values.contains("heart_rate.hr_bpm"));
}

} // namespace
} // namespace taldo::app::test
