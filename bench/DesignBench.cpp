// The design values computed while drawing: the ride screen's layout on every
// layout pass, zone colours for every zone-coloured element, and the cockpit
// texts on every frame.

#include "design/Format.h"
#include "design/Tokens.h"
#include "design/WorkoutLayout.h"

#include <benchmark/benchmark.h>

using namespace taldo::design;

static void workoutLayout(benchmark::State &state)
{
    double height = 800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(WorkoutLayout::forAvailable(QSizeF(1280, height), false));
        height = height > 1400 ? 500 : height + 1;
    }
}
BENCHMARK(workoutLayout);

static void zoneColor(benchmark::State &state)
{
    std::int64_t zone = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Tokens::zoneColor(zone, 7, ColorScheme::dark));
        zone = zone % 7 + 1;
    }
}
BENCHMARK(zoneColor);

// The worst case of a lift: no step reaches the minimum.
static void liftUnreachable(benchmark::State &state)
{
    const QColor panel(0x17, 0x1B, 0x1F);
    for (auto _ : state)
        benchmark::DoNotOptimize(Tokens::lift(panel, panel, 22));
}
BENCHMARK(liftUnreachable);

static void cockpitTexts(benchmark::State &state)
{
    double t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format::clock(t));
        benchmark::DoNotOptimize(Format::watts(t * 0.37));
        benchmark::DoNotOptimize(Format::pct(t * 0.011, 1));
        t += 1;
    }
}
BENCHMARK(cockpitTexts);
