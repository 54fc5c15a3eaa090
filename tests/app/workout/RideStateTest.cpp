/*
 * Checks two ride rules on hand-built snapshots: when a low battery is announced, and how a tile
 * steps through its sources. LowBattery remembers between calls what it has announced, so its test
 * depends on the order of the calls. TileChoices keeps nothing: the current choice is passed in
 * with each call.
 */
#include "app/screens/workout/LowBattery.h"
#include "app/screens/workout/TileChoices.h"

#include "RideFixtures.h"

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using ble::DeviceStatus;
using session::Channel;
using session::TileChoice;

namespace {
const ble::SensorSlot strap{ble::SensorKind::heart_rate, 1};
const ble::SensorSlot meter{ble::SensorKind::power, 1};
const ble::SensorSlot cadence{ble::SensorKind::cadence, 1};

session::SensorView sensor(ble::SensorSlot slot, DeviceStatus status, std::optional<std::int64_t> battery,
                           std::optional<std::string> model = std::nullopt)
{
    return app::testing::view(slot, status, "nombre " + slot.id(), battery, std::move(model));
}
} // namespace

TEST(LowBattery, OncePerSensorAndRide)
{
    LowBattery low;
    session::Snapshot s;
    s.rideId = core::Uuid::random();
    // Only the strap at 12 and the meter at 9 are announced. The trainer at 20 is not low enough,
    // the cadence sensor is not connected and the last one has no battery figure. A model, where
    // there is one, is shown instead of the name.
    s.sensors = {sensor(ble::SensorSlot::trainer, DeviceStatus::connected, 20),
                 sensor(strap, DeviceStatus::connected, 12, "HRM-Pro"), sensor(meter, DeviceStatus::connected, 9),
                 sensor(cadence, DeviceStatus::reconnecting, 5),
                 sensor({ble::SensorKind::heart_rate, 2}, DeviceStatus::connected, std::nullopt)};
    EXPECT_EQ(low.announce(s), "Batería baja: HRM-Pro 12 %, nombre power 9 %");
    s.sensors[1].battery = 4;
    EXPECT_EQ(low.announce(s), std::nullopt) << "already announced in this ride";
    // 19 is already low where 20 was not, and the cadence sensor now counts because it is
    // connected.
    s.sensors[0].battery = 19;
    s.sensors[3].status = DeviceStatus::connected;
    EXPECT_EQ(low.announce(s), "Batería baja: nombre trainer 19 %, nombre cadence 5 %");
    s.rideId = core::Uuid::random();
    EXPECT_EQ(low.announce(s),
              "Batería baja: nombre trainer 19 %, HRM-Pro 4 %, nombre power 9 %, nombre cadence 5 %")
        << "another ride announces again";
}

TEST(TileChoices, SeededFromTheStoredSourcesAndCycled)
{
    // Only the first two entries survive; the unknown source, the speed key and the capitalised
    // "HR" are dropped.
    const auto seeded = TileChoices::seed(
        {{"power", "split"}, {"cadence", "cadence"}, {"hr", "nonsense"}, {"speed", "trainer"}, {"HR", "split"}});
    EXPECT_EQ(seeded, (TileChoices::Map{{Channel::power, TileChoice::split()}, {Channel::cadence, TileChoice::of(cadence)}}));

    session::Snapshot s;
    s.channels[Channel::hr] = {{strap, "Banda", 140}};
    EXPECT_EQ(TileChoices::next(Channel::hr, s, {}), std::nullopt) << "one source: nothing to cycle";
    EXPECT_EQ(TileChoices::next(Channel::power, s, {}), std::nullopt) << "no entry at all";
    s.channels[Channel::hr].push_back({{ble::SensorKind::heart_rate, 2}, "Reloj", 141});
    // With nothing chosen the first source counts as shown, so the cycle runs second source,
    // split, first source.
    const auto first = TileChoices::next(Channel::hr, s, {});
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, TileChoice::of({ble::SensorKind::heart_rate, 2}));
    const auto second = TileChoices::next(Channel::hr, s, {{Channel::hr, *first}});
    EXPECT_EQ(second, TileChoice::split());
    EXPECT_EQ(TileChoices::next(Channel::hr, s, {{Channel::hr, *second}}), TileChoice::of(strap));
}
