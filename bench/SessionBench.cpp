// The arbitration of one ride tick over eight slots, and the diagnostics
// report of six devices with 50 packets each.

#include "ble/SensorSlot.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "session/DevicePanel.h"
#include "session/DiagnosticsReport.h"
#include "session/Failover.h"
#include "session/SourceArbiter.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using namespace taldo;
using ble::DeviceStatus;
using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using session::Metric;

const std::vector<std::pair<SensorSlot, std::vector<SensorField>>> eightSlots{
    {SensorSlot::trainer, {SensorField::power_w, SensorField::cadence_rpm, SensorField::speed_kmh}},
    {SensorSlot::heart_rate, {SensorField::hr_bpm}},
    {SensorSlot(SensorKind::heart_rate, 2), {SensorField::hr_bpm}},
    {SensorSlot::power, {SensorField::power_w, SensorField::cadence_rpm}},
    {SensorSlot(SensorKind::power, 2), {SensorField::power_w}},
    {SensorSlot::cadence, {SensorField::cadence_rpm, SensorField::speed_kmh}},
    {SensorSlot::core_temp, {SensorField::core_c, SensorField::skin_c, SensorField::hsi}},
    {SensorSlot::room_temp, {SensorField::room_c, SensorField::humidity_pct}},
};

// One tick: the candidates of every metric, a failover step and the reading.
void BM_ArbitrateTick(benchmark::State &state)
{
    const runtime::MonotonicTime origin{std::chrono::hours(1)};
    session::SourceArbiter arbiter(3, origin);
    session::Failover failover;
    for (const auto &[slot, fields] : eightSlots)
        arbiter.setStatus(slot, DeviceStatus::connected);
    std::int64_t tick = 0;
    for (auto _ : state) {
        const auto now = origin + std::chrono::seconds(tick++);
        for (const auto &[slot, fields] : eightSlots)
            for (const auto field : fields)
                arbiter.update(slot, field, 100.0 + static_cast<double>(tick % 7), now);
        const auto known = arbiter.knownSlots();
        const auto candidates = arbiter.candidates(now, known, session::Primary::none, session::PowerSource::meter,
                                                   ble::CadenceRoute::ftms);
        failover.step(arbiter.seconds(now), candidates);
        session::ActiveSources active;
        for (const auto metric : session::allMetrics())
            if (const auto id = failover.active(metric))
                active[metric] = SensorSlot::fromId(*id);
        benchmark::DoNotOptimize(arbiter.reading(now, known, session::Primary::none, session::PowerSource::meter,
                                                 active, ble::CadenceRoute::ftms));
    }
}
BENCHMARK(BM_ArbitrateTick)->Unit(benchmark::kMicrosecond);

void BM_DiagnosticsReport(benchmark::State &state)
{
    const SensorSlot sixSlots[] = {SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power,
                                SensorSlot(SensorKind::power, 2), SensorSlot::cadence, SensorSlot::core_temp};
    const auto t0 = core::Instant::fromUnixSeconds(1721032205.25);
    std::vector<session::DiagnosticsReport::Device> devices;
    std::vector<ble::BleTrace> traces;
    for (const auto &slot : sixSlots) {
        devices.push_back({session::DevicePanel::label(slot), "Dispositivo " + slot.id(), "Fabricante", "Modelo",
                           "ERG, potencia"});
        ble::BleTrace trace;
        trace.slot = slot;
        trace.characteristic = core::blecodec::BLECharacteristic::indoorBikeData();
        trace.count = 50;
        trace.bytes = 10;
        for (int i = 0; i < 50; ++i)
            trace.packets.push_back({"44 02 5a 0b b4 00 c8 00 00 00", {}, t0 + 0.25 * i,
                                     "vel 29,06 km/h · cad 90 rpm · pot 200 W"});
        traces.push_back(std::move(trace));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            session::DiagnosticsReport::text("1.4.0", "Debian 12", t0, devices, traces, "Europe/Madrid"));
}
BENCHMARK(BM_DiagnosticsReport)->Unit(benchmark::kMillisecond);

} // namespace
