/*
 * Checks the rules by which TraceStore keeps recent packets for each slot and characteristic. A
 * slot must first be opened with begin() and a token; record() then counts only while it brings
 * that same token, and remove() closes the slot again. Each test reads the result through all(),
 * which lists the traces in a fixed order. Two times are involved: the caller passes the monotonic
 * arrival time, while the wall time of a packet comes from the store's clock.
 */
#include "ble/TraceStore.h"

#include "runtime/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEUUID;

// Only the first byte is set, so tokens made from different small numbers differ from each other.
core::Uuid token(int n)
{
    core::Uuid u;
    u.bytes[0] = static_cast<std::uint8_t>(n);
    return u;
}

runtime::MonotonicTime at(int seconds) { return runtime::MonotonicTime{std::chrono::seconds(seconds)}; }

// The store is built from the clock, so the clock has to be declared before it.
struct TraceStoreTest : ::testing::Test {
    runtime::ManualClock clock;
    TraceStore store{clock};
    // 0x48 is 72, which is the number the decoded text "fc 72 ppm" shows.
    const std::vector<std::uint8_t> hr{0x00, 0x48};
};

TEST_F(TraceStoreTest, RecordsOnlyUnderTheLiveToken)
{
    // No begin() has happened yet, so there is no live token and the packet is ignored.
    store.record(SensorSlot::heart_rate, token(1), BLECharacteristic::heartRateMeasurement(), hr, at(1));
    EXPECT_TRUE(store.all().empty());

    store.begin(SensorSlot::heart_rate, token(1));
    store.begin(SensorSlot::power, token(2));
    store.record(SensorSlot::heart_rate, token(1), BLECharacteristic::heartRateMeasurement(), hr, at(1));
    store.record(SensorSlot::power, token(2), BLECharacteristic::batteryLevel(), std::vector<std::uint8_t>{87}, at(1));
    ASSERT_EQ(store.all().size(), 2u);
    const auto first = store.all()[0];
    EXPECT_EQ(first.packets.at(0).read, "fc 72 ppm");
    EXPECT_EQ(first.packets.at(0).wall, clock.wall());

    // A new token drops the slot's old trace at once and shuts out late packets that still carry
    // token 1. Only the power trace is left.
    store.begin(SensorSlot::heart_rate, token(3));
    store.record(SensorSlot::heart_rate, token(1), BLECharacteristic::heartRateMeasurement(), hr, at(2));
    ASSERT_EQ(store.all().size(), 1u);
    EXPECT_EQ(store.all()[0].slot, SensorSlot::power);

    // Removal discards the trace and also the token, so the same token 2 no longer records
    // anything.
    store.remove(SensorSlot::power);
    store.record(SensorSlot::power, token(2), BLECharacteristic::batteryLevel(), std::vector<std::uint8_t>{87}, at(3));
    EXPECT_TRUE(store.all().empty());
}

TEST_F(TraceStoreTest, KeepsTheNewestThirtyPackets)
{
    store.begin(SensorSlot::heart_rate, token(1));
    // Values 0 to 30 make 31 packets. The first falls out, leaving 1 to 30, hence "00 01" in front
    // and "00 1e" at the back. The count and firstAt still include the packet that fell out.
    for (int i = 0; i < 31; ++i) {
        clock.advance(1s);
        store.record(SensorSlot::heart_rate, token(1), BLECharacteristic::heartRateMeasurement(),
                     std::vector<std::uint8_t>{0x00, static_cast<std::uint8_t>(i)}, at(i));
    }
    const auto trace = store.all().at(0);
    EXPECT_EQ(trace.count, 31);
    EXPECT_EQ(trace.firstAt, at(0));
    EXPECT_EQ(trace.at, at(30));
    ASSERT_EQ(trace.packets.size(), BleTrace::maxPackets);
    EXPECT_EQ(trace.packets.front().hex, "00 01");
    EXPECT_EQ(trace.packets.back().hex, "00 1e");
    EXPECT_EQ(trace.packets.back().wall, clock.wall());
}

TEST_F(TraceStoreTest, HexOfLongAndEmptyPayloads)
{
    store.begin(SensorSlot::trainer, token(1));
    std::vector<std::uint8_t> long_(30, 0xab);
    store.record(SensorSlot::trainer, token(1), BLECharacteristic::indoorBikeData(), long_, at(1));
    auto trace = store.all().at(0);
    // A byte takes two digits, with a space between bytes. The trace's own text is cut to 24
    // bytes, 24 * 2 + 23 = 71, while the packet keeps all 30, 30 * 2 + 29 = 89. The byte count is
    // that of the full payload.
    EXPECT_EQ(trace.hex.size(), 71u);
    EXPECT_EQ(trace.packets[0].hex.size(), 89u);
    EXPECT_EQ(trace.bytes, 30);
    // An empty payload is still a packet: it is added to the list and replaces the latest text and
    // size.
    store.record(SensorSlot::trainer, token(1), BLECharacteristic::indoorBikeData(), {}, at(2));
    trace = store.all().at(0);
    EXPECT_EQ(trace.hex, "");
    EXPECT_EQ(trace.packets[1].hex, "");
    EXPECT_EQ(trace.bytes, 0);
    EXPECT_EQ(BleTrace::hexText(std::vector<std::uint8_t>{0x44, 0x02, 0x5a}), "44 02 5a");
}

TEST_F(TraceStoreTest, ListsBySlotThenCharacteristic)
{
    const SensorSlot power2(SensorKind::power, 2);
    // Slots are opened and recorded in an order unlike the expected one, so the result can't come
    // from insertion order.
    for (auto slot : {power2, SensorSlot::heart_rate, SensorSlot::power, SensorSlot::trainer})
        store.begin(slot, token(1));
    const std::vector<std::uint8_t> any{1};
    store.record(power2, token(1), BLECharacteristic::cyclingPowerMeasurement(), any, at(1));
    store.record(SensorSlot::heart_rate, token(1), BLECharacteristic::heartRateMeasurement(), any, at(1));
    store.record(SensorSlot::power, token(1), BLECharacteristic::cyclingPowerMeasurement(), any, at(1));
    store.record(SensorSlot::trainer, token(1), BLECharacteristic::indoorBikeData(), any, at(1));
    store.record(SensorSlot::trainer, token(1), BLECharacteristic::controlPoint(), any, at(1));
    std::vector<std::pair<SensorSlot, BLEUUID>> order;
    for (const auto &t : store.all())
        order.emplace_back(t.slot, t.characteristic);
    const std::vector<std::pair<SensorSlot, BLEUUID>> expected{
        {SensorSlot::trainer, BLECharacteristic::indoorBikeData()}, // 2ad2 before 2ad9
        {SensorSlot::trainer, BLECharacteristic::controlPoint()},
        {SensorSlot::heart_rate, BLECharacteristic::heartRateMeasurement()},
        {SensorSlot::power, BLECharacteristic::cyclingPowerMeasurement()},
        {power2, BLECharacteristic::cyclingPowerMeasurement()},
    };
    EXPECT_EQ(order, expected);
}

} // namespace
} // namespace taldo::ble
