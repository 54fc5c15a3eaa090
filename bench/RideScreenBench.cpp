// The ride screen's rules for one displayed snapshot (header, banners,
// control bar, finish question, the four ride-screen tiles and the metric
// strip), as they run on every frame that brings a new snapshot, and the
// synthesis of the five ride tones, as the first play of each costs.

#include "app/screens/workout/BannerItem.h"
#include "app/screens/workout/ConfirmBar.h"
#include "app/screens/workout/ControlsBar.h"
#include "app/screens/workout/RideHeader.h"
#include "app/screens/workout/RideStrip.h"
#include "app/screens/workout/RideTiles.h"
#include "app/screens/workout/ToneBeeper.h"
#include "design/WorkoutLayout.h"

#include <benchmark/benchmark.h>

namespace {

using namespace taldo;
using namespace taldo::app;

session::SensorView sensor(ble::SensorSlot slot, std::string name, std::int64_t battery)
{
    session::SensorView v;
    v.slot = slot;
    v.name = std::move(name);
    v.status = ble::DeviceStatus::connected;
    v.battery = battery;
    return v;
}

// A busy ride second: three sensors with batteries, two sources per tile,
// a backup in force, power match, a current step with a cadence range, a
// road, fuel, W′ and both temperatures.
session::Snapshot busySnapshot()
{
    session::Snapshot s;
    s.player.status = core::PlayerStatus::running;
    s.player.elapsed = 1834;
    s.player.lap = 3;
    s.player.lapElapsed = 214;
    core::ProgramStep step;
    step.kind = "work";
    step.duration_s = 480;
    step.erg_w = 260;
    step.cadence_lo = 88;
    step.cadence_hi = 95;
    s.current = step;
    s.remaining = 266;
    s.reading.cadence_rpm = 91;
    s.reading.hr_bpm = 152;
    s.latest = s.reading;
    s.stepAvgW = 258.4;
    s.wbal = 14250;
    s.fuel = session::Fuel{22.4, 71.8, 11.2, 35.9};
    s.distance_m = 15234;
    s.speed_ms = 9.4;
    s.distanceEstimated = true;
    s.powerMatch = {true, true, session::MatchState::tracking, 6, "Pedales izquierdo"};
    s.temps.core_c = 38.2;
    s.temps.room_c = 21.5;
    const ble::SensorSlot strap{ble::SensorKind::heart_rate, 1}, meter{ble::SensorKind::power, 1},
        cadence{ble::SensorKind::cadence, 1};
    s.sensors = {sensor(ble::SensorSlot::trainer, "Rodillo", 80), sensor(meter, "Pedales", 55),
                 sensor(strap, "Banda", 18), sensor(cadence, "Sensor de cadencia", 90)};
    s.sensors[0].cadenceRoute = ble::CadenceRoute::ftms;
    s.channels[session::Channel::power] = {{ble::SensorSlot::trainer, "Revavez", 262}, {meter, "Pedales", 258}};
    s.channels[session::Channel::cadence] = {{cadence, "Sensor", 91}, {ble::SensorSlot::trainer, "Revavez", 90}};
    s.channels[session::Channel::hr] = {{strap, "Banda", 152}, {{ble::SensorKind::heart_rate, 2}, "Reloj", 151}};
    s.active = {{session::Metric::power, meter}, {session::Metric::cadence, cadence}, {session::Metric::hr, strap}};
    s.failover.backups = {{session::Metric::cadence, "Cadencia: revavez"}};
    return s;
}

core::TrainerProgram program()
{
    core::TrainerProgram p;
    p.title = "Umbral 3 × 8 min";
    p.total_s = 3600;
    p.hr_zones = {{"Z1", 0, 120}, {"Z2", 120, 140}, {"Z3", 140, 155}, {"Z4", 155, 170}, {"Z5", 170, std::nullopt}};
    p.wbal_model = core::WBalModel{"personal", 0.8, "athlete"};
    return p;
}

void BM_RideScreenPresenters(benchmark::State &state)
{
    const auto s = busySnapshot();
    const auto p = program();
    const auto rules = p.liveRules();
    const auto layout = design::WorkoutLayout::forAvailable({1240, 760}, false);
    const FixedGears gears;
    const std::optional<std::string> error = std::nullopt;
    for (auto _ : state) {
        auto header = RideHeader::make(s, p, layout.text);
        auto banners = BannerItem::items(s, error);
        auto bar = ControlsBar::make(s, false, true, rules, false);
        auto confirm = ConfirmBar::make(Confirm::finish, false);
        auto cadence = RideTiles::cadence(s, std::nullopt, gears, layout.mid, design::ColorScheme::dark);
        auto hr = RideTiles::hr(s, p, session::TileChoice::split(), layout.mid, layout.text, design::ColorScheme::dark);
        auto total = RideTiles::total(s, p, layout.mid);
        auto lap = RideTiles::lap(s, layout.mid);
        auto strip = RideStrip::metrics(s, p, std::nullopt);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(banners);
        benchmark::DoNotOptimize(bar);
        benchmark::DoNotOptimize(confirm);
        benchmark::DoNotOptimize(cadence);
        benchmark::DoNotOptimize(hr);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(lap);
        benchmark::DoNotOptimize(strip);
    }
}
BENCHMARK(BM_RideScreenPresenters)->Unit(benchmark::kMicrosecond);

void BM_FiveTonesSynthesised(benchmark::State &state)
{
    using Tone = Beeper::Tone;
    for (auto _ : state)
        for (const Tone tone : {Tone::countdown, Tone::step, Tone::done, Tone::cadenceAlert, Tone::cadenceBack}) {
            auto samples = ToneBeeper::sequence(ToneBeeper::notes(tone), ToneBeeper::gap(tone), ToneSink::sampleRate);
            benchmark::DoNotOptimize(samples);
        }
}
BENCHMARK(BM_FiveTonesSynthesised)->Unit(benchmark::kMicrosecond);

} // namespace
