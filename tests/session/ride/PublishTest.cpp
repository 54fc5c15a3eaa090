/*
 * Checks how device events and ticks turn into published snapshots, and the texts made from
 * commands. The fixture's status() and value() queue an event and let the session handle it at
 * once, so a snapshot read afterwards includes it. Channel values are rolling and move on with
 * ticks, while the values listed per sensor depend on the slot's status and on the reading's age.
 * The last two tests call static functions and need no session.
 */
#include "RideFixture.h"

namespace taldo::session::testing {
namespace {

// Writes each source as id=value, with a dash when it has no value, so that order, presence and
// value are compared at once. A channel absent from the snapshot makes at() throw.
std::vector<std::string> channel(const Snapshot &s, Channel c)
{
    std::vector<std::string> out;
    for (const auto &v : s.channels.at(c))
        out.push_back(v.key.id() + "=" + (v.value ? std::to_string(*v.value) : "-"));
    return out;
}

TEST(SessionPublish, OneDrainPublishesOnceAndTimesEachValue)
{
    RideFixture f;
    f.open();
    EXPECT_EQ(f.snapshot().version, 1u);
    EXPECT_FALSE(f.core->meter()->stats(LatencyMeter::Stage::telemetryToSnapshot));
    // Sends through the channel directly, because value() would let the session run after each
    // event and publish three times. Here three readings wait together: one new version, but three
    // latency samples.
    for (const double watts : {100, 110, 120})
        f.devices.send(DeviceEvent::telemetry(SensorSlot::trainer, SensorField::power_w, watts, f.now()));
    f.settle();
    EXPECT_EQ(f.snapshot().version, 2u);
    EXPECT_EQ(f.core->meter()->stats(LatencyMeter::Stage::telemetryToSnapshot)->count, 3);
    EXPECT_EQ(f.snapshot().dataAge_s, 0.0);
    EXPECT_EQ(f.snapshot().channels.size(), 3u);
}

TEST(SessionPublish, APrimaryIsShownOnlyWhileItsSlotIsKnown)
{
    RideFixture f;
    f.open();
    // The choice is accepted before the slot has reported anything. It stays hidden until the
    // first status arrives and then shows without being set again.
    f.core->setPrimary(Metric::hr, SensorSlot(SensorKind::heart_rate, 2), f.now());
    EXPECT_EQ(f.snapshot().primary.hr, std::nullopt);
    f.status(SensorSlot(SensorKind::heart_rate, 2), DeviceStatus::connecting);
    EXPECT_EQ(f.snapshot().primary.hr, SensorSlot(SensorKind::heart_rate, 2));
}

TEST(SessionPublish, ChannelsListEverySourceWithItsRollingValue)
{
    RideFixture f;
    f.open();
    f.core->start(f.now());
    for (const auto slot : {SensorSlot::trainer, SensorSlot::power, SensorSlot::cadence, SensorSlot::heart_rate})
        f.status(slot, DeviceStatus::connected);
    f.value(SensorSlot::trainer, SensorField::cadence_rpm, 88);
    f.value(SensorSlot::trainer, SensorField::power_w, 100);
    // Shown as 132 below: channel values are rounded to whole numbers.
    f.value(SensorSlot::heart_rate, SensorField::hr_bpm, 131.5);
    f.tick();
    auto s = f.snapshot();
    EXPECT_EQ(channel(s, Channel::power), (std::vector<std::string>{"trainer=100", "power=-"}));
    // The meter never sent cadence; the sensor has not either but is always a source.
    EXPECT_EQ(channel(s, Channel::cadence), (std::vector<std::string>{"trainer=88", "cadence=-"}));
    EXPECT_EQ(channel(s, Channel::hr), std::vector<std::string>{"heart_rate=132"});
    // With the ticks below, the trainer's power runs 100, 100, nothing, 200. Over the last three
    // ticks the mean is (100 + 200) / 2 = 150: the empty tick is left out, as counting it as zero
    // would give 100.
    f.tick();   // the same values, still fresh
    f.tick(3s); // now stale: nothing
    f.value(SensorSlot::trainer, SensorField::power_w, 200);
    f.tick();
    s = f.snapshot();
    // The trainer's power over its last three ticks: 100, nothing, 200.
    EXPECT_EQ(channel(s, Channel::power).front(), "trainer=150");
    // A source that sent cadence once stays listed, without a value while it is stale.
    const auto cadence = channel(s, Channel::cadence);
    EXPECT_NE(std::find(cadence.begin(), cadence.end(), "trainer=-"), cadence.end());
}

TEST(SessionPublish, SensorValuesFollowFreshnessAndStatus)
{
    RideFixture f;
    f.open();
    f.status(SensorSlot::room_temp, DeviceStatus::connected);
    f.status(SensorSlot::heart_rate, DeviceStatus::connected);
    // A reading already 500 s old when it arrives, yet still shown. Room temperature goes by age
    // alone here, even after its sensor is lost.
    f.value(SensorSlot::room_temp, SensorField::room_c, 23, 500s);
    f.value(SensorSlot::heart_rate, SensorField::hr_bpm, 120);
    f.status(SensorSlot::room_temp, DeviceStatus::lost);
    f.status(SensorSlot::heart_rate, DeviceStatus::reconnecting);
    auto views = f.snapshot().sensors;
    ASSERT_EQ(views.size(), 2u);
    // The heart rate is fresh but its sensor is reconnecting, which is enough to blank it. Views
    // follow the order of the slots and not of the events, so it comes before the room sensor.
    EXPECT_EQ(views[0].values.at(SensorField::hr_bpm), std::nullopt);
    EXPECT_EQ(views[1].values.at(SensorField::room_c), 23);
    // The reading is now 500 + 101 = 601 s old and counts as stale, both in the sensor's view and
    // in the temperatures.
    f.tick(101s);
    EXPECT_EQ(f.snapshot().sensors[1].values.at(SensorField::room_c), std::nullopt);
    EXPECT_FALSE(f.snapshot().temps.room_c);
}

TEST(SessionPublish, SpeedOnlyWhileRunning)
{
    RideFixture f;
    f.open();
    f.status(SensorSlot::trainer, DeviceStatus::connected);
    f.core->start(f.now());
    f.value(SensorSlot::trainer, SensorField::speed_kmh, 36);
    f.tick();
    EXPECT_TRUE(f.snapshot().speed_ms);
    f.core->pause(f.now());
    // Sent again after the pause, so the missing speed is due to the pause and not to a stale
    // reading.
    f.value(SensorSlot::trainer, SensorField::speed_kmh, 36);
    f.tick();
    EXPECT_FALSE(f.snapshot().speed_ms);
}

TEST(SessionPublish, CommandsInWordsAndInTheJournal)
{
    // The fields are given in the order wind, grade, rolling resistance, drag, whereas the journal
    // text puts the grade first.
    const core::blecodec::Simulation sim{0, 2.5, 0.004, 0.51};
    const core::blecodec::Simulation level{-1, -2, 1e-5, 40};
    // Each row holds a command, its journal text and its words for the rider. The journal keeps
    // full precision with a decimal point; the words use a comma and one decimal. 12.25 lies
    // exactly halfway and goes to the even digit, giving 12,2.
    const std::vector<std::tuple<TrainerCommand, std::string, std::string>> cases{
        {TrainerCommand::setPower(250), "setPower(250)", "ERG 250 W"},
        {TrainerCommand::setResistance(40), "setResistance(40.0)", "Resistencia 40,0 %"},
        {TrainerCommand::setResistance(12.25), "setResistance(12.25)", "Resistencia 12,2 %"},
        {TrainerCommand::setSimulation(sim), "setSimulation(grade: 2.5, wind: 0.0, crr: 0.004, cw: 0.51)",
         "Pendiente 2,5 %"},
        {TrainerCommand::setSimulation(level), "setSimulation(grade: -2.0, wind: -1.0, crr: 1e-05, cw: 40.0)",
         "Pendiente -2,0 %"},
        {TrainerCommand::stop(), "stop", "Detenido"},
        {TrainerCommand::spinDown(), "spinDown", "Calibración"},
        {TrainerCommand::requestControl(), "requestControl", "Control solicitado"},
    };
    for (const auto &[command, text, words] : cases) {
        EXPECT_EQ(SessionCore::describe(command), text);
        EXPECT_EQ(SessionCore::words(command), words);
    }
}

TEST(SessionPublish, TheFitSerialComesFromTheRideId)
{
    // The serial is the id's first eight hex digits read as an unsigned 32-bit number: 0000002A
    // gives 42. Later groups do not count, so 00000000-FFFF would be zero, and zero is replaced by
    // 1.
    EXPECT_EQ(SessionCore::serial(*core::Uuid::parse("0000002A-0000-4000-8000-000000000000")), 42u);
    EXPECT_EQ(SessionCore::serial(*core::Uuid::parse("00000000-FFFF-4000-8000-000000000000")), 1u);
    EXPECT_EQ(SessionCore::serial(*core::Uuid::parse("DEADBEEF-0000-4000-8000-000000000000")), 0xDEADBEEFu);
}

} // namespace
} // namespace taldo::session::testing
