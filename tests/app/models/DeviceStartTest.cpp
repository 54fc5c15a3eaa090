#include "AppFixture.h"

#include "app/screens/shell/RootModel.h"
#include "ble/DeviceManager.h"
#include "ble/sim/SimulatedCentral.h"
#include "ble/sim/SimulatedHeartRate.h"
#include "core/support/RecordCoding.h"
#include "store/SettingsRepository.h"
#include "support/HangGuard.h"

#include <QPointer>

#include <future>
#include <memory>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

class DeviceStart : public AppFixture {
protected:
    // Moves virtual time in small steps until `done` holds.
    void settle(const std::function<bool()> &done)
    {
        for (int i = 0; i < 300 && !done(); ++i)
            clock->advance(100ms);
        EXPECT_TRUE(done());
    }

    // Runs `then` in a turn of this thread's events that comes after the
    // turn in which the model going away has seen its device tasks end: a
    // turn of the end's wait for the devices themselves.
    static void afterDeviceWork(DeviceWork &work, std::function<void()> then, bool endedBefore = false)
    {
        QMetaObject::invokeMethod(
            qApp,
            [&work, then = std::move(then), endedBefore]() mutable {
                const bool ended = work.running() == 0;
                if (ended && endedBefore)
                    then();
                else
                    afterDeviceWork(work, std::move(then), ended);
            },
            Qt::QueuedConnection);
    }

    static std::vector<std::string> assigned(AppModel &app)
    {
        std::vector<std::string> ids;
        for (const ble::SensorSlot &slot : app.devices()->assigned())
            ids.push_back(slot.id());
        return ids;
    }

    // A radio with one heart-rate strap in reach, counting how often it is
    // made; switched off when `on` is false.
    void radioWithAStrap(bool on = true)
    {
        strap = std::make_shared<ble::SimulatedHeartRate>(*clock, "Strap");
        radio = [this, on](QThread *, runtime::Clock &c) -> std::shared_ptr<ble::CentralLink> {
            ++radiosMade;
            auto central = std::make_shared<ble::SimulatedCentral>(c);
            central->add(strap);
            if (!on)
                central->setPoweredOn(false);
            made = central;
            return central;
        };
    }

    void remember(const std::string &athlete, const std::string &row)
    {
        fs::create_directories(partition(athlete));
        store::Database db(store::Paths::database(athlete));
        runtime::syncWait(store::SettingsRepository(db).set("devices.remembered", core::json::parse(row)));
    }

    std::string strapRow() const
    {
        return R"([{"id":")" + strap->id().toString() +
               R"(","name":"Strap","slot":"heart_rate","lastSeen":0,"transport":"gatt"}])";
    }

    std::shared_ptr<ble::SimulatedHeartRate> strap;
    std::shared_ptr<ble::SimulatedCentral> made;
    int radiosMade = 0;
};

// Simulation: every simulated device in its slot, the room thermometer by
// its advertisements, and the rider's power reaching the manager's events.
TEST_F(DeviceStart, SimulatedDevicesInTheirSlots)
{
    simulateVariable = "1";
    AppModel &app = started();
    const std::vector<std::string> all{"trainer",  "heart_rate", "heart_rate_2", "power",
                                       "power_2",  "core_temp",  "room_temp"};
    settle([&] { return assigned(app) == all; });
    EXPECT_EQ(app.devices()->status(ble::SensorSlot::trainer), ble::DeviceStatus::connected);

    std::stop_source stop;
    auto trainerPower = std::make_shared<std::optional<double>>();
    runtime::detach(
        [events = app.devices()->subscribe(), trainerPower, token = stop.get_token()]() mutable -> QCoro::Task<void> {
            while (auto event = co_await events.next(token))
                if (const auto *t = std::get_if<ble::DeviceEvent::Telemetry>(&event->value))
                    if (t->slot == ble::SensorSlot::trainer && t->field == ble::SensorField::power_w)
                        *trainerPower = t->value;
        },
        "events");
    settle([&] { return trainerPower->has_value(); });
    EXPECT_GE(trainerPower->value_or(0), 143);
    EXPECT_LE(trainerPower->value_or(0), 158);
    stop.request_stop();
}

// As the application runs them: the devices on their own thread, where the
// manager's reactions to its drivers (capabilities, battery) run too.
TEST_F(DeviceStart, SimulatedDevicesOnTheirOwnThread)
{
    simulateVariable = "1";
    separateHomes = true;
    AppModel &app = started();
    ble::DeviceManager *manager = app.devices();
    struct Seen {
        std::size_t assigned = 0;
        std::optional<std::int64_t> battery;
        std::optional<ble::Capabilities> trainer;
    };
    auto look = [manager] {
        auto reading = runtime::callOn(manager, [manager] {
            return Seen{manager->assigned().size(), manager->battery(ble::SensorSlot::heart_rate),
                        manager->capabilities(ble::SensorSlot::trainer)};
        });
        return runtime::syncWait(std::move(reading));
    };
    Seen seen = look();
    for (int i = 0; i < 300 && !(seen.assigned == 7 && seen.battery && seen.trainer); ++i) {
        clock->advance(100ms);
        seen = look();
    }
    EXPECT_EQ(seen.assigned, 7U);
    EXPECT_EQ(seen.battery, 85);
    ASSERT_TRUE(seen.trainer);
    EXPECT_TRUE(seen.trainer->power);
}

// The app can be closed while it is still starting (its window was shut at
// once): wherever the start-up is waiting, the model goes away whole and
// nothing of the start-up runs on after it.
TEST_F(DeviceStart, ClosedAtAnyPointOfTheStart)
{
    simulateVariable = "1";
    separateHomes = true;
    for (int steps = 0; steps < 40; ++steps) {
        make();
        runtime::detach(model->start(), "start-up");
        for (int i = 0; i < steps; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
        model.reset();
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }
    EXPECT_TRUE(started().isStarted());
}

// The device graph ends on its own thread, and the model's end waits for
// it while it runs this thread's events, also when told to quit once more
// (the application's own loop has ended already): a nested event loop would
// return at once then, and leave the devices' thread with work that reaches
// into the model. Here that thread is busy until a turn of this thread's
// events after the quit, once the end waits for the devices.
TEST_F(DeviceStart, ASecondQuitDuringTheEndStillWaitsForTheDevices)
{
    simulateVariable = "1";
    separateHomes = true;
    AppModel &app = started();
    const QPointer<ble::DeviceManager> manager = app.devices();
    std::promise<void> free;
    QMetaObject::invokeMethod(app.devicesHome(), [busy = free.get_future().share()] { busy.wait(); });
    afterDeviceWork(app.deviceWork(), [&free] { free.set_value(); });
    QCoreApplication::exit(0);
    {
        const taldo::test::HangWatch watch("the model's end");
        model.reset();
    }
    EXPECT_TRUE(manager.isNull()) << "the manager ended on its thread";

    // The quit is spent, as the application's own loop would spend it.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
}

// Devices that do not end on their thread do not hold the model's end for
// ever: once 5 s have passed on the model's clock, the end says so and the
// process ends, without the destructors the devices' work would reach.
// (Checked in a child process of the test.)
TEST_F(DeviceStart, TheEndGivesUpOnDevicesThatDoNotEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto endWhileStuck = [this] {
        simulateVariable = "1";
        separateHomes = true;
        AppModel &app = started();
        // The devices' thread never comes back.
        auto never = std::make_shared<std::promise<void>>();
        QMetaObject::invokeMethod(app.devicesHome(), [never] { never->get_future().wait(); });
        afterDeviceWork(app.deviceWork(), [this] { clock->advance(5s); });
        const taldo::test::HangWatch watch("the model's end");
        model.reset();
    };
    EXPECT_EXIT(endWhileStuck(), testing::ExitedWithCode(1),
                "the end waited 5 s for the work it stopped; ending without: the devices' end on their thread");
}

// The waits before the devices' end may use up the end's bound: a device
// task that stops only just before it, or after it. The devices' end, a
// few milliseconds of work on their thread, still has its own time, and a
// normal quit ends the device manager on its thread rather than the process
// without it.
TEST_F(DeviceStart, TheDevicesEndHasItsTimeWhateverTheWaitsBeforeLeft)
{
    for (const auto used : {4999ms, 5000ms}) {
        SCOPED_TRACE(used.count());
        simulateVariable = "1";
        separateHomes = true;
        AppModel &app = started();
        const QPointer<ble::DeviceManager> manager = app.devices();
        // A device task that ends as it is stopped, once that much has passed.
        std::unique_ptr<DeviceWork::Ticket> task = app.deviceWork().enter();
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                clock->advance(used);
                task.reset();
            },
            Qt::QueuedConnection);
        // The devices' thread is busy when its end comes, until some
        // milliseconds later.
        std::promise<void> free;
        QMetaObject::invokeMethod(app.devicesHome(), [busy = free.get_future().share()] { busy.wait(); });
        afterDeviceWork(app.deviceWork(), [&] {
            clock->advance(20ms);
            free.set_value();
        });
        {
            const taldo::test::HangWatch watch("the model's end");
            model.reset();
        }
        EXPECT_TRUE(manager.isNull()) << "the manager ended on its thread";
    }
}

TEST_F(DeviceStart, NoCadenceScenarioLeavesTheMetersOut)
{
    simulateVariable = "1";
    AppModel &app = make();
    app.simulated()->noCadence = ble::SimulatedNoCadence::gear;
    runtime::syncWait(app.start());
    const std::vector<std::string> without{"trainer", "heart_rate", "heart_rate_2", "core_temp", "room_temp"};
    settle([&] { return assigned(app) == without; });
    clock->advance(5s);
    EXPECT_EQ(assigned(app), without);
}

// On real hardware the manager is built by its first reader: the partition
// when it remembers devices, else the devices screen; once for the process.
TEST_F(DeviceStart, RadioOnlyWhenNeeded)
{
    radioWithAStrap();
    AppModel &app = started();
    EXPECT_EQ(radiosMade, 0) << "nothing remembered, no screen asked";

    RootModel root;
    root.setApp(&app);
    QSignalSpy built(&app, &AppModel::devicesBuilt);
    app.setRoute(Route::devices);
    app.setRoute(Route::home);
    app.setRoute(Route::devices);
    EXPECT_EQ(radiosMade, 1);
    EXPECT_EQ(built.count(), 1);
    EXPECT_EQ(app.devices(), app.devices());
    EXPECT_TRUE(app.devices()->assigned().empty());
}

TEST_F(DeviceStart, RememberedDevicesReconnect)
{
    radioWithAStrap();
    remember("guest", strapRow());
    AppModel &app = started();
    EXPECT_EQ(radiosMade, 1);
    settle([&] { return assigned(app) == std::vector<std::string>{"heart_rate"}; });
}

// An athlete signs out while Bluetooth is off: the strap they remembered,
// still waiting for the radio, is not connected into the guest's data when
// the radio comes on.
TEST_F(DeviceStart, ARememberedDeviceWaitsForTheRadioOnlyWithItsPartition)
{
    signedInBefore();
    radioWithAStrap(false);
    remember("u-1", strapRow());
    AppModel &app = started();
    ASSERT_EQ(app.athleteId(), "u-1");
    ASSERT_TRUE(made);
    clock->advance(2s);
    EXPECT_TRUE(assigned(app).empty()) << "the radio is off";

    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    runtime::syncWait(app.signOut());
    ASSERT_EQ(app.athleteId(), "guest");
    made->setPoweredOn(true);
    for (int i = 0; i < 100; ++i)
        clock->advance(100ms);
    EXPECT_TRUE(assigned(app).empty()) << "the signed-out athlete's strap was connected for the guest";
}

// The same wait, the partition kept: the strap connects once the radio is on.
TEST_F(DeviceStart, ARememberedDeviceWaitsForTheRadio)
{
    radioWithAStrap(false);
    remember("guest", strapRow());
    AppModel &app = started();
    ASSERT_TRUE(made);
    clock->advance(2s);
    EXPECT_TRUE(assigned(app).empty());
    made->setPoweredOn(true);
    settle([&] { return assigned(app) == std::vector<std::string>{"heart_rate"}; });
}

// A row that does not decode reconnects nothing and builds nothing.
TEST_F(DeviceStart, UnreadableRememberedRow)
{
    radioWithAStrap();
    remember("guest", R"({"not":"a list"})");
    started();
    EXPECT_EQ(radiosMade, 0);
}

} // namespace
} // namespace taldo::app::test
