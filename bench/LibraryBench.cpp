// The library screen's hot paths: a refresh of a large library, the estimate
// line of every row, a keystroke's parse in the editor and the duration
// field's reading.

#include "app/models/AppModel.h"
#include "app/models/LibraryModel.h"
#include "app/models/WorkoutDraft.h"
#include "app/screens/library/DurationFormat.h"
#include "app/screens/library/EstimateLine.h"
#include "app/support/AppEnvironment.h"
#include "core/structure/WorkoutText.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "sync/MemorySecretStore.h"

#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace taldo;
using namespace std::chrono_literals;

// The app model registers the application's fonts at start: that needs a
// graphical application, here on the offscreen platform.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

class IdleHost final : public app::RideHost {
public:
    bool hasCore() const override { return false; }
    bool isStarting() const override { return false; }
};

QCoro::Task<sync::SecretStoreChoice> memoryStore(bool, runtime::Clock &)
{
    co_return sync::SecretStoreChoice{std::make_shared<sync::MemorySecretStore>(), false, std::nullopt};
}

// Eight kinds of line: ramps, repeats, distance, watts, heart rate, sprints.
const char *const kLines[] = {
    "10' rampa 50-75% @85-95rpm warmup -- Calentamiento",
    "3x (4' 105-110% @95 -- Umbral / 2' 55% rest -- Recupera)",
    "5km 75% -- Tramo largo",
    "1:30 250w erg",
    "10' hr 140-150 -- Pulso",
    "30\" 180-220% all-out -- Sprint",
    "8x 30s 150% / 30s 50% rest",
    "5' 60%",
};

std::string workoutText(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += kLines[i % 8];
        text += '\n';
    }
    return text;
}

core::LibraryWorkout workout(int i)
{
    core::LibraryWorkout w;
    w.id = core::Uuid::random();
    w.name = "Entrenamiento " + std::to_string(i);
    w.sport = "cycling";
    w.folder = "Carpeta " + std::to_string(i % 12);
    w.tags = {"umbral", "base"};
    w.revision = 1;
    w.created_at = core::Instant{1000};
    w.updated_at = core::Instant{1000};
    w.structure = core::WorkoutText::parse(workoutText(12 + i % 8));
    return w;
}

// A started guest partition holding 1,000 workouts, and its library model.
struct Library {
    Library()
    {
        ensureApplication();
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        app::AppEnvironment env;
        env.defaults = std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
        env.defaults->setValue("taldo.startAsGuest", true);
        env.clock = clock;
        env.beeper = std::make_shared<app::SilentBeeper>();
        env.alert = [] {};
        env.secretStore = memoryStore;
        model = std::make_unique<app::AppModel>(std::move(env), host);
        runtime::syncWait(model->start());
        for (int i = 0; i < 1000; ++i)
            runtime::syncWait(model->library()->save(workout(i)));
        library = std::make_shared<app::LibraryModel>(*clock);
    }
    ~Library()
    {
        library.reset();
        model.reset();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

    QTemporaryDir dir;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    IdleHost host;
    std::unique_ptr<app::AppModel> model;
    std::shared_ptr<app::LibraryModel> library;
};

void BM_Refresh1000(benchmark::State &state)
{
    Library fixture;
    for (auto _ : state) {
        runtime::syncWait(fixture.library->refresh(*fixture.model));
        benchmark::DoNotOptimize(fixture.library->workouts().data());
    }
    state.counters["workouts"] = static_cast<double>(fixture.library->workouts().size());
}
BENCHMARK(BM_Refresh1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EstimateLines1000(benchmark::State &state)
{
    std::vector<core::LocalStructure> structures;
    for (int i = 0; i < 1000; ++i)
        structures.push_back(workout(i).structure);
    for (auto _ : state)
        for (const auto &structure : structures)
            benchmark::DoNotOptimize(app::EstimateLine::text(structure, 250.0));
}
BENCHMARK(BM_EstimateLines1000)->Unit(benchmark::kMillisecond);

// A keystroke in a 200-line workout: the new text, then the delayed parse.
void BM_SetTextAndParse200(benchmark::State &state)
{
    ensureApplication();
    runtime::ManualClock clock;
    const std::string text = workoutText(200);
    app::WorkoutDraft draft(workout(0), std::nullopt, clock);
    bool odd = false;
    for (auto _ : state) {
        draft.setText(odd ? text : text + " ");
        odd = !odd;
        draft.parseNow();
        benchmark::DoNotOptimize(draft.workout().structure.items.data());
    }
    clock.advance(1s);
}
BENCHMARK(BM_SetTextAndParse200)->Unit(benchmark::kMicrosecond);

void BM_DurationSeconds100000(benchmark::State &state)
{
    const char *const forms[] = {"90", "1:30", "1:00:00", "1h 30min", "5'30\"", "90s", "45\"", "2,5", "1h05'", "x"};
    std::vector<std::string> texts;
    for (int i = 0; i < 100'000; ++i)
        texts.push_back(forms[i % 10]);
    for (auto _ : state)
        for (const auto &t : texts)
            benchmark::DoNotOptimize(app::DurationFormat::seconds(t));
}
BENCHMARK(BM_DurationSeconds100000)->Unit(benchmark::kMillisecond);

} // namespace
