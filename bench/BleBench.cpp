// The device layer's hot paths: fanning events out, tracing packets, and
// matching advertisements against the open scan and advertisement streams.

#include "ble/BluezIdentity.h"
#include "ble/DiscoveryTable.h"
#include "ble/EventHub.h"
#include "ble/TraceStore.h"
#include "runtime/RealClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace taldo;
using namespace taldo::ble;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;

namespace {

// Every telemetry value of every sensor passes here; subscribers keep their newest 4096.
void BM_HubEventToFourSubscribers(benchmark::State &state)
{
    EventHub hub;
    std::vector<runtime::Channel<DeviceEvent>> subscribers;
    // The channels are kept in the vector but never read, so after 4096 events the loop measures
    // delivery into full buffers.
    for (int i = 0; i < 4; ++i)
        subscribers.push_back(hub.subscribe(4096));
    const auto event = DeviceEvent::telemetry(SensorSlot::trainer, SensorField::power_w, 250, runtime::BootClock::now());
    for (auto _ : state)
        hub.yield(event);
    // An item is one event yielded, not one delivery: four deliveries count once.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubEventToFourSubscribers);

// One Indoor Bike Data packet recorded with its hex renderings and reading.
void BM_TraceRecordWithReading(benchmark::State &state)
{
    runtime::RealClock clock;
    TraceStore store(clock);
    const auto token = core::Uuid::random();
    // The records below carry this same slot and token, so they belong to the trace begun here.
    store.begin(SensorSlot::trainer, token);
    const std::vector<std::uint8_t> packet{0x44, 0x02, 0xB8, 0x0B, 0xB4, 0x00, 0xFA, 0x00, 0x10, 0x01, 0x5A, 0x00};
    const auto at = runtime::BootClock::now();
    for (auto _ : state)
        store.record(SensorSlot::trainer, token, BLECharacteristic::indoorBikeData(), packet, at);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TraceRecordWithReading);

// One advertisement into a table of 600 peripherals with 8 open streams.
void BM_AdvertisementAmong600IdsAnd8Consumers(benchmark::State &state)
{
    DiscoveryTable table;
    std::vector<runtime::Channel<DiscoveredPeripheral>> scans;
    std::vector<runtime::Channel<Advertisement>> listeners;
    std::vector<core::Uuid> ids;
    // Adding n to the address gives 600 different ids.
    for (std::uint64_t n = 0; n < 600; ++n)
        ids.push_back(BluezIdentity{0xC00000000000 + n, BluezIdentity::AddressType::randomAddress}.uuid());
    const std::vector<core::blecodec::BLEUUID> services{BLEService::ftms(), BLEService::cyclingPower(),
                                                        BLEService::heartRate(), BLEService::environmentalSensing()};
    for (int i = 0; i < 4; ++i) {
        // The table gets the sending end, while the receiving end stays in a vector so that the
        // stream remains open during the loop.
        auto [sender, channel] = runtime::Channel<DiscoveredPeripheral>::make(runtime::Buffering::newest(256));
        table.addScan(ScanFilter{std::set{services[i]}, std::nullopt}, sender);
        scans.push_back(std::move(channel));
        auto [listenSender, listener] = runtime::Channel<Advertisement>::make(runtime::Buffering::newest(256));
        // Each scan asks for one service and each listener for one id: 0, 100, 200 and 300. Most
        // advertisements therefore match no listener, as the loop goes through all 600 ids.
        table.addListener(ScanFilter{std::nullopt, std::set{ids[i * 100]}}, listenSender);
        listeners.push_back(std::move(listener));
    }
    // Answers false for every id, so no peripheral counts as linked.
    const auto notLinked = [](const core::Uuid &) { return false; };
    auto now = runtime::MonotonicTime{};
    // Every id is heard once beforehand, so the timed loop meets a table that already knows all
    // 600.
    for (std::size_t n = 0; n < ids.size(); ++n)
        table.heard({ids[n], std::nullopt, "Sensor", -60, {services[n % 4]}, std::nullopt}, now, notLinked);
    std::size_t next = 0;
    for (auto _ : state) {
        // One millisecond per advertisement brings the same id round again after 600 ms.
        now += std::chrono::milliseconds(1);
        const auto &id = ids[next];
        // The index moves on before the service is picked, so an id is now heard with the service
        // after its first one: id 0 began with services[0] and here carries services[1]. The
        // signal value and the added bytes differ from the first round as well.
        next = (next + 1) % ids.size();
        table.heard({id, std::nullopt, "Sensor", -61, {services[next % 4]}, std::vector<std::uint8_t>{0x88, 0xEC, 0x00}},
                    now, notLinked);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdvertisementAmong600IdsAnd8Consumers);

} // namespace
