// Parse, validate, compile and print a workout of 200 top-level items.

#include "core/structure/StructureValidator.h"
#include "core/structure/TimelineCompiler.h"
#include "core/structure/WorkoutText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace taldo::core;

// 200 items: plain steps of every target kind, ramps and repeats.
std::string workoutText()
{
    const char *lines[] = {
        "10' rampa 50-75% @85-95rpm warmup -- Calentamiento // suave, sin prisa",
        "3x (4' 105-110% @95 -- Umbral / 2' 55% rest -- Recupera)",
        "5km 75% -- Tramo largo",
        "1:30 250w erg",
        "10' hr 140-150 -- Pulso",
        "30\" 180-220% all-out -- Sprint",
        "8x 30s 150% / 30s 50% rest",
        "5' fc 85-90% sin-erg",
    };
    std::string text;
    // The eight lines are taken in turn, so each appears 25 times, on a line of its own.
    for (int i = 0; i < 200; ++i) {
        text += lines[i % 8];
        text += '\n';
    }
    return text;
}

// Each iteration starts again from the text, and the one parsed structure feeds validation,
// compiling and printing.
void BM_ParseValidateCompilePrint(benchmark::State &state)
{
    const std::string text = workoutText();
    // The text mixes relative targets, such as 75%, with absolute ones, such as 250w; compile gets
    // the thresholds along with the structure.
    const Thresholds thresholds{.ftp_w = 250, .lthr = 170, .hr_max = 190};
    for (auto _ : state) {
        const auto structure = WorkoutText::parse(text);
        StructureValidator::validate(structure);
        const auto program = TimelineCompiler::compile(structure, thresholds, LiveRules{}, "Bench", "library", "2025-03-04");
        const auto printed = WorkoutText::render(structure);
        benchmark::DoNotOptimize(program.steps.data());
        benchmark::DoNotOptimize(printed.data());
    }
    // Must agree with the number of lines workoutText makes, or the item rate is wrong.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ParseValidateCompilePrint)->Unit(benchmark::kMicrosecond);

// Uses the same text as the full chain, so the two times can be compared to see parsing's share.
void BM_Parse(benchmark::State &state)
{
    const std::string text = workoutText();
    for (auto _ : state)
        benchmark::DoNotOptimize(WorkoutText::parse(text));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond);

void BM_ServerStructureRefusedByCount(benchmark::State &state)
{
    // Parsed once outside the loop, so only the conversion is timed.
    const auto structure = WorkoutText::parse(workoutText());
    for (auto _ : state) {
        // An exception from the conversion is expected and dropped so that the loop goes on.
        // Throwing and catching it is part of the measured time.
        try {
            benchmark::DoNotOptimize(TimelineCompiler::toTaldoStructure(structure));
        } catch (const std::exception &) {
        }
    }
}
BENCHMARK(BM_ServerStructureRefusedByCount)->Unit(benchmark::kMicrosecond);

} // namespace
