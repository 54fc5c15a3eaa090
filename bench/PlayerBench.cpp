// Playing a 4-hour program second by second, with a reading every second,
// the virtual road on and the protections watching.

#include "core/player/SessionPlayer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace taldo::core;

std::vector<ProgramStep> fourHourProgram()
{
    std::vector<ProgramStep> steps;
    std::int64_t index = 0;
    auto add = [&](double duration, std::int64_t watts, std::optional<std::int64_t> rampTo, bool cadenceBand) {
        ProgramStep s;
        s.index = index++;
        s.kind = "work";
        s.duration_s = duration;
        s.control = Control::erg;
        s.erg_w = watts;
        s.ramp_to_w = rampTo;
        if (cadenceBand) {
            s.cadence_lo = 85;
            s.cadence_hi = 100;
        }
        steps.push_back(s);
    };
    add(600, 100, 180, false);
    // 24 blocks of 9 minutes: work, ramp, rest.
    for (int i = 0; i < 24; ++i) {
        add(240, 260, std::nullopt, true);
        add(120, 200, 300, false);
        add(180, 120, std::nullopt, false);
    }
    add(600, 150, 90, false);
    return steps; // 600 + 24 × 540 + 600 = 14 160 s; the rest rides past the end
}

void BM_PlayFourHours(benchmark::State &state)
{
    const auto steps = fourHourProgram();
    const RoadParams road{74, 0.358, 0.00527, 0.976, 1.2041};
    constexpr std::int64_t seconds = 4 * 3600;
    constexpr std::int64_t t0 = 1'765'000'000'000;
    std::int64_t notices = 0;
    for (auto _ : state) {
        SessionPlayer player(steps, LiveRules::defaults(), road);
        player.start(t0);
        for (std::int64_t s = 0; s < seconds; ++s) {
            Reading r;
            r.power_w = 150 + (s * 37) % 180;
            r.cadence_rpm = 80 + (s * 7) % 25;
            r.hr_bpm = 130 + s % 40;
            r.speed_ms = 9.0;
            r.power_by = SourceReadings{{"trainer", r.power_w}, {"power", r.power_w}};
            r.src = SourceStamp{"trainer", "trainer", "heart_rate", "trainer"};
            notices += static_cast<std::int64_t>(player.tick(t0 + s * 1000, r).size());
        }
        player.finish(t0 + seconds * 1000);
        benchmark::DoNotOptimize(player.samples().data());
    }
    state.counters["notices"] = static_cast<double>(notices) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * seconds);
}
BENCHMARK(BM_PlayFourHours)->Unit(benchmark::kMillisecond);

} // namespace
