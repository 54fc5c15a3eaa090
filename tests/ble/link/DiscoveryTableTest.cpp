/*
 * Checks the table that remembers heard peripherals and passes matching advertisements on to scan
 * and listener streams, and the identity that packs an address and its type into a UUID. The table
 * tests feed advertisements through `hear`, stamped with a manual clock, so ages are exact. Linked
 * peripherals are recognised by a predicate handed in with each advertisement. Streams are read
 * after the feeding, so what was sent waits in their channels.
 */
#include "ble/BluezIdentity.h"
#include "ble/DiscoveryTable.h"

#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLEService;

core::Uuid peripheral(std::uint64_t n)
{
    return BluezIdentity{n, BluezIdentity::AddressType::randomAddress}.uuid();
}

struct DiscoveryTableTest : ::testing::Test {
    runtime::ManualClock clock;
    DiscoveryTable table;
    std::set<core::Uuid> linked;

    void hear(const core::Uuid &id, std::int64_t rssi = -60, std::vector<core::blecodec::BLEUUID> services = {},
              std::optional<std::string> localName = std::nullopt)
    {
        table.heard({id, std::nullopt, localName, rssi, std::move(services), std::nullopt}, clock.now(),
                    [this](const core::Uuid &u) { return linked.contains(u); });
    }
};

TEST_F(DiscoveryTableTest, ForgetsIdlePeripheralsOnlyBeyondTheLimit)
{
    linked.insert(peripheral(0));
    // These 512 entries date from time zero. When the sweep comes at 601 s, linked 0 is kept
    // despite its age, 1 was heard at 600 s and 600 is the newcomer, which makes the three
    // survivors.
    for (std::uint64_t n = 0; n < 512; ++n)
        hear(peripheral(n));
    clock.advance(600s);
    hear(peripheral(1)); // 512 tracked: nothing is swept
    EXPECT_EQ(table.size(), 512u);
    clock.advance(1s);
    hear(peripheral(600)); // the 513th: everyone idle for more than 600 s goes
    EXPECT_TRUE(table.knows(peripheral(0))) << "a linked peripheral stays";
    EXPECT_TRUE(table.knows(peripheral(1))) << "heard 1 s ago";
    EXPECT_TRUE(table.knows(peripheral(600)));
    EXPECT_FALSE(table.knows(peripheral(2)));
    EXPECT_EQ(table.size(), 3u);
}

TEST_F(DiscoveryTableTest, AnEntryExactlyIdleForTheLimitStays)
{
    for (std::uint64_t n = 0; n < 512; ++n)
        hear(peripheral(n));
    clock.advance(600s);
    hear(peripheral(900));
    // The limit of 512 is no hard cap: entries idle for exactly 600 s stay, so the table grows to
    // 513.
    EXPECT_EQ(table.size(), 513u);
}

TEST_F(DiscoveryTableTest, RssiIsFreshForTenSeconds)
{
    const auto id = peripheral(1);
    EXPECT_EQ(table.recentRssi(id, clock.now()), std::nullopt);
    hear(id, -70);
    clock.advance(10s);
    EXPECT_EQ(table.recentRssi(id, clock.now()), -70);
    hear(id, DiscoveryTable::kNoRssi); // heard, but without a signal strength
    clock.advance(1ms);
    // The advertisement without a strength did not renew the -70, which is now 10.001 s old; at
    // exactly 10 s it still counted.
    EXPECT_EQ(table.recentRssi(id, clock.now()), std::nullopt);
}

TEST_F(DiscoveryTableTest, StreamsGetWhatMatchesWithEveryServiceEverAdvertised)
{
    auto [scanSender, powerScan] = runtime::Channel<DiscoveredPeripheral>::make();
    auto [listenSender, one] = runtime::Channel<Advertisement>::make();
    table.addScan(ScanFilter{std::set{BLEService::cyclingPower()}, std::nullopt}, scanSender);
    table.addListener(ScanFilter{std::nullopt, std::set{peripheral(2)}}, listenSender);
    hear(peripheral(1), -50, {BLEService::heartRate()}, "Strap");
    hear(peripheral(2), -55, {BLEService::cyclingPower()}, "Meter");
    hear(peripheral(1), DiscoveryTable::kNoRssi, {BLEService::cyclingPower()}); // table only
    // Carries no services of its own but matches through the cycling power heard just before. That
    // one had no signal strength, so it added to the table without reaching the scan.
    hear(peripheral(1), -52, {}, std::nullopt);

    auto first = runtime::syncWait(powerScan.next());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, peripheral(2));
    auto second = runtime::syncWait(powerScan.next());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, peripheral(1));
    EXPECT_EQ(second->services, (std::set{BLEService::heartRate(), BLEService::cyclingPower()}));
    // The name is taken from this advertisement alone, which had none; the table still remembers
    // the earlier one.
    EXPECT_EQ(second->name, std::nullopt);
    EXPECT_EQ(table.advertisedName(peripheral(1)), "Strap");

    const auto advert = runtime::syncWait(one.next());
    ASSERT_TRUE(advert);
    EXPECT_EQ(advert->localName, "Meter");
    EXPECT_EQ(advert->at, clock.now());

    table.finishScans();
    EXPECT_EQ(runtime::syncWait(powerScan.next()), std::nullopt);
    EXPECT_TRUE(table.hasConsumers()) << "advertisement streams outlive stopScan";
}

TEST(BluezIdentity, RoundTripAndForeignIdentifiers)
{
    const BluezIdentity random{0xC0FFEE123456, BluezIdentity::AddressType::randomAddress};
    const BluezIdentity fixed{0x0011223344AA, BluezIdentity::AddressType::publicAddress};
    EXPECT_EQ(BluezIdentity::fromUuid(random.uuid()), random);
    EXPECT_EQ(BluezIdentity::fromUuid(fixed.uuid()), fixed);
    // The same address with the other type must give another UUID, or a public and a random device
    // could share one entry.
    EXPECT_NE(random.uuid(), (BluezIdentity{random.address, BluezIdentity::AddressType::publicAddress}.uuid()));
    const auto text = random.uuid().toString();
    EXPECT_EQ(text.substr(14, 1), "8") << text; // version 8
    EXPECT_EQ(text.substr(24), "C0FFEE123456");
    // Identifiers not built from an address, such as this version 1 UUID, must be turned down
    // rather than read as one.
    EXPECT_EQ(BluezIdentity::fromUuid(*core::Uuid::parse("6ba7b810-9dad-11d1-80b4-00c04fd430c8")), std::nullopt);
    EXPECT_EQ(BluezIdentity::fromUuid(core::Uuid::random()), std::nullopt);
}

} // namespace
} // namespace taldo::ble
