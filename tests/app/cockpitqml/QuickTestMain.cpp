// The cockpit's views under Qt Quick Test, offscreen, with the application's
// fonts. `fixture` hands the tests faces built in C++ and a reduce-motion
// setting whose desktop answer the test chooses.

#include "support/TestPaths.h"
#include "app/screens/cockpit/CountdownOverlay.h"
#include "app/screens/cockpit/MetricStripModel.h"
#include "app/screens/cockpit/MetricTile.h"
#include "app/screens/cockpit/ReduceMotion.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"
#include "design/WorkoutLayout.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace taldo::app::test {

// Answers as a desktop whose animations are on, off, or that has no portal.
class FakePreference : public MotionPreference {
public:
    // Set this before building a ReduceMotion on the fake; a request is answered with whatever it
    // holds at that moment.
    std::optional<bool> answer;
    // Calls `done` before returning, so a reader has its answer without a turn of the event loop.
    void readEnableAnimations(std::function<void(std::optional<bool>)> done) override { done(answer); }
};

class Fixture : public QObject {
    Q_OBJECT
public:
    // Declared before `motion`, which is built on it, so that it is destroyed after it.
    FakePreference preference;
    std::unique_ptr<ReduceMotion> motion;
    design::CockpitText text = design::WorkoutLayout::forAvailable({1280, 800}, false).text;

    // Builds the singleton QML reads from a desktop that answers `enabled`
    // (undefined: no portal). Call before the first use of ReduceMotion.
    Q_INVOKABLE void desktop(const QVariant &enabled)
    {
        // QML's undefined arrives as an invalid variant and null as a null one; both mean no
        // portal, while false remains a real answer.
        preference.answer = enabled.isValid() && !enabled.isNull() ? std::optional<bool>(enabled.toBool()) : std::nullopt;
        motion = std::make_unique<ReduceMotion>(preference);
        // The singleton gets a bare pointer; `motion` keeps the ownership.
        ReduceMotion::setInstance(motion.get());
    }
    Q_INVOKABLE bool reduceMotionFor(const QVariant &enabled)
    {
        // A local preference and a temporary ReduceMotion leave the instance set by `desktop` as
        // it is, so a test can try several answers in a row.
        FakePreference p;
        p.answer = enabled.isValid() && !enabled.isNull() ? std::optional<bool>(enabled.toBool()) : std::nullopt;
        return ReduceMotion(p).on();
    }

    Q_INVOKABLE QVariant cadenceTile(bool tappable)
    {
        MetricTile::Input in{.title = "Cadencia", .value = "92", .unit = "rpm", .size = 48,
                             .accessibilitySource = ", fuente Sensor",
                             .info = std::vector<std::string>{"Media de los últimos 3 s.", "Del sensor elegido."},
                             .tappable = tappable};
        return QVariant::fromValue(MetricTile::make(in, text, design::ColorScheme::dark));
    }
    Q_INVOKABLE QVariant staleCadenceTile()
    {
        // `value` is left out and `latest` and `age` are given instead: the last reading was 88,
        // 12.4 s ago.
        MetricTile::Input in{.title = "Cadencia", .unit = "rpm", .latest = "88", .age = 12.4, .size = 48,
                             .info = std::vector<std::string>{"Media de los últimos 3 s."}};
        return QVariant::fromValue(MetricTile::make(in, text, design::ColorScheme::dark));
    }
    Q_INVOKABLE QVariant strip()
    {
        // The entries differ on purpose in shape: FC has no info and TSS has no unit.
        return QVariant::fromValue(std::vector<StripMetric>{
            {.label = "W′ bal", .value = "18,2", .unit = "kJ", .info = std::vector<std::string>{"Energía sobre el CP."}},
            {.label = "FC", .value = "148", .unit = "ppm"},
            {.label = "TSS", .value = "42", .info = std::vector<std::string>{"Carga de la sesión."}}});
    }
    Q_INVOKABLE QVariant countdown(bool shown)
    {
        core::ProgramStep next;
        next.kind = "work";
        next.duration_s = 300;
        next.erg_w = 250;
        // Not shown is passed as no countdown at all; shown is the number 3 with a 300 s step at
        // 250 W to follow.
        return QVariant::fromValue(CountdownOverlay::make(shown ? std::optional(Countdown::number(3, next)) : std::nullopt,
                                                          60, text, design::ColorScheme::dark));
    }
};

// Qt Quick Test finds these slots by name, so renaming one would silently stop it from being
// called.
class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        qputenv("QT_SCALE_FACTOR", "1");
        design::Fonts::register_({taldo::test::qSourcePath("resources/fonts")});
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        QmlImports::addTo(*engine);
        // Each QML test file brings its own engine, but all get this one fixture, so what
        // `desktop` set in one file is still there in the next. The context does not take
        // ownership.
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &fixture_);
    }

private:
    Fixture fixture_;
};

} // namespace taldo::app::test

QUICK_TEST_MAIN_WITH_SETUP(cockpit, taldo::app::test::Setup)

#include "QuickTestMain.moc"
