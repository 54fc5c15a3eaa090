// The devices screen's hot paths: every telemetry event of the device
// manager goes through the devices model, and the open diagnostics panel
// words the whole trace once a second.

#include "app/models/DevicesModel.h"
#include "app/screens/devices/DiagnosticsPanel.h"
#include "core/blecodec/BLEIdentifiers.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using taldo::app::DevicesModel;
using taldo::app::DiagnosticsPanel;
using taldo::ble::DeviceEvent;
using taldo::ble::SensorField;
using taldo::ble::SensorKind;
using taldo::ble::SensorSlot;

// Two benchmarks feed prepared data to the code behind the devices screen and time the calls
// alone. The first passes a fixed list of events to one model again and again; the second words
// the same trace and values on each iteration. Both spread their data over these seven slots by
// index modulo the size, so adding or removing a slot changes which slots meet which fields and
// characteristics.
const std::vector<SensorSlot> sevenSlots{SensorSlot::trainer,          SensorSlot::heart_rate,
                                         {SensorKind::heart_rate, 2},  SensorSlot::power,
                                         {SensorKind::power, 2},       SensorSlot::core_temp,
                                         SensorSlot::room_temp};

// 10,000 telemetry events of seven connected slots, applied one by one.
void BM_TelemetryThroughTheModel(benchmark::State &state)
{
    // The model lives through all iterations, so from the second pass on the events meet the state
    // the pass before left behind.
    DevicesModel model;
    // The slots are reported connected first, so the telemetry arrives for devices the model has
    // already heard of.
    for (const SensorSlot slot : sevenSlots)
        model.apply(DeviceEvent{DeviceEvent::Status{slot, taldo::ble::DeviceStatus::connected, std::nullopt}});
    const SensorField fields[] = {SensorField::power_w, SensorField::cadence_rpm, SensorField::hr_bpm,
                                  SensorField::speed_kmh};
    std::vector<DeviceEvent> events;
    events.reserve(10'000);
    // Seven slots and four fields share no divisor, so all 28 pairs occur before one repeats:
    // event 0 is slot 0 with power, event 7 is slot 0 with speed, event 28 is the first pair
    // again. Times lie 1 ms apart.
    for (int i = 0; i < 10'000; ++i)
        events.push_back(DeviceEvent{DeviceEvent::Telemetry{sevenSlots[std::size_t(i) % sevenSlots.size()],
                                                            fields[i % 4], double(100 + i % 50),
                                                            taldo::runtime::MonotonicTime(std::chrono::milliseconds(i))}});
    for (auto _ : state) {
        for (const DeviceEvent &event : events)
            benchmark::DoNotOptimize(model.apply(event));
    }
    // One iteration is 10,000 events, so the reported rate is in events, not in passes.
    state.SetItemsProcessed(state.iterations() * std::int64_t(events.size()));
}
BENCHMARK(BM_TelemetryThroughTheModel)->Unit(benchmark::kMicrosecond);

// The diagnostics text of 7 devices, 20 trace entries and 40 values.
void BM_DiagnosticsText(benchmark::State &state)
{
    const taldo::runtime::MonotonicTime t0{std::chrono::seconds(1000)};
    using taldo::core::blecodec::BLECharacteristic;
    const taldo::core::blecodec::BLEUUID characteristics[] = {
        BLECharacteristic::indoorBikeData(), BLECharacteristic::heartRateMeasurement(),
        BLECharacteristic::advertisement()};
    std::vector<taldo::ble::BleTrace> trace;
    // Seven slots against three characteristics repeat after 21 entries, so these 20 are all
    // different pairs.
    for (int i = 0; i < 20; ++i) {
        taldo::ble::BleTrace e;
        e.slot = sevenSlots[std::size_t(i) % sevenSlots.size()];
        e.characteristic = characteristics[i % 3];
        e.count = 10 + i;
        // Matches the nine bytes written out in hex below.
        e.bytes = 9;
        e.hex = "44 02 86 01 b4 00 96 00 00";
        e.firstAt = t0;
        e.at = t0 + std::chrono::seconds(5 + i);
        trace.push_back(e);
    }
    DiagnosticsPanel::Values values;
    const char *fields[] = {"power_w", "cadence_rpm", "hr_bpm", "speed_kmh", "core_c", "room_c"};
    // The number at the end, i / 7, keeps the 40 keys apart: i = 0 gives slot 0 with power_w0, i =
    // 7 gives slot 0 with cadence_rpm1. A repeated key would overwrite a value and shorten the
    // text.
    for (int i = 0; i < 40; ++i)
        values[sevenSlots[std::size_t(i) % sevenSlots.size()].id() + "." + fields[i % 6] + std::to_string(i / 7)] = {
            100.5 + i, t0 + std::chrono::seconds(i)};
    // One slot has a name and the other six answer with nothing, so the text is made with both
    // cases.
    const auto names = [](SensorSlot slot) -> std::optional<std::string> {
        return slot == SensorSlot::room_temp ? std::optional<std::string>("GVH5075 Sim") : std::nullopt;
    };
    // The time passed as now lies after all the data: the newest trace entry is at t0 + 24 s and
    // the newest value at t0 + 39 s.
    for (auto _ : state)
        benchmark::DoNotOptimize(DiagnosticsPanel::text(trace, values, t0 + 60s, names));
}
BENCHMARK(BM_DiagnosticsText)->Unit(benchmark::kMicrosecond);

} // namespace
