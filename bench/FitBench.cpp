// A four-hour ride: 14,400 samples with two power sources, two heart-rate
// straps and temperatures (developer fields), 20 laps and 10 pauses.
// Encoding it (CRC included) and reading it back (CRC check and ride
// distance), with the peak heap the encoder takes above its input.

#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitSessionReader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// The global operator new and delete are replaced so that this program keeps a count of its live
// heap bytes and their peak. A synthetic ride is built once and shared by two benchmarks: one
// encodes it and reports the peak above the level at the start, the other reads the distance back
// from an encoded copy. The counters are atomic because allocations may come from more than one
// thread.
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void noteAllocated(void *p)
{
    if (!p)
        return;
    // fetch_add returns the count before the addition, so the size is added again to get the new
    // one. The usable size is taken because delete can ask for the same figure from the pointer
    // alone, which keeps both sides in balance.
    const std::size_t now = liveBytes.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = peakBytes.load();
    // A failed exchange loads the current peak into peak and the test is repeated. With now at 500
    // and another thread just having stored 600, the loop ends without lowering it.
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// operator new must not return null, even for zero bytes, so at least one byte is requested and a
// failure throws. The default array form calls this one and is counted too.
void *operator new(std::size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    noteAllocated(p);
    return p;
}

void operator delete(void *p) noexcept
{
    // The size has to be read before free, since the block may not be touched afterwards. Deleting
    // null is allowed and counts nothing.
    if (p)
        liveBytes.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept { operator delete(p); }

namespace {

using namespace taldo::core;

// All values derive from the index, so each run encodes the same ride. There is one sample per
// second, with t in milliseconds.
FitActivity fourHourRide()
{
    constexpr std::int64_t t0 = 1'700'000'000'000;
    constexpr int seconds = 14'400;
    FitActivity a{};
    a.start = t0;
    a.serial = 42;
    a.softwareVersion = 1;
    a.productName = "TALDO Trainer";
    a.devices = {FitDevice{"Rodillo", "trainer", "Acme", "T2"}, FitDevice{"Pedales", "power", "Acme", "P1"},
                 FitDevice{"Banda", "heart_rate", {}, {}}, FitDevice{"Banda 2", "heart_rate_2", {}, {}}};
    a.samples.reserve(seconds);
    for (int i = 0; i < seconds; ++i) {
        FitSample s{};
        s.t = t0 + static_cast<std::int64_t>(i) * 1000;
        s.power_w = 150 + i % 200;
        s.hr_bpm = 120 + i % 50;
        s.cadence_rpm = 85 + i % 10;
        s.speed_ms = 9.0 + (i % 30) * 0.1;
        s.distance_m = 9.5 * i;
        s.power_by = SourceReadings{{"trainer", 150 + i % 200}, {"power", 148 + i % 200}};
        s.hr_by = SourceReadings{{"heart_rate", 120 + i % 50}, {"heart_rate_2", 121 + i % 50}};
        // The power source changes every half hour, which gives eight stretches in four hours.
        s.src = SourceStamp{i % 3600 < 1800 ? "trainer" : "power", "trainer", "heart_rate", {}};
        s.core_c = 37.5;
        s.skin_c = 34.0;
        s.room_c = 21.0;
        a.samples.push_back(std::move(s));
    }
    // 20 laps of 720 s join end to end and fill the 14,400 s exactly.
    for (int k = 0; k < 20; ++k)
        a.laps.push_back(FitLap{t0 + k * 720'000, t0 + (k + 1) * 720'000, k, LapTrigger::time});
    // Each pause lasts 59.5 s and starts halfway between two samples; the last one ends at 12,760
    // s, inside the ride.
    for (int k = 0; k < 10; ++k)
        a.pauses.push_back(Pause{t0 + k * 1'400'000 + 100'500, t0 + k * 1'400'000 + 160'000});
    return a;
}

// Built on the first call. Both benchmarks ask for it before their loop, so its cost stays out of
// the time and the peak.
const FitActivity &ride()
{
    static const FitActivity a = fourHourRide();
    return a;
}

void BM_EncodeFourHourRide(benchmark::State &state)
{
    const FitActivity &a = ride();
    std::size_t size = 0;
    std::size_t peakAbove = 0;
    for (auto _ : state) {
        const std::size_t before = liveBytes.load();
        // Lowering the peak to the present level forgets earlier allocations, the ride's own
        // included.
        peakBytes.store(before);
        auto bytes = FitActivityEncoder::encode(a);
        // The encoded file is still held at this point, so its buffer is part of the peak. The
        // counters show the last iteration.
        peakAbove = peakBytes.load() - before;
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["peak_heap_bytes"] = static_cast<double>(peakAbove);
    state.counters["peak_per_file"] = static_cast<double>(peakAbove) / static_cast<double>(size);
}
BENCHMARK(BM_EncodeFourHourRide)->Unit(benchmark::kMillisecond);

void BM_ReadFourHourRideDistance(benchmark::State &state)
{
    // Encoding happens once, outside the loop; the timing covers reading alone.
    const auto bytes = FitActivityEncoder::encode(ride());
    for (auto _ : state) {
        auto distance = FitSessionReader::totalDistance_m(bytes);
        benchmark::DoNotOptimize(distance);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadFourHourRideDistance)->Unit(benchmark::kMillisecond);

} // namespace
