// Bluetooth that comes and goes under the real device manager and the real
// Qt central: an adapter plugged in late, unplugged and back, switched off
// and on, a bluetoothd that dies and a new one. The fake behaves as BlueZ
// 5.66 does (see fake_bluez.py); D-Bus traffic is real and awaited by its
// effects, the manager's own waits (retries, lost timer, polling) run in
// virtual time.

#include "FakeBluez.h"
#include "ble/DeviceManager.h"
#include "ble/QtBluetoothCentral.h"
#include "runtime/ManualClock.h"
#include "runtime/RealClock.h"
#include "runtime/Timeout.h"
#include "runtime/Tasks.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace taldo::ble::test {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

constexpr const char *kStrap = R"({"name":"Cinta","advertised":["180d"],"services":[
    {"uuid":"180d","characteristics":[{"uuid":"2a37","value":"0048","notify":true}]},
    {"uuid":"180f","characteristics":[{"uuid":"2a19","value":"57"}]}]})";
// In reach, never met: BlueZ hears of it only while it discovers.
constexpr const char *kNewcomer = R"({"name":"Otra cinta","advertised":["180d"],"stored":false})";

// Virtual time within which, after the radio is back, the slot is connected
// again with data flowing and the scan opened before the change hears a
// device it never heard.
constexpr auto kRecovery = 5s;
// What the fake does in its own time (its 0.5 s auto-enable, a daemon's
// start) is awaited for at most this long, in real time.
constexpr auto kRadioWait = 20s;

// The central on a devices thread of its own, the manager on the test's
// thread in virtual time.
struct World {
    runtime::ManualClock clock;
    QThread devices;
    std::unique_ptr<QObject> onDevices = std::make_unique<QObject>();
    std::shared_ptr<QtBluetoothCentral> central;
    std::unique_ptr<DeviceManager> manager;
    runtime::Channel<DeviceEvent> events;
    runtime::Channel<CentralState> states;
    std::vector<DeviceEvent> seen;

    World()
    {
        devices.setObjectName(QStringLiteral("devices"));
        devices.start();
        onDevices->moveToThread(&devices);
        central = std::make_shared<QtBluetoothCentral>(&devices, clock);
        states = central->state();
        manager = std::make_unique<DeviceManager>(central, DeviceManager::Timing{}, clock);
        events = manager->subscribe();
    }

    ~World()
    {
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        manager->stopScan();
        runtime::runPending();
        manager.reset();
        runtime::runPending();
        central.reset();
        // What the manager's tasks still held goes now, while the devices
        // thread runs: a link's core let go after the thread has ended would
        // never be deleted there. Each round trip lets the thread delete what
        // the turn before let go.
        for (int turn = 0; turn < 3; ++turn) {
            runtime::runPending();
            QMetaObject::invokeMethod(onDevices.get(), [] {}, Qt::BlockingQueuedConnection);
        }
        auto *anchor = onDevices.release();
        QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
        devices.quit();
        devices.wait();
        runtime::runPending();
    }

    // Lets what is under way settle, without moving time: a round trip to
    // the fake (whatever it sent before its answer has reached this process),
    // then everything queued on the devices thread and on this one.
    void hop()
    {
        for (int i = 0; i < 3; ++i) {
            auto ping = QDBusMessage::createMethodCall("org.bluez", "/", "org.freedesktop.DBus.Peer", "Ping");
            QDBusConnection::systemBus().call(ping, QDBus::Block, 1000);
            QMetaObject::invokeMethod(onDevices.get(), [] {}, Qt::BlockingQueuedConnection);
            QCoreApplication::processEvents();
            runtime::runPending();
            take();
        }
    }

    void take()
    {
        std::stop_source stop;
        auto body = [&]() -> QCoro::Task<void> {
            try {
                while (auto event = co_await events.next(stop.get_token()))
                    seen.push_back(std::move(*event));
            } catch (const runtime::CancelledError &) {
            }
        };
        auto task = body();
        stop.request_stop();
        runtime::syncWait(std::move(task));
    }

    // Moves virtual time a tenth of a second at a time, letting D-Bus settle
    // at each step, until `done` or `bound` has passed.
    bool within(runtime::Duration bound, const std::function<bool()> &done)
    {
        const auto until = clock.now() + bound;
        for (;;) {
            hop();
            if (done())
                return true;
            if (clock.now() >= until)
                return false;
            clock.advance(100ms);
        }
    }

    // Waits, in real time, for the central to report `state`.
    bool radio(CentralState state)
    {
        static runtime::RealClock real;
        try {
            return runtime::syncWait(runtime::withTimeout(
                real, kRadioWait, [this, state](std::stop_token stop) -> QCoro::Task<bool> {
                    while (auto next = co_await states.next(stop))
                        if (*next == state)
                            co_return true;
                    co_return false;
                }));
        } catch (const runtime::TimeoutError &) {
            return false;
        }
    }

    // The status texts of a slot in the events seen from index `from` on.
    Strings statuses(SensorSlot slot, std::size_t from = 0) const
    {
        Strings out;
        for (std::size_t i = from; i < seen.size(); ++i)
            if (const auto *status = seen[i].as<DeviceEvent::Status>(); status && status->slot == slot)
                out.push_back(std::string(core::toString(status->status)) +
                              (status->detail ? " " + *status->detail : std::string()));
        return out;
    }

    bool heartRate(double bpm, SensorSlot slot, std::size_t from) const
    {
        for (std::size_t i = from; i < seen.size(); ++i)
            if (const auto *t = seen[i].as<DeviceEvent::Telemetry>();
                t && t->slot == slot && t->field == SensorField::hr_bpm && t->value == bpm)
                return true;
        return false;
    }
};


// One change of the table: what the person (or the system) does, step by
// step, each step awaited until the central reports the state it leads to.
struct Step {
    std::function<void()> act;
    CentralState reported;
};

struct Change {
    const char *name;
    // No adapter when the app starts: the strap is one remembered from an
    // earlier run.
    bool lateAdapter = false;
    std::vector<Step> steps;
};

void PrintTo(const Change &change, std::ostream *out)
{
    *out << change.name;
}

void unplug()
{
    FakeBluez::call("Unplug", {});
}

void plug(const char *name)
{
    FakeBluez::call("Plug", {QString::fromLatin1(name), QString::fromLatin1(FakeBluez::adapterAddress)});
}

void restoreHci0()
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.bluez"))) {
        const auto failure = FakeBluez::running().restart();
        ASSERT_FALSE(failure) << *failure;
    }
    auto get = QDBusMessage::createMethodCall("org.bluez", "/org/bluez/hci0", "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.bluez.Adapter1") << QStringLiteral("Powered");
    if (bus.call(get).type() != QDBusMessage::ReplyMessage) {
        // Another adapter (hci1) goes first; with none the fake only refuses.
        bus.call(QDBusMessage::createMethodCall("org.bluez", "/", "org.bluez.Mock", "Unplug"));
        plug("hci0");
    }
    FakeBluez::call("SetPowered", {true});
}

const std::vector<Change> &changes()
{
    using S = CentralState;
    const auto off = [] { FakeBluez::call("SetPowered", {false}); };
    const auto on = [] { FakeBluez::call("SetPowered", {true}); };
    const auto crash = [] { FakeBluez::running().crash(); };
    const auto restart = [] {
        const auto failure = FakeBluez::running().restart();
        ASSERT_FALSE(failure) << *failure;
    };
    // A plugged adapter is reported unpowered first, then powered.
    static const std::vector<Change> table{
        {"LateAdapter", true, {{[] { plug("hci0"); }, S::poweredOn}}},
        {"UnpluggedAndBack", false, {{unplug, S::unsupported}, {[] { plug("hci0"); }, S::poweredOn}}},
        {"UnpluggedAndBackAsHci1", false, {{unplug, S::unsupported}, {[] { plug("hci1"); }, S::poweredOn}}},
        {"SwitchedOffAndOn", false, {{off, S::poweredOff}, {on, S::poweredOn}}},
        {"DaemonRestarted", false, {{crash, S::unsupported}, {restart, S::poweredOn}}},
    };
    return table;
}

struct ComesAndGoes : ::testing::TestWithParam<Change> {
    // Leaves the fake as every other test expects it: one powered "hci0".
    void TearDown() override { restoreHci0(); }
};

// The strap in the heart-rate slot and a scan sheet open; then the change.
// Within kRecovery of virtual time after the radio is back the slot is
// connected again, its data flows, and the scan hears a newcomer.
TEST_P(ComesAndGoes, TheStrapComesBackAndTheOpenScanHearsANewcomer)
{
    const auto &change = GetParam();
    const auto slot = SensorSlot::heart_rate;
    const auto strap = FakeBluez::addDevice(kStrap);
    if (change.lateAdapter)
        unplug();

    World world;
    if (change.lateAdapter) {
        ASSERT_TRUE(world.radio(CentralState::unsupported));
        runtime::detach(world.manager->reconnectRemembered(
                            {RememberedDevice{strap, "Cinta", slot, world.clock.wall(), std::nullopt,
                                              Transport::gatt, std::string("Cinta")}}),
                        "remembered");
    } else {
        ASSERT_TRUE(world.radio(CentralState::poweredOn));
        runtime::detach(world.manager->assign(strap, slot), "assign");
        ASSERT_TRUE(world.within(kRecovery, [&] { return world.manager->status(slot) == DeviceStatus::connected; }));
    }
    auto scan = world.manager->startScan(SensorKind::heart_rate);
    world.hop();
    const auto before = world.seen.size();

    for (const auto &step : change.steps) {
        step.act();
        ASSERT_TRUE(world.radio(step.reported)) << "the central reports " << core::toString(step.reported);
    }

    const bool back = world.within(kRecovery, [&] {
        const auto since = world.statuses(slot, before);
        return !since.empty() && since.back() == "connected";
    });
    EXPECT_TRUE(back) << "statuses since the change: " << testing::PrintToString(world.statuses(slot, before));
    if (back) {
        const auto flowing = world.seen.size();
        EXPECT_TRUE(world.within(kRecovery, [&] {
            FakeBluez::call("Notify", {FakeBluez::address(strap), QStringLiteral("180d"), QStringLiteral("2a37"),
                                       QByteArray::fromHex("0053")});
            return world.heartRate(83, slot, flowing);
        })) << "no heart rate after the return";
    }

    const auto newcomer = FakeBluez::addDevice(kNewcomer);
    bool heard = false;
    EXPECT_TRUE(world.within(kRecovery, [&] {
        FakeBluez::call("Advertise", {FakeBluez::address(newcomer)});
        while (!heard) {
            std::stop_source stop;
            auto next = [&]() -> QCoro::Task<std::optional<DiscoveredPeripheral>> {
                try {
                    co_return co_await scan.next(stop.get_token());
                } catch (const runtime::CancelledError &) {
                    co_return std::nullopt;
                }
            }();
            stop.request_stop();
            const auto found = runtime::syncWait(std::move(next));
            if (!found)
                break;
            heard = found->id == newcomer;
        }
        return heard;
    })) << "the scan opened before the change heard nothing new";
    EXPECT_EQ(world.manager->status(slot), DeviceStatus::connected);
}

INSTANTIATE_TEST_SUITE_P(Bluetooth, ComesAndGoes, ::testing::ValuesIn(changes()),
                         [](const ::testing::TestParamInfo<Change> &info) { return std::string(info.param.name); });

// Moving the strap to another slot, or assigning its own slot again: the
// new attach waits for the old connection to be taken down, so the first
// attempt goes through.
TEST(MovingOverTheQtLink, TheNewAttachWaitsForTheDisconnect)
{
    taldo::test::LogCapture log;
    const auto strap = FakeBluez::addDevice(kStrap);
    for (const auto to : {SensorSlot::heart_rate, SensorSlot(SensorKind::heart_rate, 2)}) {
        SCOPED_TRACE(to.id());
        World world;
        ASSERT_TRUE(world.radio(CentralState::poweredOn));
        runtime::detach(world.manager->assign(strap, SensorSlot::heart_rate), "assign");
        ASSERT_TRUE(world.within(kRecovery, [&] {
            return world.manager->status(SensorSlot::heart_rate) == DeviceStatus::connected;
        }));
        const auto before = world.seen.size();
        const auto logged = log.entries().size();

        runtime::detach(world.manager->assign(strap, to), "move");
        EXPECT_TRUE(world.within(kRecovery, [&] {
            const auto since = world.statuses(to, before);
            return !since.empty() && since.back() == "connected";
        }));
        EXPECT_EQ(world.statuses(to, before), (Strings{"connecting", "connected"}));
        const auto entries = log.entries();
        for (std::size_t i = logged; i < entries.size(); ++i)
            EXPECT_FALSE(entries[i].message.starts_with("attach failed")) << entries[i].message;
    }
}

} // namespace
} // namespace taldo::ble::test
