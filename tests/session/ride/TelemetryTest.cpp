/*
 * Feeds device events into a ride and checks what comes out in the snapshot, the journal, the
 * latency meter and the commands to the trainer. Most tests inject events through the fixture and
 * read the result straight after; two use simulated devices behind the managed options instead.
 * They cover the ageing and loss of values, the pause and resume around a trainer drop-out, forced
 * commands, and the sensor views and device records.
 */
#include "RideFixture.h"

#include "ble/sim/SimulatedPowerMeter.h"
#include "session/StatusDetail.h"
#include "store/RideFixtures.h"

namespace taldo::session::testing {
namespace {

// Reads the notices in journal order, so a test can compare a whole sequence, including that
// nothing extra was written.
std::vector<std::string> noticeWords(const std::vector<store::JournalEvent> &journal)
{
    std::vector<std::string> out;
    for (const auto &n : only<store::journal::Notice>(journal))
        out.push_back(n._0);
    return out;
}

// Joins role and status into one line, such as "trainer lost", in journal order.
std::vector<std::string> statusLines(const std::vector<store::JournalEvent> &journal)
{
    std::vector<std::string> out;
    for (const auto &s : only<store::journal::DeviceStatus>(journal))
        out.push_back(s.role + " " + s.status);
    return out;
}

TEST(SessionTelemetry, ValuesAreAgedIntoTheSessionClock)
{
    RideFixture f;
    f.open();
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    // The last argument is how old the value is on arrival: 2s shows up as a data age of 2.0.
    f.value(SensorSlot::trainer, SensorField::power_w, 180, 2s);
    EXPECT_DOUBLE_EQ(*f.snapshot().dataAge_s, 2.0);
    EXPECT_EQ(f.snapshot().latest.power_w, 180);
    // A negative age puts the stamp 5 s ahead of the clock; the reported age stops at 0 instead of
    // going negative.
    f.value(SensorSlot::trainer, SensorField::power_w, 190, -5s); // stamped in the future
    EXPECT_DOUBLE_EQ(*f.snapshot().dataAge_s, 0.0);
    f.value(SensorSlot::trainer, SensorField::power_w, 170, 1s); // older than the stored one: kept out, counted
    EXPECT_EQ(f.snapshot().latest.power_w, 190);
    EXPECT_EQ(f.snapshot().telemetryReceived, 3u);
    // The late value is measured too, so the count matches the three received and not the two that
    // were kept.
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::telemetryToSnapshot)->count, 3);
    EXPECT_EQ(f.snapshot().sensors[0].values.at(SensorField::power_w), 190);
}

TEST(SessionTelemetry, AFullRingDropsItsOldestEvents)
{
    RideFixture f;
    f.open();
    // These go straight to the device stream with no settling between them, so they pile up in the
    // ring. With 4097 sent and one reported lost, 4096 fit.
    for (int i = 0; i < 4097; ++i)
        f.devices.send(DeviceEvent::rssi(SensorSlot::trainer, -50));
    f.settle();
    EXPECT_EQ(f.snapshot().telemetryDropped, 1u);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::droppedSamples)->count, 1);
    EXPECT_EQ(f.snapshot().version, 2u); // one drain, one publication
}

// Notifications a real link dropped before the device layer read them are
// counted where the athlete and the diagnostics see losses.
TEST(SessionTelemetry, ValuesALinkDroppedAreCounted)
{
    RideFixture f;
    f.open();
    // Each event carries its own number of losses and the counters add them up across slots: 7 + 2
    // = 9.
    f.devices.send(DeviceEvent::dropped(SensorSlot::trainer, 7));
    f.devices.send(DeviceEvent::dropped(SensorSlot::heart_rate, 2));
    f.settle();
    EXPECT_EQ(f.snapshot().telemetryDropped, 9u);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::droppedSamples)->count, 9);
}

TEST(SessionTelemetry, TheTrainerDroppingOutPausesUntilItsPowerComesBack)
{
    RideFixture f;
    auto o = f.options(programOf("5' 200w"));
    o.dropPolicy = DropPolicy::autopause;
    f.open(std::move(o));
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    f.core->start(f.now());
    f.tick();
    f.status(SensorSlot::trainer, DeviceStatus::lost, std::string(StatusDetail::searching));
    EXPECT_EQ(f.snapshot().notices, std::vector<core::Notice>{core::Notice::trainerLost()});
    EXPECT_EQ(f.snapshot().rideState, RideState::paused);
    EXPECT_EQ(f.snapshot().sensors[0].detail, "buscando");
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    // Being connected again is not enough, and neither is a reading of 0 W. The ride resumes on
    // the first value above zero, here 150.
    f.value(SensorSlot::trainer, SensorField::power_w, 0);
    EXPECT_EQ(f.snapshot().rideState, RideState::paused);
    f.value(SensorSlot::trainer, SensorField::power_w, 150);
    EXPECT_EQ(f.snapshot().notices, std::vector<core::Notice>{core::Notice::resume()});
    EXPECT_EQ(f.snapshot().lastNotice, core::Notice::resume());
    EXPECT_EQ(f.snapshot().rideState, RideState::running);
    const auto journal = f.journal();
    EXPECT_EQ(noticeWords(journal), (std::vector<std::string>{"trainer_lost", "resume"}));
    // Only status changes are listed here; the power values between them add no lines.
    EXPECT_EQ(statusLines(journal), (std::vector<std::string>{"trainer connected", "trainer lost",
                                                              "trainer connected"}));
}

// The radio going (an adapter unplugged, Bluetooth switched off, a
// bluetoothd that restarts) reaches the ride as any drop does: the gap is
// recorded and the trainer that comes back gets its target again.
TEST(SessionTelemetry, TheRadioGoingIsADropAndTheTrainerBackGetsItsTargetAgain)
{
    RideFixture f;
    auto trainer = f.addTrainer();
    f.assign(trainer, SensorSlot::trainer);
    f.open(f.managed(programOf("5' 250w")));
    f.core->start(f.now());
    f.ticks(3);
    // This trainer answers, so three ticks send the target once, with no retry. That makes a
    // second identical command below attributable to the reconnection.
    ASSERT_EQ(RideFixture::received(*trainer), std::vector<std::string>{"setPower(250)"});
    f.central->setPoweredOn(false);
    f.ticks(2);
    f.central->setPoweredOn(true);
    f.ticks(3);
    // The target is still 250 W, so the repeat shows that the command is sent on the trainer's
    // return even though its value has not changed.
    EXPECT_EQ(RideFixture::received(*trainer), (std::vector<std::string>{"setPower(250)", "setPower(250)"}));
    const auto lines = statusLines(f.journal());
    // Guards the iterator arithmetic below, which would step before the start of a shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ((std::vector<std::string>(lines.end() - 2, lines.end())),
              (std::vector<std::string>{"trainer reconnecting", "trainer connected"}));
}

TEST(SessionTelemetry, ADropOutIsForgottenWhenItPausesNothing)
{
    // The drop-out before the start must leave nothing behind under either policy: the ride starts
    // and keeps running. The later loss, on a running ride, is what tells the policies apart.
    for (const auto policy : {DropPolicy::autopause, DropPolicy::keepTimeline}) {
        RideFixture f;
        auto o = f.options(programOf("5' 200w"));
        o.dropPolicy = policy;
        f.open(std::move(o));
        f.status(SensorSlot::trainer, DeviceStatus::reconnecting); // not started yet
        f.core->start(f.now());
        f.tick();
        EXPECT_EQ(f.snapshot().rideState, RideState::running);
        f.status(SensorSlot::trainer, DeviceStatus::lost);
        EXPECT_EQ(f.snapshot().rideState,
                  policy == DropPolicy::autopause ? RideState::paused : RideState::running);
    }
}

TEST(SessionTelemetry, AStartAfterADropOutPauseClearsItsNotice)
{
    RideFixture f;
    auto o = f.options(programOf("5' 200w"));
    o.dropPolicy = DropPolicy::autopause;
    f.open(std::move(o));
    f.core->start(f.now());
    f.status(SensorSlot::trainer, DeviceStatus::reconnecting);
    ASSERT_EQ(f.snapshot().lastNotice, core::Notice::trainerLost());
    // This second start resumes the paused ride by hand. It has to drop the drop-out state as well
    // as the notice, or the 150 W below would raise a resume notice for a ride already running.
    f.core->start(f.now());
    EXPECT_EQ(f.snapshot().lastNotice, std::nullopt);
    f.value(SensorSlot::trainer, SensorField::power_w, 150); // no longer a drop-out pause
    EXPECT_EQ(f.snapshot().notices, std::vector<core::Notice>{});
}

TEST(SessionTelemetry, ATrainerComingBackForcesTheCommandOnlyOnceTheRideStarted)
{
    RideFixture f;
    f.open("5' 200w");
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    // Before the start a connection sends nothing, although the first step already has a target.
    EXPECT_TRUE(f.commands().empty());
    f.core->start(f.now());
    f.ticks(3);
    EXPECT_EQ(f.commands().size(), 2u); // unanswered: sent and retried once
    f.tick();
    // The target stays at 200 W. The trainer connecting again is expected to bring the third
    // command, and its report of lost control the fourth.
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    EXPECT_EQ(f.commands().size(), 3u);
    f.tick();
    f.send(DeviceEvent::machineStatus({core::blecodec::MachineStatus::ControlLost{}}));
    EXPECT_EQ(f.commands().size(), 4u);
}

TEST(SessionTelemetry, SensorViewsFollowTheirEvents)
{
    RideFixture f;
    f.open();
    // An rssi event updates an existing view but does not create one. The battery event below does
    // create it, with the status connected.
    f.send(DeviceEvent::rssi(SensorSlot::heart_rate, -60)); // no view: nothing
    EXPECT_TRUE(f.snapshot().sensors.empty());
    f.send(DeviceEvent::battery(SensorSlot::heart_rate, 55));
    ASSERT_EQ(f.snapshot().sensors.size(), 1u);
    EXPECT_EQ(f.snapshot().sensors[0].status, DeviceStatus::connected);
    EXPECT_EQ(f.snapshot().sensors[0].battery, 55);
    f.send(DeviceEvent::rssi(SensorSlot::heart_rate, -60));
    EXPECT_EQ(f.snapshot().sensors[0].rssi, -60);

    ble::Capabilities caps;
    caps.resistance = true;
    caps.model = "T2";
    caps.cadenceRoute = ble::CadenceRoute::gear;
    f.send(DeviceEvent::capabilities(SensorSlot::trainer, caps));
    // The trainer takes the first place although the heart rate sensor was seen earlier, so views
    // are not kept in order of arrival.
    const auto trainer = f.snapshot().sensors[0];
    EXPECT_EQ(trainer.slot, SensorSlot::trainer);
    EXPECT_EQ(trainer.status, DeviceStatus::connected);
    EXPECT_EQ(trainer.controllable, true);
    EXPECT_EQ(trainer.model, "T2");
    EXPECT_EQ(trainer.cadenceRoute, ble::CadenceRoute::gear);

    f.status(SensorSlot::power, DeviceStatus::connected);
    f.core->setPrimary(Metric::power, SensorSlot::power, f.now());
    EXPECT_EQ(f.snapshot().primary.power, SensorSlot::power);
    // Unassigning takes the slot's view away, leaving trainer and heart rate, and clears the
    // primary choice that pointed at it.
    f.send(DeviceEvent::unassigned(SensorSlot::power));
    EXPECT_EQ(f.snapshot().primary.power, std::nullopt);
    EXPECT_EQ(f.snapshot().sensors.size(), 2u);
    EXPECT_EQ(statusLines(f.journal()).back(), "power unassigned");
}

TEST(SessionTelemetry, ConnectedDevicesFillTheRecordWithoutOverwritingIt)
{
    RideFixture f;
    auto meter = f.add<ble::SimulatedPowerMeter>("Pedales", "Otra", "P2");
    store::RecoveredRide r;
    r.record = store::testing::newRide(store::testing::uuidFrom(4), RideState::paused);
    r.record.program = programOf("5' 200w");
    // The restored record already knows this meter, but without a model. The connected one reports
    // "Otra" and "P2": the gap is filled with "P2", while the recorded "Acme" stays.
    r.record.devices = {core::FitDevice{"Pedales", "power", "Acme", std::nullopt}};
    auto o = f.managed(programOf("5' 200w"));
    o.restore = r;
    f.assign(meter, SensorSlot::power);
    f.open(std::move(o));
    EXPECT_EQ(f.core->record().devices, (std::vector<core::FitDevice>{{"Pedales", "power", "Acme", "P2"}}));
    EXPECT_EQ(f.snapshot().sensors[0].model, "P2");
}

} // namespace
} // namespace taldo::session::testing
