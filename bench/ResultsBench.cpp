// The results screen's work on a long ride: the results model's load of a
// 4-hour ride (14,400 samples in 2,880 chunk rows) without a stored summary,
// in the guest's partition of an offline app model, and the wording of 10,000
// in-ride changes.

#include "OfflineApp.h"

#include "app/models/ResultsModel.h"
#include "app/screens/results/LapsView.h"
#include "runtime/Tasks.h"

#include <benchmark/benchmark.h>

namespace {

using namespace taldo;

core::TrainerProgram fourHours()
{
    core::TrainerProgram program;
    program.title = "Fondo 4 h";
    for (std::int64_t i = 0; i < 24; ++i) {
        core::ProgramStep step;
        step.index = i;
        step.kind = i % 2 ? "rest" : "work";
        step.duration_s = 600;
        step.control = core::Control::erg;
        step.target_lo_w = i % 2 ? 150 : 250;
        program.steps.push_back(step);
    }
    for (int z = 0; z < 7; ++z)
        program.power_zones.push_back({"Z" + std::to_string(z + 1), z * 50.0, (z + 1) * 50.0});
    return program;
}

void LoadOfFourHoursWithoutSummary(benchmark::State &state)
{
    bench::OfflineApp offline;
    auto &model = offline.model;
    const auto &rides = *model.rides();
    store::RideRecord record;
    record.id = core::Uuid::random();
    record.athleteId = "guest";
    record.state = store::RideState::savedLocal;
    record.program = fourHours();
    const std::int64_t t0 = 1'700'000'000'000;
    record.startedAtMs = t0;
    for (std::int64_t i = 0; i < 24; ++i)
        record.laps.push_back({t0 + i * 600'000, t0 + (i + 1) * 600'000, i, core::LapTrigger::time});
    runtime::syncWait(rides.upsert(record));
    for (std::int64_t seq = 0; seq < 2'880; ++seq) {
        std::vector<core::FitSample> chunk;
        for (std::int64_t k = 0; k < 5; ++k) {
            const std::int64_t s = seq * 5 + k;
            core::FitSample sample;
            sample.t = t0 + s * 1000;
            sample.power_w = 150 + (s % 200);
            sample.hr_bpm = 120 + (s % 40);
            sample.cadence_rpm = 85 + (s % 10);
            sample.speed_ms = 9.5;
            sample.distance_m = 9.5 * static_cast<double>(s);
            chunk.push_back(sample);
        }
        runtime::syncWait(rides.appendChunk(record.id, seq, chunk));
    }
    model.setSelectedRideId(record.id);
    app::ResultsModel results;
    for (auto _ : state)
        runtime::syncWait(results.load(model));
    if (!results.summary())
        state.SkipWithError("the ride was not summarised");
}
BENCHMARK(LoadOfFourHoursWithoutSummary)->Unit(benchmark::kMillisecond)->UseRealTime();

void OverlayLabels(benchmark::State &state)
{
    const char *kinds[] = {"control:erg", "mode:sim", "powerSource:meter", "powerMatch:on", "primary:power:auto",
                           "intensity", "offset", "grade", "resistance", "skip", "extend", "repeat", "foo"};
    std::vector<store::OverlayEvent> events;
    for (std::int64_t i = 0; i < 10'000; ++i)
        events.push_back({i * 1000, kinds[i % 13], i % 24, (i % 3) ? std::optional<double>(i * 0.5) : std::nullopt});
    const std::vector<core::FitDevice> devices{{"HRM", "heartRate", std::nullopt, std::nullopt}};
    for (auto _ : state)
        for (const auto &event : events)
            benchmark::DoNotOptimize(app::LapsView::overlayLabel(event, devices));
}
BENCHMARK(OverlayLabels)->Unit(benchmark::kMillisecond);

} // namespace
