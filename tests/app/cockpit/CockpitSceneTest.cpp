/*
 * Feeds a made-up ride frame to a Cockpit, loads the QML scene against it and probes single pixels
 * of the grabbed picture, in dark and light. workout() gives the program, frame() the state at one
 * ride second, and draw() joins them in the order program, layout, scheme, frame, then scene.
 * Pixel places are computed from the scene position of items found by object name, so those names
 * in the QML must stay. The last test skips the scene and counts the model's change signals as
 * equal and then slightly different frames arrive.
 */
#include "support/TestPaths.h"
#include "app/screens/cockpit/Cockpit.h"
#include "app/screens/cockpit/ProfileBarItem.h"
#include "app/screens/cockpit/RollingChartItem.h"
#include "app/support/Snapshot.h"

#include "CockpitFixtures.h"
#include "design/Tokens.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace taldo::app::testing;
using design::ColorScheme;
using design::Tokens;

namespace {

// Durations of 600, 300 and 300 s give the first block half the profile's width and the others a
// quarter; the marker probe below relies on those shares. At an FTP of 200 W the warm-up's 150 W
// is 75 %, which the faded pixel expects as zone 2 of 7.
core::TrainerProgram workout()
{
    core::TrainerProgram p;
    auto warm = ergStep(600, 150);
    warm.kind = "warmup";
    auto threshold = ergStep(300, 150, 250);
    threshold.name = "Umbral";
    threshold.cadence_lo = 85;
    threshold.cadence_hi = 95;
    p.steps = {warm, threshold, step("free", 300)};
    p.ftp_used_w = 200;
    return p;
}

// The step position stays at 225 of 300 s whatever the second, so a caller that moves on a second
// must raise stepElapsed itself. The second does move the 3-second power: 900 gives 236.4 W and
// 901 gives 237.4 W.
CockpitFrame frame(std::int64_t second, bool countdown)
{
    const auto program = workout();
    CockpitFrame f;
    auto s = running();
    s.player.step = 1;
    s.player.stepElapsed = 225;
    s.player.stepLength = 300;
    s.player.elapsed = second;
    s.player.setpoint = 230;
    s.current = program.steps[1];
    s.next = program.steps[2];
    s.remaining = 75;
    s.power3s = 236.4 + static_cast<double>(second % 3);
    s.dataAge_s = 0.4;
    s.latest.power_w = 236;
    s.effectiveControl = "ERG 230 W";
    s.channels[session::Channel::power] = {{ble::SensorSlot::trainer, "Revavez", 236},
                                           {ble::SensorSlot(ble::SensorKind::power, 1), "Medidor", 239}};
    s.active[session::Metric::power] = ble::SensorSlot::trainer;
    f.snapshot = s;
    if (countdown)
        f.countdown = Countdown::number(3, program.steps[2]);
    // At most 600 points, starting no earlier than second 1: for 900 they run from 301 to 900.
    // Seconds whose remainder by 97 is below 4 carry no power, which leaves gaps in that line, and
    // the target goes from 150 to 230 W at second 675, where the current step began.
    for (std::int64_t t = std::max<std::int64_t>(1, second - 599); t <= second; ++t) {
        const bool drop = t % 97 < 4;
        f.history.push_back({.t = t,
                             .power = drop ? std::nullopt : std::optional<std::int64_t>(200 + (t * 37) % 60),
                             .target = t < second - 225 ? 150 : 230,
                             .hr = 120 + (t / 20) % 40});
    }
    f.tiles = {{.title = "Cadencia", .value = "92", .unit = "rpm", .size = 48,
                .info = std::vector<std::string>{"Media de 3 s."}},
               {.title = "FC", .unit = "ppm", .latest = "151", .age = 12.4, .size = 48}};
    f.strip = {{.label = "W′ bal", .value = "18,2", .unit = "kJ", .info = std::vector<std::string>{"Energía."}},
               {.label = "Distancia", .value = "12,4", .unit = "km", .detail = "estimada", .detailDroppable = true},
               {.label = "TSS", .value = "42"},
               {.label = "Temperatura", .unit = "°C"}};
    return f;
}

// The cockpit is declared before the snapshot so that it is destroyed after it: the view's context
// holds a raw pointer to the model. The unique_ptr also keeps that address valid when a Drawn is
// moved.
struct Drawn {
    std::unique_ptr<Cockpit> cockpit = std::make_unique<Cockpit>();
    std::unique_ptr<Snapshot> snapshot;
    QImage image;

    QRectF frameOf(const char *name) const
    {
        // A missing item fails the check and yields an empty rectangle instead of a null
        // dereference. Scene coordinates serve directly as image pixels because the tests run at
        // scale factor 1.
        auto *item = snapshot->root()->findChild<QQuickItem *>(name);
        EXPECT_NE(item, nullptr) << name;
        return item ? QRectF(item->mapToScene({0, 0}), item->size()) : QRectF();
    }
};

Drawn draw(ColorScheme scheme, bool countdown)
{
    Drawn d;
    d.cockpit->setProgram(workout());
    d.cockpit->setLayout(layout());
    d.cockpit->setScheme(scheme == ColorScheme::dark ? 1 : 0);
    d.cockpit->setFrame(frame(900, countdown));
    d.snapshot = std::make_unique<Snapshot>(QSize(1280, 800), scheme);
    // Set before the load, so that bindings to cockpit resolve when the scene is first evaluated.
    d.snapshot->view().rootContext()->setContextProperty(QStringLiteral("cockpit"), d.cockpit.get());
    const bool loaded =
        d.snapshot->load(QUrl::fromLocalFile(taldo::test::qSourcePath("tests/app/cockpit/CockpitScene.qml")));
    // gtest's ASSERT macros need a void function, so a failed load is recorded here and leaves the
    // image null, which stops the callers at their own ASSERT_FALSE.
    EXPECT_TRUE(loaded) << d.snapshot->errors().join('\n').toStdString();
    if (!loaded)
        return d;
    d.image = d.snapshot->grab().convertToFormat(QImage::Format_RGB32);
    const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
    QDir().mkpath(dir);
    d.image.save(dir + (countdown ? "/cockpit-countdown-" : "/cockpit-")
                 + (scheme == ColorScheme::dark ? "dark" : "light") + ".png");
    return d;
}

TEST(CockpitScene, DrawsEveryPartInBothSchemes)
{
    for (auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        const auto d = draw(scheme, false);
        ASSERT_FALSE(d.image.isNull());
        // The profile: the first block ridden and faded, the marker at 225 of 300 s into the second.
        const QRectF profile = d.frameOf("profileBar");
        const QColor zone2 = Tokens::zoneColor(2, 7, scheme);
        const QColor bg = Tokens::bg000().color(scheme);
        // This point lies inside the first block, near its foot. A ridden block is painted at 0.45
        // opacity, so the expected red is 0.45 of the zone colour plus 0.55 of the background.
        const QColor faded = d.image.pixelColor(profile.toRect().left() + 20, profile.toRect().bottom() - 2);
        EXPECT_NEAR(faded.redF(), zone2.redF() * 0.45 + bg.redF() * 0.55, 0.03);
        // The first block takes 0.5 of the width and 225/300 = 0.75 of the second block's 0.25
        // follows, so the marker stands at 0.6875.
        const int markerX = static_cast<int>(profile.left() + profile.width() * (0.5 + 0.25 * 0.75));
        EXPECT_EQ(d.image.pixelColor(markerX, static_cast<int>(profile.top()) + 3).rgb(),
                  Tokens::ink000().color(scheme).rgb());
        // The chart's grid shows where no line crosses: near the left edge, on the middle line.
        const QRectF chart = d.frameOf("chartPlot");
        const int gridY = static_cast<int>(chart.top() + chart.height() * 0.5);
        const QColor panel = Tokens::bg100().color(scheme);
        const QColor atGrid = d.image.pixelColor(static_cast<int>(chart.left()) + 3, gridY);
        EXPECT_NE(atGrid.rgb(), panel.rgb()) << "the grid line is drawn";
        EXPECT_EQ(d.cockpit->chartName(), "Gráfico de los últimos 10 minutos: objetivo, potencia y FC");
    }
}

TEST(CockpitScene, CountdownOverCockpitInBothSchemes)
{
    for (auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        const auto d = draw(scheme, true);
        ASSERT_FALSE(d.image.isNull());
        const QRectF overlay = d.frameOf("overlay");
        EXPECT_NE(d.image.pixelColor(overlay.toRect().left() + 4, overlay.toRect().top() + 20).rgb(),
                  Tokens::bg000().color(scheme).rgb())
            << "the dimming layer covers the cockpit";
    }
}

TEST(CockpitModel, NotifiesOnlyWhatChanged)
{
    Cockpit cockpit;
    cockpit.setProgram(workout());
    cockpit.setLayout(layout());
    QSignalSpy notice(&cockpit, &Cockpit::noticeChanged), power(&cockpit, &Cockpit::powerChanged),
        profile(&cockpit, &Cockpit::profileChanged), history(&cockpit, &Cockpit::historyChanged),
        step(&cockpit, &Cockpit::stepChanged);
    const auto first = frame(900, false);
    cockpit.setFrame(first);
    // The first frame fills the model, so its counts are taken as the base for what follows;
    // history alone is compared with a fixed number.
    const int noticeCount = notice.count(), powerCount = power.count(), profileCount = profile.count();
    ASSERT_GT(powerCount, 0);
    for (int i = 0; i < 59; ++i)
        cockpit.setFrame(first);  // the other frames of the same ride second
    EXPECT_EQ(notice.count(), noticeCount);
    EXPECT_EQ(power.count(), powerCount);
    EXPECT_EQ(profile.count(), profileCount);
    EXPECT_EQ(history.count(), 1);

    // One second later the power reads 237 instead of 236 W, the marker moves by a second and the
    // history window slides to 302–901.
    auto next = frame(901, false);
    next.snapshot->player.stepElapsed = 226;
    cockpit.setFrame(next);
    EXPECT_EQ(power.count(), powerCount + 1) << "the 3-second power moved";
    EXPECT_EQ(profile.count(), profileCount + 1);
    EXPECT_EQ(history.count(), 2);
    EXPECT_EQ(notice.count(), noticeCount) << "the notice reads the same";

    EXPECT_EQ(cockpit.power().accessibleName, "Potencia de 3 segundos: 237 W, fuente Revavez");
    QSignalSpy taps(&cockpit, &Cockpit::tileTapped);
    // The frame has two tiles: index 0 emits tileTapped, while index 7 is out of range and must be
    // ignored.
    cockpit.tap(0);
    cockpit.tap(7);
    EXPECT_EQ(taps.count(), 1);
}

} // namespace
