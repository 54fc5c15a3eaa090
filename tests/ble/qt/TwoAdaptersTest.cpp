// Two adapters at once under the real device manager and the real Qt
// central: a built-in radio switched off (or rfkill-blocked) in favour of a
// USB dongle, one that comes on later, one plugged while the other is off,
// and the adapter in use leaving while another is on. The central uses a
// powered adapter, and the slots connect through it.

#include "FakeBluez.h"
#include "ManagerWorld.h"
#include "ble/DeviceManager.h"
#include "ble/TrainerCommand.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace taldo::ble::test {
namespace {

using namespace std::chrono_literals;
using StatusTexts = std::vector<std::string>;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::ControlResult;

constexpr const char *kDualStrap = R"({"name":"Cinta","advertised":["180d"],"services":[
    {"uuid":"180d","characteristics":[{"uuid":"2a37","value":"0048","notify":true}]}]})";
// Features: power (bit 14); targets: power (bit 3). The control point takes every command.
constexpr const char *kDualTrainer = R"({"name":"Rodillo","advertised":["1826"],"services":[
    {"uuid":"1826","characteristics":[{"uuid":"2acc","value":"0040000008000000"},
        {"uuid":"2ad2","notify":true},{"uuid":"2ad9","indicate":true,"answers":true},
        {"uuid":"2ada","notify":true}]}]})";
constexpr const char *kDualNewcomer = R"({"name":"Otra cinta","advertised":["180d"],"stored":false})";
// The dongle's own address: a device is the same under either adapter, the
// adapters are not.
constexpr const char *kDongleAddress = "00:01:02:03:04:06";

// Virtual time within which a slot is connected again through the other
// adapter: the manager's first retry, and its attach.
constexpr auto kSwitchBound = 5s;

void fakeCall(const char *method, const QVariantList &arguments)
{
    FakeBluez::call(method, arguments);
}

void power(const char *adapter, bool on)
{
    fakeCall("SetAdapterPowered", {QString::fromLatin1(adapter), on});
}

QDBusMessage adapterProperty(const QString &adapter, const char *property)
{
    auto get = QDBusMessage::createMethodCall("org.bluez", "/org/bluez/" + adapter, "org.freedesktop.DBus.Properties",
                                              "Get");
    get << QStringLiteral("org.bluez.Adapter1") << QString::fromLatin1(property);
    return QDBusConnection::systemBus().call(get);
}

bool present(const char *adapter)
{
    return adapterProperty(QString::fromLatin1(adapter), "Powered").type() == QDBusMessage::ReplyMessage;
}

// The dongle, plugged and on at once (its auto-enable then finds nothing to do).
void plugDongleOn()
{
    fakeCall("Plug", {QStringLiteral("hci1"), QString::fromLatin1(kDongleAddress)});
    power("hci1", true);
}

// Whether the device's connection goes through that adapter.
bool connectedThrough(const char *adapter, const core::Uuid &id)
{
    const auto path = QStringLiteral("/org/bluez/%1/dev_%2")
                          .arg(QString::fromLatin1(adapter), FakeBluez::address(id).replace(':', '_').toUpper());
    auto get = QDBusMessage::createMethodCall("org.bluez", path, "org.freedesktop.DBus.Properties", "Get");
    get << QStringLiteral("org.bluez.Device1") << QStringLiteral("Connected");
    const auto reply = QDBusConnection::systemBus().call(get);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
}

// The state a new stream of the central gives first: its state now.
CentralState stateNow(ManagerWorld &world)
{
    auto states = world.central->state();
    world.hop();
    std::optional<CentralState> last;
    world.within(0s, [&] {
        last = takeReady(states);
        return true;
    });
    return last.value_or(CentralState::unknown);
}

bool flowing(ManagerWorld &world, const core::Uuid &strap, double bpm)
{
    const auto from = world.seen.size();
    const auto value = static_cast<char>(bpm);
    return world.within(kSwitchBound, [&] {
        FakeBluez::call("Notify", {FakeBluez::address(strap), QStringLiteral("180d"), QStringLiteral("2a37"),
                                   QByteArray::fromRawData("\x00", 1) + QByteArray(1, value)});
        return world.heartRate(bpm, SensorSlot::heart_rate, from);
    });
}

bool connectedAgain(ManagerWorld &world, SensorSlot slot, std::size_t from)
{
    return world.within(kSwitchBound, [&] {
        const auto since = world.statuses(slot, from);
        return !since.empty() && since.back() == "connected";
    });
}

// Every test leaves the fake as the others expect it: one powered "hci0".
struct TwoAdapters : ::testing::Test {
    void TearDown() override
    {
        if (present("hci1"))
            fakeCall("UnplugAdapter", {QStringLiteral("hci1")});
        if (!present("hci0"))
            fakeCall("Plug", {QStringLiteral("hci0"), QString::fromLatin1(FakeBluez::adapterAddress)});
        fakeCall("Block", {QStringLiteral("hci0"), false});
        power("hci0", true);
    }
};

// hci0 switched off in favour of hci1 before the start: the central is on
// through hci1, a scan hears a newcomer there, and the strap assigned
// connects through hci1 with its data flowing.
TEST_F(TwoAdapters, TheBuiltInRadioOffAndTheDongleOnAtStart)
{
    power("hci0", false);
    plugDongleOn();
    const auto strap = FakeBluez::addDevice(kDualStrap);

    ManagerWorld world;
    ASSERT_TRUE(world.radio(CentralState::poweredOn)) << "the central never reported the dongle's radio on";

    auto scan = world.manager->startScan(SensorKind::heart_rate);
    world.hop();
    const auto newcomer = FakeBluez::addDevice(kDualNewcomer);
    bool heard = false;
    EXPECT_TRUE(world.within(kSwitchBound, [&] {
        FakeBluez::call("Advertise", {FakeBluez::address(newcomer)});
        while (!heard) {
            const auto found = takeReady(scan);
            if (!found)
                break;
            heard = found->id == newcomer;
        }
        return heard;
    })) << "the scan heard nothing on the dongle";
    world.manager->stopScan();

    runtime::detach(world.manager->assign(strap, SensorSlot::heart_rate), "assign");
    EXPECT_TRUE(connectedAgain(world, SensorSlot::heart_rate, 0))
        << "statuses: " << testing::PrintToString(world.statuses(SensorSlot::heart_rate));
    EXPECT_TRUE(connectedThrough("hci1", strap));
    EXPECT_TRUE(flowing(world, strap, 91));
}

// How the radio the app starts without comes to it. The strap is one
// remembered from an earlier run; it connects through hci1 once that is on.
struct RadioArrival {
    const char *name;
    std::function<void()> before; // ahead of the start
    std::function<void()> after;  // once the app waits with the radio off (may do nothing)
};

void PrintTo(const RadioArrival &arrival, std::ostream *out)
{
    *out << arrival.name;
}

const std::vector<RadioArrival> &arrivals()
{
    static const std::vector<RadioArrival> table{
        {"DongleOnAtStart", [] { power("hci0", false); plugDongleOn(); }, nullptr},
        {"BothOffThenTheDongleOn",
         [] {
             power("hci0", false);
             fakeCall("PlugOff", {QStringLiteral("hci1"), QString::fromLatin1(kDongleAddress)});
         },
         [] { power("hci1", true); }},
        // Plugged unpowered, powered by bluetoothd a moment later.
        {"DonglePluggedWhileTheBuiltInIsOff", [] { power("hci0", false); },
         [] { fakeCall("Plug", {QStringLiteral("hci1"), QString::fromLatin1(kDongleAddress)}); }},
    };
    return table;
}

struct RadioArrives : TwoAdapters, ::testing::WithParamInterface<RadioArrival> {};

TEST_P(RadioArrives, TheRememberedStrapConnectsThroughTheDongle)
{
    const auto &arrival = GetParam();
    const auto strap = FakeBluez::addDevice(kDualStrap);
    arrival.before();

    ManagerWorld world;
    runtime::detach(world.manager->reconnectRemembered({RememberedDevice{strap, "Cinta", SensorSlot::heart_rate,
                                                                         world.clock.wall(), std::nullopt,
                                                                         Transport::gatt, std::string("Cinta")}}),
                    "remembered");
    if (arrival.after) {
        ASSERT_TRUE(world.radio(CentralState::poweredOff));
        world.hop();
        arrival.after();
    }
    ASSERT_TRUE(world.radio(CentralState::poweredOn)) << "the central never reported the dongle's radio on";
    EXPECT_TRUE(connectedAgain(world, SensorSlot::heart_rate, 0))
        << "statuses: " << testing::PrintToString(world.statuses(SensorSlot::heart_rate));
    EXPECT_TRUE(connectedThrough("hci1", strap));
    EXPECT_TRUE(flowing(world, strap, 92));
}

INSTANTIATE_TEST_SUITE_P(Bluetooth, RadioArrives, ::testing::ValuesIn(arrivals()),
                         [](const ::testing::TestParamInfo<RadioArrival> &info) {
                             return std::string(info.param.name);
                         });

// How the adapter in use leaves while the dongle stays on.
struct Leaving {
    const char *name;
    std::function<void()> act;
};

void PrintTo(const Leaving &leaving, std::ostream *out)
{
    *out << leaving.name;
}

const std::vector<Leaving> &leavings()
{
    static const std::vector<Leaving> table{
        {"SwitchedOff", [] { power("hci0", false); }},
        {"RfkillBlocked", [] { fakeCall("Block", {QStringLiteral("hci0"), true}); }},
        {"Unplugged", [] { fakeCall("UnplugAdapter", {QStringLiteral("hci0")}); }},
    };
    return table;
}

struct InUseLeaves : TwoAdapters, ::testing::WithParamInterface<Leaving> {};

// A strap and a trainer taking ERG targets, both connected through hci0;
// hci0 leaves. Each slot goes through a drop (reconnecting, never lost),
// connects again through hci1 with the same identifier, the strap's data
// flows, the trainer takes control and targets again, and the central is on.
TEST_P(InUseLeaves, TheStrapAndTheTrainerReconnectThroughTheDongle)
{
    const auto strap = FakeBluez::addDevice(kDualStrap);
    const auto trainer = FakeBluez::addDevice(kDualTrainer);
    plugDongleOn();

    ManagerWorld world;
    ASSERT_TRUE(world.radio(CentralState::poweredOn));
    runtime::detach(world.manager->assign(strap, SensorSlot::heart_rate), "strap");
    runtime::detach(world.manager->assign(trainer, SensorSlot::trainer), "trainer");
    ASSERT_TRUE(world.within(kSwitchBound, [&] {
        return world.manager->status(SensorSlot::heart_rate) == DeviceStatus::connected &&
               world.manager->status(SensorSlot::trainer) == DeviceStatus::connected;
    }));
    ASSERT_TRUE(connectedThrough("hci0", strap));
    ASSERT_EQ(runtime::syncWait(world.manager->send(TrainerCommand::setPower(200))), ControlResult::success);
    const auto writesBefore =
        FakeBluez::writes(trainer, BLEService::ftms(), BLECharacteristic::controlPoint()).size();
    const auto from = world.seen.size();

    GetParam().act();

    for (const auto slot : {SensorSlot::heart_rate, SensorSlot::trainer}) {
        EXPECT_TRUE(connectedAgain(world, slot, from))
            << slot.id() << " statuses since: " << testing::PrintToString(world.statuses(slot, from));
        const auto since = world.statuses(slot, from);
        EXPECT_FALSE(since.empty()) << slot.id() << " went through no drop";
        if (!since.empty()) {
            EXPECT_TRUE(since.front().starts_with("reconnecting")) << since.front();
        }
        EXPECT_EQ(std::count_if(since.begin(), since.end(), [](const auto &s) { return s.starts_with("lost"); }), 0);
    }
    EXPECT_TRUE(connectedThrough("hci1", strap));
    EXPECT_TRUE(connectedThrough("hci1", trainer));
    // The same device, by the same identifier, whichever adapter reaches it.
    for (const auto &device : world.manager->connected()) {
        EXPECT_EQ(device.id, device.slot == SensorSlot::trainer ? trainer : strap) << device.slot.id();
    }
    EXPECT_TRUE(flowing(world, strap, 93));
    EXPECT_EQ(stateNow(world), CentralState::poweredOn);
    // What the diagnostics report names.
    const auto adapters = world.central->adapters();
    const auto inUse = std::find_if(adapters.begin(), adapters.end(), [](const auto &a) { return a.inUse; });
    ASSERT_NE(inUse, adapters.end());
    EXPECT_EQ(inUse->path, "/org/bluez/hci1");
    EXPECT_EQ(inUse->address, kDongleAddress);
    EXPECT_EQ(std::count_if(adapters.begin(), adapters.end(), [](const auto &a) { return a.inUse; }), 1);

    // ERG goes on: control is taken again through the dongle and the target lands.
    ASSERT_EQ(runtime::syncWait(world.manager->send(TrainerCommand::setPower(210))), ControlResult::success);
    const auto writes = FakeBluez::writes(trainer, BLEService::ftms(), BLECharacteristic::controlPoint());
    ASSERT_GT(writes.size(), writesBefore);
    const std::vector<std::vector<std::uint8_t>> after(writes.begin() + static_cast<std::ptrdiff_t>(writesBefore),
                                                       writes.end());
    EXPECT_EQ(after.front(), (std::vector<std::uint8_t>{0x00})) << "control is not taken again";
    EXPECT_EQ(after.back(), (std::vector<std::uint8_t>{0x05, 0xD2, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(Bluetooth, InUseLeaves, ::testing::ValuesIn(leavings()),
                         [](const ::testing::TestParamInfo<Leaving> &info) { return std::string(info.param.name); });

// The dongle going off while the built-in radio is in use changes nothing.
TEST_F(TwoAdapters, TheOtherAdapterSwitchedOffChangesNothing)
{
    const auto strap = FakeBluez::addDevice(kDualStrap);
    plugDongleOn();
    ManagerWorld world;
    ASSERT_TRUE(world.radio(CentralState::poweredOn));
    runtime::detach(world.manager->assign(strap, SensorSlot::heart_rate), "strap");
    ASSERT_TRUE(connectedAgain(world, SensorSlot::heart_rate, 0));
    const auto from = world.seen.size();

    power("hci1", false);
    world.within(1s, [] { return false; });
    EXPECT_EQ(world.statuses(SensorSlot::heart_rate, from), StatusTexts{});
    EXPECT_TRUE(connectedThrough("hci0", strap));
    EXPECT_EQ(stateNow(world), CentralState::poweredOn);
}

// The strap was only ever met through hci0, so BlueZ has no object for it
// under hci1 when hci0 goes off: the central discovers on hci1 until it is
// met there, and the strap reconnects through it.
TEST_F(TwoAdapters, AStrapOnlyTheBuiltInRadioKnewIsMetThroughTheDongle)
{
    const auto strap = FakeBluez::addDevice(R"({"name":"Cinta","advertised":["180d"],"adapters":["hci0"],
        "services":[{"uuid":"180d","characteristics":[{"uuid":"2a37","value":"0048","notify":true}]}]})");
    plugDongleOn();
    ManagerWorld world;
    ASSERT_TRUE(world.radio(CentralState::poweredOn));
    runtime::detach(world.manager->assign(strap, SensorSlot::heart_rate), "strap");
    ASSERT_TRUE(connectedAgain(world, SensorSlot::heart_rate, 0));
    const auto from = world.seen.size();

    power("hci0", false);
    EXPECT_TRUE(connectedAgain(world, SensorSlot::heart_rate, from))
        << "statuses since: " << testing::PrintToString(world.statuses(SensorSlot::heart_rate, from));
    EXPECT_TRUE(connectedThrough("hci1", strap));
    EXPECT_TRUE(flowing(world, strap, 94));
}

} // namespace
} // namespace taldo::ble::test
