// The design values computed while drawing: the ride screen's layout on every
// layout pass, zone colours for every zone-coloured element, and the cockpit
// texts on every frame; the start-up font registration, a face on every text
// binding, and one software-rendered frame of shared components.

#include "app/support/Design.h"
#include "app/support/Snapshot.h"
#include "design/Fonts.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "design/WorkoutLayout.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>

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

namespace {

// The font and scene benchmarks need a GUI application; made on first use.
void ensureApplication()
{
    static QGuiApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        taldo::app::Snapshot::useSoftwareRenderer();
        static int argc = 1;
        static char name[] = "bench_DesignBench";
        static char *argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

} // namespace

// The whole generated set, embedded, as at start-up.
static void registerFonts(benchmark::State &state)
{
    ensureApplication();
    for (auto _ : state) {
        const auto count = Fonts::register_();
        if (count != 17)
            state.SkipWithError("the generated fonts are not embedded: run scripts/make-fonts");
        state.PauseTiming();
        QFontDatabase::removeAllApplicationFonts();
        state.ResumeTiming();
    }
}
BENCHMARK(registerFonts)->Unit(benchmark::kMillisecond);

static void displayFont(benchmark::State &state)
{
    ensureApplication();
    if (!QFontDatabase::hasFamily("Archivo"))
        Fonts::register_();
    for (auto _ : state)
        benchmark::DoNotOptimize(Fonts::display(32, FontWeight::heavy));
}
BENCHMARK(displayFont);

// One frame of twenty shared components drawn by the software renderer:
// with one figure changed (as in the cockpit), or with every component
// recoloured by a change of scheme.
static void softwareFrame(benchmark::State &state)
{
    ensureApplication();
    if (!QFontDatabase::hasFamily("Archivo"))
        Fonts::register_();
    taldo::app::Snapshot snapshot(QSize(1280, 800), ColorScheme::dark);
    const bool loaded = snapshot.loadText(R"(
        import QtQuick
        import QtQuick.Layouts
        import Taldo.Design
        Item {
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12
                TaldoHeading { text: "Entrenamiento" }
                RowLayout {
                    TaldoLabel { text: "potencia" }
                    Chip { text: "neutral" }
                    Chip { text: "accent"; tone: Design.Accent }
                    Chip { text: "bad"; tone: Design.Bad }
                    Chip { text: "good"; tone: Design.Good }
                    DataAgeDot { ageSeconds: 0.4 }
                    DataAgeDot { ageSeconds: 2 }
                }
                RowLayout {
                    MonoValue { objectName: "power"; unit: "W"; size: 64 }
                    MonoValue { value: "92"; unit: "rpm"; size: 64 }
                    MonoValue { value: "1:02:03"; size: 64 }
                }
                Card { TaldoLabel { text: "tarjeta" } }
                Card { raised: true; MonoValue { value: "87.5"; unit: "%"; size: 28 } }
                RowLayout {
                    PrimaryButton { title: "Empezar" }
                    SecondaryButton { title: "Cancelar" }
                    PrimaryButton { title: "Saltar"; enabled: false }
                }
                Banner { text: "Sin conexión"; tone: Design.Warn }
                Banner { text: "Error al subir"; tone: Design.Bad; action: ({ title: "Reintentar", run: function () {} }) }
            }
        })", QStringLiteral("bench.qml"));
    if (!loaded) {
        state.SkipWithError(qPrintable(snapshot.errors().join('\n')));
        return;
    }
    QObject *power = snapshot.root()->findChild<QObject *>("power");
    auto *design = snapshot.view().engine()->singletonInstance<taldo::app::Design *>(
        qmlTypeId("Taldo.Design", 1, 0, "Design"));
    const bool everything = state.range(0) == 1;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (everything)
            design->setScheme(frame % 2 ? taldo::app::Design::Light : taldo::app::Design::Dark);
        else
            power->setProperty("value", QString::number(200 + frame % 200));
        benchmark::DoNotOptimize(snapshot.grab());
    }
}
BENCHMARK(softwareFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
