// Hostile workout files of 10 MB each, as an attacker would send them: far
// more items than a workout may hold, or content the readers must go through
// whole. Every reader must refuse (or read) them quickly and keep little of
// them: the counters give the peak heap above the input, Qt's allocations
// included (malloc itself is counted here).

#include "core/fit/FitCRC.h"
#include "core/fit/FitWorkoutReader.h"
#include "core/import/MRCImporter.h"
#include "core/import/ZWOImporter.h"
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "sync/WorkoutFiles.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <string>
#include <vector>

extern "C" {
// The program's malloc family is replaced by wrappers that count live and peak bytes and pass the
// work on to these glibc functions. Builders then make an input of about 10 MB for one format, a
// helper per format wraps the reader's call, and measure runs it, accepts a StructureError and
// reports the peak above the starting level. The benchmarks at the end differ in the piece they
// repeat and in what surrounds it. Inputs are built before the timed loop, so neither their making
// nor their own memory is counted.
void *__libc_malloc(std::size_t);
void *__libc_calloc(std::size_t, std::size_t);
void *__libc_realloc(void *, std::size_t);
void __libc_free(void *);
void *__libc_memalign(std::size_t, std::size_t);
}

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Adds a block to the live count, raises the peak if needed and hands the pointer back, so a
// wrapper can return its result directly. Null, a failed request, passes through uncounted.
void *counted(void *p)
{
    if (p) {
        const std::size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
        std::size_t peak = peakBytes.load();
        // When another thread changes the peak first, the exchange fails, loads the newer value
        // and compares again, so the peak never drops here.
        while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

// Must run before the block is released, because the size is read from the block itself.
void uncount(void *p)
{
    if (p)
        liveBytes.fetch_sub(malloc_usable_size(p));
}

} // namespace

extern "C" {
// Calling the __libc_ functions avoids endless recursion, since malloc now means this very
// function. C linkage lets the definition take the library's place for shared libraries such as Qt
// as well.
void *malloc(std::size_t size) { return counted(__libc_malloc(size)); }
void *calloc(std::size_t n, std::size_t size) { return counted(__libc_calloc(n, size)); }
void *realloc(void *p, std::size_t size)
{
    // The old size cannot be read once the block has moved, so it is taken off first. The peak
    // therefore sees the new size alone: growing from 1 MB to 2 MB counts as 2 MB, not 3.
    uncount(p);
    return counted(__libc_realloc(p, size));
}
void free(void *p)
{
    uncount(p);
    __libc_free(p);
}
void *memalign(std::size_t alignment, std::size_t size) { return counted(__libc_memalign(alignment, size)); }
void *aligned_alloc(std::size_t alignment, std::size_t size) { return counted(__libc_memalign(alignment, size)); }
int posix_memalign(void **out, std::size_t alignment, std::size_t size)
{
    *out = counted(__libc_memalign(alignment, size));
    // This function reports failure through its return value and not through errno.
    return *out ? 0 : ENOMEM;
}
}

namespace {

using namespace taldo::core;

// 10,485,760 bytes.
constexpr std::size_t tenMegabytes = 10u << 20;

// Adds whole units while the tail still fits, so the result never exceeds the limit by a unit cut
// short or a missing end. A unit of 7 bytes with no head or tail goes in 1,497,965 times and gives
// 10,485,755 bytes. The unit must not be empty, or the loop would not end.
std::string repeated(std::string_view head, std::string_view unit, std::string_view tail)
{
    std::string out(head);
    while (out.size() + unit.size() + tail.size() <= tenMegabytes)
        out += unit;
    out += tail;
    return out;
}

// A FIT file whose records are one definition of `global` with no fields and
// then data messages of one byte each.
std::vector<std::uint8_t> fitOfEmptyMessages(std::uint16_t global)
{
    // Two bytes are left for the checksum, so the file is exactly 10 MB. The zeros are the
    // messages: a record header of 0x00 is data of local type 0, and with no fields defined
    // nothing follows it.
    std::vector<std::uint8_t> out(tenMegabytes - 2, 0x00);
    // 0x40 opens a definition of local type 0; then come a reserved byte, 0 for little endian, the
    // global number with its low byte first and a field count of 0. For 27 the number is written
    // 1B 00.
    const std::uint8_t start[] = {14,  0x10, 0, 0, 0, 0, 0, 0, '.', 'F', 'I', 'T', 0, 0, // header
                                  0x40, 0, 0, static_cast<std::uint8_t>(global), static_cast<std::uint8_t>(global >> 8), 0};
    std::copy(std::begin(start), std::end(start), out.begin());
    // The header's size field leaves out the 14 header bytes and the checksum: 10,485,744, stored
    // from byte 4 on as F0 FF 9F 00.
    const auto size = static_cast<std::uint32_t>(out.size() - 14);
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    // Covers header and records, so it is computed after the size is filled in and before its own
    // two bytes are added, low byte first.
    const std::uint16_t crc = FitCRC::crc(out);
    out.push_back(static_cast<std::uint8_t>(crc));
    out.push_back(static_cast<std::uint8_t>(crc >> 8));
    return out;
}

// The first number rises by one per line, so no two points share a position. The last line may go
// a few bytes past the limit.
std::string mrcPoints()
{
    std::string out = "[COURSE HEADER]\n[END COURSE HEADER]\n[COURSE DATA]\n";
    for (int i = 0; out.size() < tenMegabytes; ++i)
        out += std::to_string(i) + " 50\n";
    return out;
}

std::vector<std::uint8_t> bytes(const std::string &s) { return {s.begin(), s.end()}; }

// Runs `read` on the input of `size` bytes; a refusal is the expected end.
void measure(benchmark::State &state, std::size_t size, const std::function<void()> &read)
{
    // Keeps the highest peak of all iterations, so one lighter run cannot hide a heavier one.
    std::size_t peakAbove = 0;
    for (auto _ : state) {
        const std::size_t before = liveBytes.load();
        peakBytes.store(before);
        // Only a StructureError counts as a refusal. Any other exception leaves the benchmark, so
        // a reader that fails in another way does not pass for one that refused.
        try {
            read();
        } catch (const StructureError &) {
        }
        peakAbove = std::max(peakAbove, peakBytes.load() - before);
    }
    state.counters["input_bytes"] = static_cast<double>(size);
    state.counters["peak_heap_bytes"] = static_cast<double>(peakAbove);
}

void fitBench(benchmark::State &state, std::uint16_t global)
{
    const auto file = fitOfEmptyMessages(global);
    measure(state, file.size(), [&] { benchmark::DoNotOptimize(FitWorkoutReader::read(file)); });
}

// block and close go around the whole run of units, which puts them inside one element; left
// empty, the units stand directly in the workout.
void zwoBench(benchmark::State &state, std::string_view unit, std::string_view block = "", std::string_view close = "")
{
    const auto file = bytes(repeated("<workout_file><sportType>bike</sportType><workout>" + std::string(block), unit,
                                     std::string(close) + "</workout></workout_file>"));
    measure(state, file.size(), [&] { benchmark::DoNotOptimize(ZWOImporter::parse(file)); });
}

void mrcBench(benchmark::State &state, const std::string &file)
{
    measure(state, file.size(), [&] { benchmark::DoNotOptimize(MRCImporter::parse(file, WorkoutOrigin::mrc)); });
}

void textBench(benchmark::State &state, const std::string &text)
{
    measure(state, text.size(), [&] { benchmark::DoNotOptimize(WorkoutText::parse(text)); });
}

// Goes through importWorkout with the format name json, so the choice of reader is part of what is
// measured.
void jsonBench(benchmark::State &state, const std::string &text)
{
    const auto file = bytes(text);
    measure(state, file.size(), [&] {
        benchmark::DoNotOptimize(
            taldo::sync::WorkoutFiles::importWorkout(file, "json", "Archivo", Instant{}));
    });
}

// 90 bytes, so with the comma between them a file holds more than 115,000 steps.
const std::string jsonStep =
    R"({"kind":"work","duration_s":60,"target":{"type":"power","lo":50,"hi":50,"unit":"pct_ftp"}})";

// Far more items than the limit: refused by their count, nothing past the
// limit converted.
void BM_FitEmptySteps(benchmark::State &state) { fitBench(state, 27); }
// 40 bytes per block, about 262,000 blocks.
void BM_ZwoSteadyBlocks(benchmark::State &state) { zwoBench(state, R"(<SteadyState Duration="60" Power="0.5"/>)"); }
void BM_MrcPoints(benchmark::State &state) { mrcBench(state, mrcPoints()); }
void BM_TextStepLines(benchmark::State &state) { textBench(state, repeated("", "1' 50%\n", "")); }
void BM_JsonItems(benchmark::State &state)
{
    jsonBench(state, repeated("[" + jsonStep, "," + jsonStep, "]"));
}
// The same steps as the bare list above, but inside an object with a name and a structure, the
// other shape a JSON workout can arrive in.
void BM_JsonExportedItems(benchmark::State &state)
{
    jsonBench(state, repeated(R"({"name":"Exportado","structure":[)" + jsonStep, "," + jsonStep, "]}"));
}

// Nothing to stop at: the whole input is read (but for the text events of
// one block, cut short at the notes a step may carry).
void BM_FitOtherMessages(benchmark::State &state) { fitBench(state, 20); }
void BM_ZwoIgnoredElements(benchmark::State &state) { zwoBench(state, R"(<MaxEffort Duration="1"/>)"); }
void BM_ZwoTextEventsInOneBlock(benchmark::State &state)
{
    // A single block is opened before the events and closed after them, so they all belong to it.
    zwoBench(state, R"(<textevent message="a"/>)", R"(<SteadyState Duration="60">)", "</SteadyState>");
}
void BM_ZwoDeepNesting(benchmark::State &state) { zwoBench(state, "<a>"); }
void BM_MrcCues(benchmark::State &state)
{
    // The course itself is two points; the bulk is cues with the same time and the same text.
    mrcBench(state, repeated("[COURSE DATA]\n0 50\n10 50\n[COURSE TEXT]\n", "30 \"a\"\n", ""));
}
// No line break anywhere, so the whole text is one line of many words; the next benchmark makes it
// one huge word instead.
void BM_TextOneLongLine(benchmark::State &state) { textBench(state, repeated("10'", " rest", "")); }
void BM_TextOneLongWord(benchmark::State &state) { textBench(state, repeated("10' ", "a", "")); }
void BM_JsonOneLongNote(benchmark::State &state)
{
    // The tail closes the string, the object and the list, so this is complete JSON whose size
    // lies in one note.
    jsonBench(state, repeated(R"([{"kind":"work","duration_s":60,"notes":")", "a", "\"}]"));
}
// Nearly 1.5 million steps inside one repeat: the closing bracket comes at the very end, and
// unrolling the block would triple them.
void BM_TextLongRepeatBlock(benchmark::State &state) { textBench(state, repeated("3x (\n", "1' 50%\n", ")\n")); }

BENCHMARK(BM_FitEmptySteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZwoSteadyBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MrcPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextStepLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonExportedItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitOtherMessages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZwoIgnoredElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZwoTextEventsInOneBlock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZwoDeepNesting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MrcCues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOneLongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextOneLongWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonOneLongNote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLongRepeatBlock)->Unit(benchmark::kMillisecond);

} // namespace
