// Bluetooth that comes and goes under the real device manager and the real
// Qt central: an adapter plugged in late, unplugged and back, switched off
// and on, a bluetoothd that dies and a new one. The fake behaves as BlueZ
// 5.66 does (see fake_bluez.py); D-Bus traffic is real and awaited by its
// effects, the manager's own waits (retries, lost timer, polling) run in
// virtual time.

#include "FakeBluez.h"
#include "ManagerWorld.h"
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

    ManagerWorld world;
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
            const auto found = takeReady(scan);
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
        ManagerWorld world;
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
