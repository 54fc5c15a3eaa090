// The ride cockpit at display rate: one frame of every face from one
// snapshot with the painted items painted into images as the software
// backend does, and two hours of 60 Hz frames (after ten minutes that fill
// the history) whose snapshot changes each second, with the heap in use
// compared after the first minute and after the hour, then over the second
// hour, and the allocations per frame counted. Qt's glyph and text caches
// grow the first time a text is drawn (a new step's title): the second hour,
// which draws nothing new, shows whether anything else grows.

#include "app/screens/cockpit/Cockpit.h"
#include "app/screens/cockpit/InfoGlyphItem.h"
#include "app/screens/cockpit/ProfileBarItem.h"
#include "app/screens/cockpit/RollingChartItem.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"
#include "design/WorkoutLayout.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include <benchmark/benchmark.h>

namespace {
std::atomic<std::uint64_t> allocations{0};
}

void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace taldo;
using namespace taldo::app;

void ensureApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        Snapshot::useSoftwareRenderer();
        static int argc = 1;
        static char name[] = "bench_CockpitBench";
        static char *argv[] = {name, nullptr};
        auto *made = new QGuiApplication(argc, argv);
        design::Fonts::register_();
        return made;
    }();
    (void)app;
}

core::ProgramStep erg(double duration, std::int64_t watts, const char *kind)
{
    core::ProgramStep s;
    s.kind = kind;
    s.duration_s = duration;
    s.erg_w = watts;
    return s;
}

core::TrainerProgram rideProgram()
{
    core::TrainerProgram p;
    p.ftp_used_w = 250;
    p.steps.push_back(erg(600, 150, "warmup"));
    for (int i = 0; i < 8; ++i) {
        p.steps.push_back(erg(240, 270, "work"));
        p.steps.push_back(erg(120, 140, "rest"));
    }
    p.steps.push_back(erg(600, 130, "cooldown"));
    return p;
}

// The ride at second `t`: the snapshot the session publishes and the ride
// host's history of the last 600 seconds, kept in place.
struct Ride {
    core::TrainerProgram program = rideProgram();
    CockpitFrame frame;

    void at(std::int64_t t)
    {
        auto &s = frame.snapshot.emplace();
        s.player.status = core::PlayerStatus::running;
        s.player.elapsed = t;
        std::int64_t left = t;
        std::size_t i = 0;
        while (i + 1 < program.steps.size() && left >= static_cast<std::int64_t>(*program.steps[i].duration_s))
            left -= static_cast<std::int64_t>(*program.steps[i++].duration_s);
        s.player.step = static_cast<std::int64_t>(i);
        s.player.stepElapsed = left;
        s.player.stepLength = static_cast<std::int64_t>(*program.steps[i].duration_s);
        s.player.setpoint = program.steps[i].erg_w;
        s.current = program.steps[i];
        if (i + 1 < program.steps.size())
            s.next = program.steps[i + 1];
        s.remaining = *s.player.stepLength - left;
        s.power3s = static_cast<double>(*s.player.setpoint) + static_cast<double>(t % 7) - 3;
        s.dataAge_s = 0.3;
        s.latest.power_w = *s.player.setpoint;
        s.latest.cadence_rpm = 90;
        s.latest.hr_bpm = 140 + t % 20;
        s.effectiveControl = "ERG " + std::to_string(*s.player.setpoint) + " W";
        s.channels[session::Channel::power] = {{ble::SensorSlot::trainer, "Revavez", s.latest.power_w}};
        s.active[session::Metric::power] = ble::SensorSlot::trainer;
        if (frame.history.size() >= 600)
            frame.history.erase(frame.history.begin());
        frame.history.push_back({.t = t, .power = s.latest.power_w, .target = s.player.setpoint, .hr = s.latest.hr_bpm});
        frame.tiles = {{.title = "Cadencia", .value = "90", .unit = "rpm", .size = 48},
                       {.title = "FC", .value = std::to_string(*s.latest.hr_bpm), .unit = "ppm", .size = 48}};
        frame.strip = {{.label = "W′ bal", .value = "18,2", .unit = "kJ"},
                       {.label = "Distancia", .value = std::to_string(t / 100), .unit = "km"}};
    }
};

// The cockpit's painted items at their sizes in the 1280 × 800 window.
struct Painted {
    ProfileBarItem profile;
    RollingChartItem chart;
    InfoGlyphItem glyph;
    QImage profileImage, chartImage, glyphImage;

    explicit Painted(const design::WorkoutLayout &layout)
    {
        profile.setSize({1248, layout.profile});
        chart.setSize({1248, layout.chart});
        glyph.setSize({layout.text.label, layout.text.label});
        profileImage = QImage(profile.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        chartImage = QImage(chart.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        glyphImage = QImage(glyph.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    }

    static void paint(QQuickPaintedItem &item, QImage &image)
    {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint(&painter);
    }

    // Hands the items their input; paints those that asked for it.
    void frame(const Cockpit &cockpit, bool everything)
    {
        const int before = profile.updates() + chart.updates();
        profile.setProfile(cockpit.profile());
        chart.setPoints(cockpit.history());
        const bool moved = profile.updates() + chart.updates() != before;
        if (everything || moved) {
            paint(profile, profileImage);
            paint(chart, chartImage);
        }
        if (everything)
            paint(glyph, glyphImage);
    }
};

void cockpitFrame(benchmark::State &state)
{
    ensureApplication();
    const auto layout = design::WorkoutLayout::forAvailable({1280, 800}, false);
    Cockpit cockpit;
    cockpit.setProgram(rideProgram());
    cockpit.setLayout(layout);
    Painted painted(layout);
    Ride ride;
    for (std::int64_t t = 1; t <= 600; ++t)
        ride.at(t);
    std::int64_t t = 600;
    for (auto _ : state) {
        ride.at(++t);  // a new snapshot every frame: nothing is skipped
        cockpit.setFrame(ride.frame);
        painted.frame(cockpit, true);
        benchmark::DoNotOptimize(painted.chartImage.constBits());
    }
}
BENCHMARK(cockpitFrame)->Unit(benchmark::kMillisecond);

void longRide(benchmark::State &state)
{
    ensureApplication();
    const auto layout = design::WorkoutLayout::forAvailable({1280, 800}, false);
    for (auto _ : state) {
        Cockpit cockpit;
        cockpit.setProgram(rideProgram());
        cockpit.setLayout(layout);
        Painted painted(layout);
        Ride ride;
        // Ten minutes already ridden: the history holds its 600 points.
        for (std::int64_t t = 1; t <= 600; ++t) {
            ride.at(t);
            cockpit.setFrame(ride.frame);
            painted.frame(cockpit, false);
        }
        std::size_t afterMinute = 0;
        std::uint64_t allocationsAtMinute = 0;
        std::size_t afterHour = 0;
        constexpr std::int64_t hour = 216'000;
        for (std::int64_t frame = 0; frame < 2 * hour; ++frame) {
            if (frame % 60 == 0)
                ride.at(601 + frame / 60);
            cockpit.setFrame(ride.frame);
            painted.frame(cockpit, false);
            if (frame == 3600) {
                afterMinute = mallinfo2().uordblks;
                allocationsAtMinute = allocations.load();
            }
            if (frame == hour)
                afterHour = mallinfo2().uordblks;
        }
        const std::size_t afterTwoHours = mallinfo2().uordblks;
        const auto kib = [](std::size_t from, std::size_t to) {
            return (static_cast<double>(to) - static_cast<double>(from)) / 1024.0;
        };
        const auto measured = static_cast<double>(2 * hour - 3600);
        state.counters["heapGrowthKiB"] = kib(afterMinute, afterHour);
        state.counters["heapGrowthSecondHourKiB"] = kib(afterHour, afterTwoHours);
        state.counters["allocsPerFrame"] = static_cast<double>(allocations.load() - allocationsAtMinute) / measured;
    }
}
BENCHMARK(longRide)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
