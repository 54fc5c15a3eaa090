/*
 * Checks what the Qt central makes of BlueZ's behaviour: error replies, manufacturer data,
 * cancelled reads, names of known devices and a missing adapter. Tests add devices to the one
 * shared fake, drive them by D-Bus calls and observe them through the central's links and
 * channels. Devices stay in the fake afterwards, so a test looks for its own id instead of
 * counting, and one that removes the adapter must put it back.
 */
#include "ble/LinkHarness.h"

#include "FakeBluez.h"
#include "QtHarness.h"
#include "ble/BluezObjects.h"
#include "ble/PlatformError.h"
#include "core/blecodec/Govee.h"

#include <gtest/gtest.h>

namespace taldo::ble::test {
namespace {

using contract::bounded;
using contract::nextOf;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

struct QtScenario : ::testing::Test {
    QtHarness harness;
    // Declared after the harness, so it is let go before the harness drops its own reference and
    // stops the devices thread.
    std::shared_ptr<CentralLink> central = harness.central();

    // Looks up the characteristics of the battery service alone, so a test can go on to read 2a19.
    // `id` is filled in even when the result is null; ASSERT cannot be used in a function that
    // returns a value, so callers check the link.
    std::shared_ptr<PeripheralLink> connectedStrap(core::Uuid &id)
    {
        id = FakeBluez::addDevice(R"({"name":"Strap","advertised":["180d"],"services":[
            {"uuid":"180d","characteristics":[{"uuid":"2a37","value":"0048","notify":true}]},
            {"uuid":"180f","characteristics":[{"uuid":"2a19","value":"57"}]}]})");
        auto link = central->peripheral(id);
        EXPECT_TRUE(link);
        if (!link)
            return link;
        bounded([&](std::stop_token s) { return link->connect(s); });
        bounded([&](std::stop_token s) { return link->discoverServices({}, s); });
        bounded([&](std::stop_token s) { return link->characteristics(BLEService::battery(), s); });
        return link;
    }
};

TEST(BluezObjects, ListsKnownDevicesWithTheirAddressType)
{
    const auto id = FakeBluez::addDevice(R"({"name":"Listed","addressType":"random"})");
    const auto identity = BluezIdentity::fromUuid(id);
    ASSERT_TRUE(identity);
    bool found = false;
    for (const auto &device : BluezObjects::devices()) {
        if (device.identity == *identity) {
            found = true;
            EXPECT_EQ(device.name, "Listed");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(QtScenario, ThermometerDataReachesTheScanAsCompanyAndData)
{
    auto rooms = central->scan({});
    const auto id = FakeBluez::addDevice(R"({"name":"GVH5075_1A2B","manufacturer":{"60552":"00039b4b6400"}})");
    const auto found = contract::heardFrom(harness, rooms, id);
    ASSERT_TRUE(found);
    ASSERT_TRUE(found->manufacturerData);
    // 60552 is 0xEC88, put in front with the low byte first as 88 EC; the six payload bytes follow
    // unchanged.
    EXPECT_EQ(*found->manufacturerData, (std::vector<std::uint8_t>{0x88, 0xEC, 0x00, 0x03, 0x9B, 0x4B, 0x64, 0x00}));
    ASSERT_TRUE(found->name);
    const auto reading = core::blecodec::GoveeReading::parse(*found->manufacturerData, *found->name);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->model, "H5075");
    // The bytes 03 9B 4B form the number 236363: 236 tenths give 23.6 degrees, and the last three
    // digits, 363 tenths, give 36.3 percent.
    EXPECT_EQ(reading->temp_c, 23.6);
    EXPECT_EQ(reading->humidity_pct, 36.3);
}

TEST_F(QtScenario, RefusedConnectionCarriesThePlatformError)
{
    const auto id = FakeBluez::addDevice(R"({"name":"Far"})");
    const auto link = central->peripheral(id);
    ASSERT_TRUE(link);
    FakeBluez::call("FailConnect", {FakeBluez::address(id), QStringLiteral("org.bluez.Error.Failed")});
    EXPECT_THROW(bounded([&](std::stop_token s) { return link->connect(s); }), PlatformError);
    bounded([&](std::stop_token s) { return link->connect(s); }); // the next attempt goes through
}

TEST_F(QtScenario, CancellingAReadTearsTheLinkDown)
{
    core::Uuid id;
    const auto link = connectedStrap(id);
    ASSERT_TRUE(link);
    // Subscribed before the cancellation, so that the drop cannot slip by unseen.
    auto drops = link->disconnected();
    // With the answers held back, both reads are still pending when the stop is requested.
    FakeBluez::call("HoldReads", {FakeBluez::address(id), QStringLiteral("180f"), QStringLiteral("2a19"), true});
    std::stop_source stop;
    auto read = link->read(BLEService::battery(), BLECharacteristic::batteryLevel(), stop.get_token());
    std::stop_source other;
    auto second = link->read(BLEService::battery(), BLECharacteristic::batteryLevel(), other.get_token());
    // Only the first read is asked to stop; the second has its own source, so its failure shows
    // that cancelling one read ends the whole connection.
    stop.request_stop();
    EXPECT_THROW(contract::finish(read, stop), runtime::CancelledError);
    EXPECT_THROW(contract::finish(second, other), runtime::CancelledError) << "every pending request fails";
    const auto drop = nextOf(drops);
    ASSERT_TRUE(drop);
    EXPECT_TRUE(*drop) << "a drop nobody asked for carries an error";
    EXPECT_EQ(contract::bleErrorOf([&] {
                  bounded([&](std::stop_token s) {
                      return link->read(BLEService::battery(), BLECharacteristic::batteryLevel(), s);
                  });
              }),
              BLEError::notConnected());
}

TEST_F(QtScenario, NamesOfPeripheralsNeverScanned)
{
    const auto named = FakeBluez::addDevice(R"({"name":"Rodillo"})");
    const auto anonymous = FakeBluez::addDevice(R"({})");
    ASSERT_TRUE(central->peripheral(named));
    // The name comes from BlueZ's record of the device, while the advertised name stays empty
    // because this central has not scanned.
    EXPECT_EQ(central->peripheral(named)->name(), "Rodillo");
    EXPECT_EQ(central->peripheral(named)->advertisedName(), std::nullopt);
    ASSERT_TRUE(central->peripheral(anonymous));
    EXPECT_EQ(central->peripheral(anonymous)->name(), "Sensor");
    EXPECT_FALSE(central->peripheral(core::Uuid::random())) << "not an identifier of this central";
    EXPECT_FALSE(central->peripheral(BluezIdentity{0x0A0B0C0D0E0F, BluezIdentity::AddressType::randomAddress}.uuid()))
        << "unknown to BlueZ";
}

TEST(QtWithoutAdapter, IsUnsupportedAndNeverHangs)
{
    FakeBluez::call("RemoveAdapter", {QStringLiteral("hci0")});
    {
        // Built by hand, as QtHarness would first try to power the adapter that is gone.
        QThread devices;
        devices.start();
        runtime::RealClock clock;
        auto central = std::make_shared<QtBluetoothCentral>(&devices, clock);
        auto states = central->state();
        auto state = nextOf(states);
        // An ended channel gives an empty optional, which also leaves the loop and then fails the
        // check below.
        while (state == CentralState::unknown)
            state = nextOf(states);
        EXPECT_EQ(state, CentralState::unsupported);
        auto scan = central->scan({});
        EXPECT_FALSE(central->peripheral(BluezIdentity{0xC0000000FFFF, BluezIdentity::AddressType::randomAddress}.uuid()));
        central->stopScan();
        EXPECT_EQ(nextOf(scan), std::nullopt);
        central.reset();
        devices.quit();
        devices.wait();
    }
    // Other tests share this fake and need its adapter. The checks above are EXPECTs, so a failed
    // one still gets here, and the central is gone by then.
    FakeBluez::call("AddAdapter", {QStringLiteral("hci0"), QStringLiteral("taldo-test")});
}

} // namespace
} // namespace taldo::ble::test
