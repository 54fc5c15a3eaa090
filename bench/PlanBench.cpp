// The plan screen's costs: loading the plan model from a partition holding
// 24 cached calendars of 42 days and 40 sessions each, and laying out the
// block chart of a 400-block workout.

#include "app/models/AppModel.h"
#include "app/models/PlanModel.h"
#include "app/screens/plan/WorkoutBlocksGeometry.h"
#include "app/support/AppEnvironment.h"
#include "core/plan/PlanHelpers.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "sync/MemorySecretStore.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace taldo;

QGuiApplication &application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

QCoro::Task<sync::SecretStoreChoice> memory(bool, runtime::Clock &)
{
    co_return sync::SecretStoreChoice{std::make_shared<sync::MemorySecretStore>(), false, std::nullopt};
}

class NoRide final : public app::RideHost {
public:
    bool hasCore() const override { return false; }
    bool isStarting() const override { return false; }
};

api::PlanCalendar calendarFrom(std::int64_t firstDay)
{
    namespace plan = core::PlanHelpers;
    api::PlanCalendar c;
    c.from = plan::iso(firstDay);
    c.to = plan::iso(firstDay + 41);
    for (int i = 0; i < 40; ++i) {
        api::PlanCalendarPlanned p;
        p.id = c.from + "-" + std::to_string(i);
        p.day = plan::iso(firstDay + i % 42);
        p.name = "Sesión " + std::to_string(i);
        p.key = i % 5 == 0;
        p.source = "taldo";
        p.compliance.status = "planned";
        c.planned.push_back(std::move(p));
        api::CalendarSession s;
        s.id = "a-" + p.id;
        s.day = plan::iso(firstDay + i % 42);
        s.duration_s = 3600;
        c.sessions.push_back(std::move(s));
    }
    for (int w = 0; w < 6; ++w) {
        api::PlanWeek week;
        week.start = plan::iso(firstDay + 7 * w);
        c.weeks.push_back(std::move(week));
    }
    return c;
}

void PlanModelLoad(benchmark::State &state)
{
    application();
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
    auto clock = std::make_shared<runtime::ManualClock>();
    app::AppEnvironment env;
    env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
    env.clock = clock;
    env.beeper = std::make_shared<app::SilentBeeper>();
    env.alert = [] {};
    env.secretStore = memory;
    NoRide host;
    app::AppModel model(std::move(env), host);
    runtime::syncWait(model.start());
    runtime::syncWait(model.continueAsGuest());
    const auto first = *core::PlanHelpers::dayNumber("2023-01-02");
    for (int i = 0; i < 24; ++i) {
        const auto calendar = calendarFrom(first + 14 * i);
        runtime::syncWait(model.cache()->put("calendar." + calendar.from + "." + calendar.to, calendar));
    }
    app::PlanModel plan(clock->wall());
    for (auto _ : state) {
        runtime::syncWait(plan.load(model));
        benchmark::DoNotOptimize(plan.planned().size());
    }
}
BENCHMARK(PlanModelLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BlockChartLayout(benchmark::State &state)
{
    std::vector<core::WorkoutBlock> blocks;
    for (int i = 0; i < 400; ++i) {
        core::WorkoutBlock b;
        b.start_s = i * 30.0;
        b.duration_s = 30;
        b.startLevel = 50 + i % 80;
        b.endLevel = i % 3 == 0 ? std::optional(60.0 + i % 70) : std::nullopt;
        b.zone = 1;
        b.group = i / 20;
        b.isOpen = i % 50 == 0;
        blocks.push_back(b);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(app::WorkoutBlocksGeometry::layout(blocks, QSizeF(380, 120),
                                                                    design::ColorScheme::dark));
}
BENCHMARK(BlockChartLayout)->Unit(benchmark::kMicrosecond);

} // namespace
