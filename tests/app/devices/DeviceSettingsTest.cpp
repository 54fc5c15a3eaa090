/*
 * Exercises the device settings of the app model down to their stored rows. `put` plants raw JSON
 * under a key, `row` reads the raw text back, and `run` waits for an asynchronous call to give its
 * result or throw. Writers are checked at both ends: the row they leave and what `rideHost` was
 * told. The later cases deal with the remembered devices, whose changes pass through the shared
 * RememberedDevicesStore one at a time, started by the device manager, by a pick in DevicesModel
 * or by a direct update.
 */
#include "DevicesFixture.h"

#include "session/FixedGearStore.h"

namespace taldo::app::test {
namespace {

using session::Metric;
using Error = AppModel::DeviceSettingsError;

// Without a partition the readers give their fallbacks and every writer refuses.
TEST_F(DevicesFixture, NoPartition)
{
    // Built straight from env(), not through the app() helper the other cases use, so that no
    // partition is open.
    model = std::make_unique<AppModel>(env(), rideHost);
    AppModel &a = *model;
    EXPECT_TRUE(run(a.rememberedDevices()).empty());
    EXPECT_EQ(run(a.powerSourceSetting()), PowerSourceSetting::trainer);
    EXPECT_EQ(run(a.primarySetting(Metric::power)), std::nullopt);
    EXPECT_EQ(run(a.roomTempSetting()), std::nullopt);
    EXPECT_THROW(run(a.saveRememberedDevices({})), Error);
    EXPECT_THROW(run(a.setPowerSourceSetting(PowerSourceSetting::meter)), Error);
    EXPECT_THROW(run(a.setPrimarySetting(Metric::power, ble::SensorSlot::power)), Error);
    EXPECT_THROW(run(a.setRoomTempSetting(20.0)), Error);
    // A refused setting must not reach the ride either, or the ride would run on a value that was
    // not stored.
    EXPECT_TRUE(rideHost.primaries.empty());
    EXPECT_TRUE(rideHost.roomTemps.empty());
    EXPECT_FALSE(run(a.isRideActive()));
    a.setRoute(Route::workout);
    // The ride screen is enough by itself; this answer needs no stored rides.
    EXPECT_TRUE(run(a.isRideActive()));
}

TEST_F(DevicesFixture, StoredRowsReadBack)
{
    struct Case {
        std::string json;
        PowerSourceSetting expected;
    };
    // The rows hold JSON, so the inner quotes belong to the value. Matching is exact: "Meter" with
    // a capital and the number 5 both fall back to the trainer.
    for (const Case &c : {Case{R"("meter")", PowerSourceSetting::meter}, Case{R"("Meter")", PowerSourceSetting::trainer},
                          Case{R"("")", PowerSourceSetting::trainer}, Case{"5", PowerSourceSetting::trainer}}) {
        put("ride.powerSource", c.json);
        EXPECT_EQ(run(app().powerSourceSetting()), c.expected) << c.json;
    }
    run(app().setPowerSourceSetting(PowerSourceSetting::meter));
    EXPECT_EQ(row("ride.powerSource"), R"("meter")");

    put("ride.primaryPower", R"("power_2")");
    put("ride.primaryHR", "7");
    EXPECT_EQ(run(app().primarySetting(Metric::power)), "power_2");
    EXPECT_EQ(run(app().primarySetting(Metric::hr)), std::nullopt) << "not text";
    EXPECT_EQ(run(app().primarySetting(Metric::cadence)), std::nullopt);

    put("ride.roomTempC", "19.96");
    // Reading rounds to a tenth as well: 19.96 is 199.6 tenths, so 200, so 20.0.
    EXPECT_EQ(run(app().roomTempSetting()), 20.0);
    put("ride.roomTempC", R"("warm")");
    EXPECT_EQ(run(app().roomTempSetting()), std::nullopt);
}

// Room temperatures are stored to a tenth, halves up, and handed to the ride.
TEST_F(DevicesFixture, WritersStoreAndTellTheRide)
{
    run(app().setRoomTempSetting(21.25));
    EXPECT_EQ(row("ride.roomTempC"), "21.3");
    run(app().setRoomTempSetting(-2.25));
    // Halves go up, not away from zero: -2.25 is -22.5 tenths, which becomes -22. In the same way
    // 21.25 is 212.5 tenths and becomes 213. std::round would give -2.3 here.
    EXPECT_EQ(row("ride.roomTempC"), "-2.2");
    run(app().setRoomTempSetting(std::nullopt));
    // Clearing a setting leaves a row holding JSON null instead of deleting it.
    EXPECT_EQ(row("ride.roomTempC"), "null");
    // The ride gets the rounded values, equal to the stored ones, and the clearing too.
    EXPECT_EQ(rideHost.roomTemps, (std::vector<std::optional<double>>{21.3, -2.2, std::nullopt}));

    run(app().setPrimarySetting(Metric::hr, ble::SensorSlot{ble::SensorKind::heart_rate, 2}));
    run(app().setPrimarySetting(Metric::power, std::nullopt));
    // The second sensor of a kind is written as the kind's name with its number appended.
    EXPECT_EQ(row("ride.primaryHR"), R"("heart_rate_2")");
    EXPECT_EQ(row("ride.primaryPower"), "null");
    // Speed has no primary setting, so the call throws before the ride is told; the count of two
    // below depends on that order.
    EXPECT_THROW(run(app().setPrimarySetting(Metric::speed, ble::SensorSlot::power)), Error);
    ASSERT_EQ(rideHost.primaries.size(), 2u) << "the refused metric reaches no ride";
    EXPECT_EQ(rideHost.primaries[1], std::make_pair(Metric::power, std::optional<ble::SensorSlot>()));
}

TEST_F(DevicesFixture, FixedGearsByTrainerName)
{
    const core::blecodec::FixedGear gear = *core::blecodec::FixedGear::make(50, 14);
    run(app().setFixedGear(gear, "Trainer One"));
    // Clearing the gear of an unknown name is no error and leaves no entry behind.
    run(app().setFixedGear(std::nullopt, "Nobody"));
    EXPECT_EQ(app().fixedGears(), (FixedGears{{"Trainer One", gear}}));
    // A second store opened on the same defaults shows that the gear was saved and is not just
    // held by the model.
    EXPECT_EQ(session::FixedGearStore(*defaults).all(), (FixedGears{{"Trainer One", gear}}));
    run(app().setFixedGear(std::nullopt, "Trainer One"));
    EXPECT_TRUE(app().fixedGears().empty());
    EXPECT_TRUE(session::FixedGearStore(*defaults).all().empty());
}

// A ride counts as active on the ride screen, with an unfinished ride, and
// when the rides cannot be read.
TEST_F(DevicesFixture, RideActive)
{
    AppModel &a = app();
    EXPECT_FALSE(run(a.isRideActive()));
    a.setRoute(Route::workout);
    EXPECT_TRUE(run(a.isRideActive())) << "no ride row needed";
    // Leaves the ride screen again, so that the last answer can come only from the failed read and
    // not from the route.
    a.setRoute(Route::devices);
    {
        // The block closes this second connection before the model reads again. Without its table
        // the query fails, and a failure has to count as an active ride.
        SQLite::Database db(store::Paths::database("guest").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE ride");
    }
    EXPECT_TRUE(run(a.isRideActive()));
}

// The store never adds a device: it refreshes the remembered ones from the
// connected devices.
TEST_F(DevicesFixture, StoreFollowsTheManager)
{
    put("devices.remembered", "[" + entry(trainer, "trainer") + "]");
    assign(trainer, ble::SensorSlot::trainer);
    assign(strap, ble::SensorSlot::heart_rate);
    // The row is rewritten some time after the assignment, so the case waits until capabilities
    // appear in it.
    settle([&] { return row("devices.remembered")->find("\"capabilities\"") != std::string::npos; });
    const auto stored = run(app().rememberedDevices());
    // Both devices are connected, but the planted list named the trainer alone.
    ASSERT_EQ(stored.size(), 1u) << "the strap is not remembered by the store";
    EXPECT_EQ(stored[0].slot, ble::SensorSlot::trainer);
    ASSERT_TRUE(stored[0].capabilities);
    EXPECT_TRUE(stored[0].capabilities->spinDown);
}

// Updates run one after another, each on the list the one before left; a
// failed one does not stop the next.
TEST_F(DevicesFixture, UpdatesAreSerialised)
{
    AppModel &a = app();
    RememberedDevicesStore &store = RememberedDevicesStore::shared();
    const ble::RememberedDevice one{strap->id(), "Strap A", ble::SensorSlot::heart_rate, 0.0, std::nullopt,
                                    ble::Transport::gatt, std::nullopt};
    const ble::RememberedDevice two{meter->id(), "Meter", ble::SensorSlot::power, 0.0, std::nullopt,
                                    ble::Transport::gatt, std::nullopt};
    // Records the length of the list each update was given, in running order; 99 marks the failing
    // one.
    std::vector<std::size_t> seen;
    auto first = store.update(a, [&](std::vector<ble::RememberedDevice> list) {
        seen.push_back(list.size());
        return ble::RememberedDevices::merge(list, one);
    });
    // The return type is spelled out because a body that only throws would be deduced as void.
    auto failing = store.update(a, [&](std::vector<ble::RememberedDevice>) -> std::vector<ble::RememberedDevice> {
        seen.push_back(99);
        throw std::runtime_error("refused");
    });
    auto second = store.update(a, [&](std::vector<ble::RememberedDevice> list) {
        seen.push_back(list.size());
        return ble::RememberedDevices::merge(list, two);
    });
    // The last update is awaited first on purpose: its two devices show that the first one had
    // already run. The first saw 0 and left 1, the failing one left that as it was, and the last
    // saw 1 and left 2.
    EXPECT_EQ(run(std::move(second)).size(), 2u);
    EXPECT_EQ(run(std::move(first)).size(), 1u);
    // The exception goes to the caller of the failing update and to neither of the others.
    EXPECT_THROW(run(std::move(failing)), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 99, 1}));
    EXPECT_EQ(run(a.rememberedDevices()).size(), 2u);
}

// A bad entry is skipped, not the whole list: the others survive a pick.
TEST_F(DevicesFixture, ABadEntryIsSkippedAndTheRestKept)
{
    // Apart from its slot, power_9, the entry is well formed, so the slot is what gets it skipped.
    const std::string bad = R"({"id":")" + core::Uuid::random().toString() +
                            R"(","name":"Odd","slot":"power_9","lastSeen":0,"transport":"gatt"})";
    put("devices.remembered", "[" + entry(strap, "heart_rate") + "," + bad + "," + entry(trainer, "trainer") + "]");
    taldo::test::LogCapture log;
    EXPECT_EQ(run(app().rememberedDevices()).size(), 2u);
    EXPECT_TRUE(log.contains("remembered device skipped"));

    DevicesModel &m = fed();
    const ble::DiscoveredPeripheral picked{meter->id(), "Meter", -50, {}, std::nullopt, std::nullopt};
    const core::Uuid scan = m.beginScan(ble::SensorSlot::power, app());
    run(m.pick(picked, ble::SensorSlot::power, scan, app()));
    const auto stored = run(app().rememberedDevices());
    // The two readable entries plus the picked meter. Saving writes the list as it was read, so
    // the bad entry disappears from the row.
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(row("devices.remembered")->find("power_9"), std::string::npos);
    EXPECT_FALSE(m.notice());
}

// A remembered list that cannot be read is never overwritten.
TEST_F(DevicesFixture, AFailedReadWritesNothing)
{
    const std::string stored = "[" + entry(strap, "heart_rate") + "]";
    put("devices.remembered", stored);
    // Taken after the planting and compared as raw text, so even a rewrite with equal content but
    // another format would be noticed.
    const std::optional<std::string> before = row("devices.remembered");
    DevicesModel &m = fed();
    // Replaces the read that comes before each update. The co_return makes the lambda a coroutine,
    // so the exception is kept in the task and thrown to whoever awaits it. The list is always
    // empty, so it throws every time.
    RememberedDevicesStore::shared().setReader(
        [](AppModel &) -> QCoro::Task<std::vector<ble::RememberedDevice>> {
            std::vector<ble::RememberedDevice> none;
            if (none.empty())
                throw std::runtime_error("disk I/O error");
            co_return none;
        });
    taldo::test::LogCapture log;
    const ble::DiscoveredPeripheral picked{meter->id(), "Meter", -50, {}, std::nullopt, std::nullopt};
    const core::Uuid scan = m.beginScan(ble::SensorSlot::power, app());
    run(m.pick(picked, ble::SensorSlot::power, scan, app()));
    // The pick itself still succeeds: the meter is assigned, and just the saving fails, which the
    // notice reports.
    EXPECT_EQ(app().devices()->assigned(), (std::vector<ble::SensorSlot>{ble::SensorSlot::power}));
    EXPECT_EQ(row("devices.remembered"), before);
    ASSERT_TRUE(m.notice());
    EXPECT_EQ(m.notice()->text, "No se pudieron guardar los dispositivos recordados.");
    EXPECT_EQ(m.notice()->tone, design::ChipTone::bad);
    EXPECT_TRUE(log.contains("remembered devices not saved: disk I/O error"));
    // The one device is the strap planted at the start; the picked meter must not appear as
    // remembered.
    EXPECT_EQ(m.remembered().size(), 1u) << "the screen shows what is stored";
}

} // namespace
} // namespace taldo::app::test
