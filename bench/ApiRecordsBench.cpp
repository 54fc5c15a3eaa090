/*
 * Times the JSON path of two API records: text to typed record for a ride list and for one
 * activity, and record back to text for the list. Two builders assemble the text from constants
 * and loop counters, so every run decodes the same input. They are called before the timed loops,
 * which leaves the cost of building out of the figures.
 */
#include "api/models/ActivityDetail.h"
#include "api/models/TrainerRidesOut.h"
#include "core/support/RecordCoding.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using taldo::core::json::Json;
namespace json = taldo::core::json;

// The ride list the mirror reads: 300 rides, each with a distance and its road.
std::string rideList()
{
    Json value = {{"value", 75.5}, {"unit", "kg"}, {"source", "profile"}, {"date", "2024-01-01"}};
    Json road = {{"mass_kg", 84}, {"method", "profile"}};
    // Copies the same value object under six keys, which makes 300 × 6 = 1,800 of them in the
    // whole list and gives the decoder its nested work.
    for (const char *key : {"rider_kg", "bike_kg", "cda_m2", "crr", "eta", "rho_kg_m3"})
        road[key] = value;
    Json items = Json::array();
    // Apart from the id, ride-0 to ride-299, the rides are identical.
    for (int i = 0; i < 300; ++i)
        items.push_back({{"id", "ride-" + std::to_string(i)},
                         {"kind", "workout"},
                         {"on", "2024-03-05"},
                         {"start_time", "2024-03-05T18:00:00+01:00"},
                         {"avg_power_w", 201.5},
                         {"avg_hr", 141},
                         {"kj", 720.25},
                         {"tss", 64.1},
                         {"name", "Umbral 3x12"},
                         {"distance", {{"distance_m", 30123.4}, {"source", "virtual"}, {"road", road}}}});
    return json::dump(Json{{"items", items}});
}

// One activity with 60 laps and 20 findings with earlier marks.
std::string activity()
{
    Json laps = Json::array();
    // Laps follow each other without gaps: the last, idx 59, starts at 3540 s, and 60 s more
    // reaches the activity's duration_s of 3600.
    for (int i = 0; i < 60; ++i)
        laps.push_back({{"idx", i}, {"start_s", i * 60}, {"trigger", "time"}, {"avg_power", 200.5}, {"avg_hr", 140}});
    Json findings = Json::array();
    // Each finding nests a previous mark, 290 against the current 300, so the inner object is
    // decoded twenty times too.
    for (int i = 0; i < 20; ++i)
        findings.push_back({{"current", true}, {"kind", "pr"}, {"label", "20 min"}, {"source", "power"}, {"value", 300},
                            {"previous", {{"date", "2023-01-01"}, {"origin", "activity"}, {"unit", "W"}, {"value", 290}}}});
    return json::dump(Json{{"duplicates", Json::array()}, {"duration_s", 3600}, {"findings", findings},
                           {"id", "act-1"}, {"indoor", true},
                           {"ingest", {{"devices", Json::array()}, {"imported_at", "t"}}}, {"laps", laps},
                           {"source", "fit"}, {"sport", "ride"}, {"start_time", "t"}, {"sync", "synced"},
                           {"tss_from", Json::array()}, {"distance_m", 40000}});
}

void DecodeRideList(benchmark::State &state)
{
    const std::string text = rideList();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::decodeText<taldo::api::TrainerRidesOut>(text));
    // The product is unsigned, because size() is, and is cast back to the signed type the setter
    // takes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeRideList);

void EncodeRideList(benchmark::State &state)
{
    // Decoding the list first yields a filled record to encode; this happens once, outside the
    // timing.
    const auto rides = json::decodeText<taldo::api::TrainerRidesOut>(rideList());
    for (auto _ : state)
        benchmark::DoNotOptimize(json::encodeText(rides));
}
BENCHMARK(EncodeRideList);

void DecodeActivityDetail(benchmark::State &state)
{
    const std::string text = activity();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::decodeText<taldo::api::ActivityDetail>(text));
    // Turns the time into bytes per second, comparable with the ride list although the two texts
    // differ in length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(DecodeActivityDetail);

} // namespace
