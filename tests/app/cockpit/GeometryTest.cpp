/*
 * Checks the shapes of the profile bar and the rolling chart as numbers, then the two items that
 * paint them. The geometry functions are pure: program and player state, or chart points, go in
 * with a size and a scheme, and outlines, colours, marker, scales and paths come out. The sizes
 * are picked so that seconds map to round coordinates, which allows exact comparison. The last
 * test adds the items' repaint counter and reads back painted pixels.
 */
#include "app/screens/cockpit/ProfileBar.h"
#include "app/screens/cockpit/ProfileBarItem.h"
#include "app/screens/cockpit/RollingChart.h"
#include "app/screens/cockpit/RollingChartItem.h"

#include "CockpitFixtures.h"
#include "design/Tokens.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace taldo::app::testing;
using design::ColorScheme;
using design::Tokens;

namespace {

constexpr auto dark = ColorScheme::dark;
// The example lasts 1200 s, so 400 points make 3 s per point and its blocks are 200, 100 and 100
// wide.
const QSizeF bar(400, 100);

// 600 s at 150 W, a 300 s ramp from 150 to 250 W, 300 s without a target; FTP 200 W.
core::TrainerProgram example()
{
    core::TrainerProgram p;
    p.steps = {ergStep(600, 150), ergStep(300, 150, 250), step("free", 300)};
    p.ftp_used_w = 200;
    return p;
}

// The length is the player's own step length, which may differ from the program's duration or be
// absent; the marker tests use both cases.
core::PlayerState at(std::int64_t step, std::int64_t elapsed, std::optional<std::int64_t> length = {},
                     core::PlayerStatus status = core::PlayerStatus::running)
{
    core::PlayerState p;
    p.status = status;
    p.step = step;
    p.stepElapsed = elapsed;
    p.stepLength = length;
    return p;
}

// Corners run from bottom left over the two top corners to bottom right, on a bar 100 high. The
// order is part of the comparison, and later checks rely on it: index 0 gives the left edge and
// index 1 the top left height.
QPolygonF outline(double x, double w, double h1, double h2)
{
    return QPolygonF({QPointF(x, 100), QPointF(x, 100 - h1), QPointF(x + w, 100 - h2), QPointF(x + w, 100)});
}

TEST(ProfileBarGeometry, TheExampleWorkout)
{
    const auto g = ProfileBar::geometry(example(), at(0, 0), bar, dark);
    ASSERT_EQ(g.blocks.size(), 3u);
    // The scale's top is 1.1 times the highest power, 250 W, so a 150 W block is 150/275, about
    // 54.5 points high.
    const double top = 275;
    EXPECT_EQ(g.blocks[0].outline, outline(0, 200, 150 / top * 100, 150 / top * 100));
    EXPECT_EQ(g.blocks[1].outline, outline(200, 100, 150 / top * 100, 250 / top * 100));
    EXPECT_EQ(g.blocks[2].outline, outline(300, 100, 25, 25)) << "a free step stands a quarter high";
    EXPECT_EQ(g.blocks[0].color, Tokens::zoneColor(2, 7, dark)) << "75 % of FTP";
    EXPECT_EQ(g.blocks[1].color, Tokens::zoneColor(4, 7, dark)) << "a mean of 200 W, 100 % of FTP";
    EXPECT_EQ(g.blocks[2].color, Tokens::line200().color(dark));
    for (const auto &block : g.blocks)
        EXPECT_EQ(block.opacity, 1);
    EXPECT_EQ(g.marker, QLineF(0, 0, 0, 100));
}

TEST(ProfileBarGeometry, ProgressFadeAndMarker)
{
    // The player's length of 60 s wins over the block's 300 s: 45/60 puts the marker 75 points
    // into the block that starts at 200.
    auto g = ProfileBar::geometry(example(), at(1, 45, 60), bar, dark);
    EXPECT_DOUBLE_EQ(g.blocks[0].opacity, 0.45);
    EXPECT_DOUBLE_EQ(g.blocks[1].opacity, 1);
    EXPECT_EQ(g.marker, QLineF(275, 0, 275, 100)) << "three quarters into the second block";
    EXPECT_EQ(g.markerAfter, 1u);
    EXPECT_EQ(ProfileBar::accessibleName(example(), at(1, 45, 60)), "Perfil de la sesión, paso 2 de 3");

    // 400 s exceeds the block's 300 s, so the share is capped at 1 and the marker stops at the
    // block's end, x = 300.
    g = ProfileBar::geometry(example(), at(1, 400), bar, dark);
    EXPECT_EQ(g.marker, QLineF(300, 0, 300, 100)) << "without a length the block's own, at most the end";
    g = ProfileBar::geometry(example(), at(1, 30, 0), bar, dark);
    EXPECT_EQ(g.marker, QLineF(200, 0, 200, 100)) << "a zero length keeps the marker at the start";

    // When the player is done the marker goes, but fading still follows the step index: blocks
    // before step 2 are faded and block 2 is not.
    g = ProfileBar::geometry(example(), at(2, 10, 300, core::PlayerStatus::done), bar, dark);
    EXPECT_FALSE(g.marker);
    EXPECT_DOUBLE_EQ(g.blocks[1].opacity, 0.45);
    EXPECT_DOUBLE_EQ(g.blocks[2].opacity, 1);

    // Step 3 is one past the last index. All three blocks count as ridden, and the spoken step
    // number is held at 3 of 3.
    g = ProfileBar::geometry(example(), at(3, 0), bar, dark);
    EXPECT_FALSE(g.marker) << "past the last step";
    for (const auto &block : g.blocks)
        EXPECT_DOUBLE_EQ(block.opacity, 0.45);
    EXPECT_EQ(ProfileBar::accessibleName(example(), at(3, 0)), "Perfil de la sesión, paso 3 de 3");
}

TEST(ProfileBarGeometry, ColoursScalesAndOddPrograms)
{
    auto zoned = example();
    // By lower bounds of 0, 160 and 190 W, the 150 W block falls in zone 1 and the ramp's mean of
    // 200 W in zone 3. By FTP they would be zones 2 and 4.
    zoned.power_zones = {{"Z1", 0, {}}, {"Z2", 160, {}}, {"Z3", 190, {}}};
    auto g = ProfileBar::geometry(zoned, at(0, 0), bar, dark);
    EXPECT_EQ(g.blocks[0].color, Tokens::zoneColor(1, 3, dark)) << "zones win over the FTP";
    EXPECT_EQ(g.blocks[1].color, Tokens::zoneColor(3, 3, dark));

    // With neither zones nor FTP, steps with a target take the zone 3 colour, while all-out and
    // free steps take line-200. The highest power is 500 W, so the scale's top is 550.
    core::TrainerProgram bare;
    auto allOut = ergStep(60, 500);
    allOut.all_out = true;
    auto zero = ergStep(60, 0);
    auto range = step("work", 60);
    range.target_lo_w = 200;
    range.target_hi_w = 300;
    bare.steps = {allOut, zero, range, step("free", 60)};
    g = ProfileBar::geometry(bare, at(0, 0), bar, dark);
    EXPECT_EQ(g.blocks[0].color, Tokens::line200().color(dark));
    EXPECT_DOUBLE_EQ(g.blocks[0].outline[1].y(), 100 - 500 / 550.0 * 100) << "an all-out step keeps its height";
    EXPECT_DOUBLE_EQ(g.blocks[1].outline[1].y(), 96) << "a 0 W block is still 4 points high";
    EXPECT_EQ(g.blocks[1].color, Tokens::zone3().color(dark));
    EXPECT_EQ(g.blocks[2].color, Tokens::zone3().color(dark));
    EXPECT_EQ(g.blocks[3].color, Tokens::line200().color(dark));

    core::TrainerProgram untimed;
    untimed.steps = {ergStep(300, 100), step("free")};
    g = ProfileBar::geometry(untimed, at(0, 0), bar, dark);
    EXPECT_DOUBLE_EQ(g.blocks[1].outline[0].x(), 200) << "an untimed step counts 300 s";

    // A total duration of zero would mean dividing by zero when sharing out the width, so no
    // blocks come back. The spoken name still counts the steps.
    core::TrainerProgram zeros;
    zeros.steps = {ergStep(0, 100), ergStep(0, 200)};
    EXPECT_TRUE(ProfileBar::geometry(zeros, at(0, 0), bar, dark).blocks.empty());
    EXPECT_EQ(ProfileBar::accessibleName(zeros, at(0, 0)), "Perfil de la sesión, paso 1 de 2");
    EXPECT_TRUE(ProfileBar::geometry(core::TrainerProgram{}, at(0, 0), bar, dark).blocks.empty());
    EXPECT_TRUE(ProfileBar::geometry(example(), at(0, 0), QSizeF(0, 100), dark).blocks.empty());
    EXPECT_TRUE(ProfileBar::geometry(example(), at(0, 0), QSizeF(400, 0), dark).blocks.empty());

    // A NaN duration or an infinite target must not reach the outlines: one such value in the
    // total or the scale would spoil the coordinates of the other blocks too.
    auto odd = example();
    odd.steps[0].duration_s = std::numeric_limits<double>::quiet_NaN();
    odd.steps[1].target_lo_w = std::numeric_limits<double>::infinity();
    g = ProfileBar::geometry(odd, at(0, 0), bar, dark);
    for (const auto &block : g.blocks)
        for (const auto &p : block.outline)
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

// Ten minutes over 600 points make one point per second.
const QSizeF plot(600, 100);

TEST(RollingChartGeometry, ScalesAndSegments)
{
    auto g = RollingChart::geometry({}, plot, dark);
    EXPECT_TRUE(g.grid.empty()) << "no points, not even the grid";
    EXPECT_TRUE(g.target.isEmpty());
    EXPECT_EQ(g.legend.size(), 2u);
    EXPECT_EQ(RollingChart::accessibleName(false), "Gráfico de los últimos 10 minutos: objetivo y potencia");

    // The newest second ends at the right edge, so a single point is a level line from 599 to 600.
    // The power scale's top is 1.15 times the highest value: 200 gives 230.
    g = RollingChart::geometry({{.t = 1, .target = 200}}, plot, dark);
    EXPECT_DOUBLE_EQ(g.powerTop, 230);
    ASSERT_EQ(g.target.elementCount(), 2);
    EXPECT_DOUBLE_EQ(g.target.elementAt(0).x, 599);
    EXPECT_DOUBLE_EQ(g.target.elementAt(1).x, 600);
    EXPECT_NEAR(g.target.elementAt(0).y, (1 - 200.0 / 230) * 100, 1e-9) << "about 13 % below the top";
    ASSERT_EQ(g.grid.size(), 3u);
    EXPECT_EQ(g.grid[1], QLineF(0, 50, 600, 50));

    // 90 W alone would give a top of 103.5, so the floor applies.
    g = RollingChart::geometry({{.t = 5, .power = 80, .target = 90}}, plot, dark);
    EXPECT_DOUBLE_EQ(g.powerTop, 115) << "the scale never tops below 115 W";

    std::vector<ChartPoint> full;
    for (std::int64_t t = 1; t <= 600; ++t)
        full.push_back({.t = t, .power = 200, .target = t <= 300 ? 150 : 250});
    g = RollingChart::geometry(full, plot, dark);
    EXPECT_DOUBLE_EQ(g.target.elementAt(0).x, 0) << "600 seconds fill the width";
    // The riser between second 300 (150 W) and 301 (250 W) stands at x = 300.
    const double y150 = 100 - 150 / g.powerTop * 100, y250 = 100 - 250 / g.powerTop * 100;
    // Second n spans x from n - 1 to n, so the level of second 300 ends where that of 301 begins.
    // The loop looks for a vertical line joining the two heights there, about 47.8 and 13.0 with a
    // top of 287.5.
    bool riser = false;
    for (int i = 1; i < g.target.elementCount(); ++i) {
        const auto a = g.target.elementAt(i - 1), b = g.target.elementAt(i);
        riser |= a.x == 300 && b.x == 300 && std::abs(a.y - y150) < 1e-9 && std::abs(b.y - y250) < 1e-9 && b.isLineTo();
    }
    EXPECT_TRUE(riser);
}

TEST(RollingChartGeometry, PenLiftsAndHeartRate)
{
    // Second 12 has a target but no power, and heart rate starts at second 13, so the three lines
    // have different gaps.
    std::vector<ChartPoint> points{{.t = 10, .power = 200, .target = 200},
                                   {.t = 11, .power = 210, .target = 200},
                                   {.t = 12, .target = 200},
                                   {.t = 13, .power = 190, .target = 200, .hr = 150},
                                   {.t = 14, .power = 195, .target = 200, .hr = 152}};
    const auto g = RollingChart::geometry(points, plot, dark);
    // Power has one vertex per second, unlike the target's two: four seconds with a value give
    // four elements, and the missing one starts a new subpath.
    ASSERT_EQ(g.power.elementCount(), 4);
    EXPECT_TRUE(g.power.elementAt(0).isMoveTo());
    EXPECT_TRUE(g.power.elementAt(1).isLineTo());
    EXPECT_TRUE(g.power.elementAt(2).isMoveTo()) << "the drop lifts the pen";
    EXPECT_TRUE(g.power.elementAt(3).isLineTo());
    for (int i = 1; i < g.target.elementCount(); ++i)
        EXPECT_TRUE(g.target.elementAt(i).isLineTo()) << "the target is unaffected";
    // The heart-rate axis starts at 60 bpm and its top is at least 200, so 150 bpm lies 90/140 of
    // the way up.
    EXPECT_DOUBLE_EQ(g.hrTop, 200);
    EXPECT_DOUBLE_EQ(g.hr.elementAt(0).y, 100 - (150 - 60) / 140.0 * 100);
    EXPECT_EQ(g.legend.back().text, "FC");

    // 195 bpm pushes the top up to 205. Low values are not clamped, so 40 bpm gets a y beyond the
    // plot's height.
    const auto high = RollingChart::geometry({{.t = 1, .hr = 195}, {.t = 2, .hr = 40}}, plot, dark);
    EXPECT_DOUBLE_EQ(high.hrTop, 205);
    EXPECT_GT(high.hr.elementAt(1).y, 100) << "below 60 bpm lies under the bottom edge";

    // Points without values still bring the grid and the lowest scale; just an empty list leaves
    // the grid out.
    const auto gaps = RollingChart::geometry({{.t = 1}, {.t = 2}}, plot, dark);
    EXPECT_EQ(gaps.grid.size(), 3u);
    EXPECT_TRUE(gaps.power.isEmpty() && gaps.target.isEmpty() && gaps.hr.isEmpty());
    EXPECT_DOUBLE_EQ(gaps.powerTop, 115);
}

// Calls paint() directly, without a scene. The black ground makes a faded pixel equal to its
// colour times its opacity, which the checks below use.
QImage painted(QQuickPaintedItem &item, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

TEST(PaintedItems, RepaintOnlyWhenTheGeometryMoves)
{
    auto program = std::make_shared<const core::TrainerProgram>(example());
    ProfileBarItem profile;
    profile.setSize(bar);
    profile.setProfile(QVariant::fromValue(ProfileInput{program, at(1, 45, 60)}));
    const int first = profile.updates();
    auto frame = at(1, 45, 60);
    // Repaints are decided by comparing the computed geometry, not the input, so a changed input
    // that gives the same shapes costs nothing.
    frame.elapsed = 645;  // a field the bar does not draw
    profile.setProfile(QVariant::fromValue(ProfileInput{program, frame}));
    EXPECT_EQ(profile.updates(), first);
    profile.setProfile(QVariant::fromValue(ProfileInput{program, at(1, 46, 60)}));
    EXPECT_EQ(profile.updates(), first + 1);

    // Pixels: the ridden block is faded, the marker is ink-000, the free block line-200.
    const QImage image = painted(profile, bar.toSize());
    // The first block spans x 0 to 200 and is about 54 points high, so (100, 95) lies well inside
    // it.
    const QColor ridden = image.pixelColor(100, 95);
    const QColor zone2 = Tokens::zoneColor(2, 7, dark);
    EXPECT_NEAR(ridden.redF(), zone2.redF() * 0.45, 0.02);
    EXPECT_NEAR(ridden.greenF(), zone2.greenF() * 0.45, 0.02);
    // 46/60 of the second block gives x = 276.67, read at pixel 276.
    const double markerX = 200 + 100 * 46 / 60.0;
    EXPECT_EQ(image.pixelColor(static_cast<int>(markerX), 50).rgb(), Tokens::ink000().color(dark).rgb());
    EXPECT_EQ(image.pixelColor(350, 95).rgb(), Tokens::line200().color(dark).rgb());

    RollingChartItem chart;
    chart.setSize(plot);
    // The lone point is drawn at the far right, so column 300 shows nothing but the grid.
    std::vector<ChartPoint> points{{.t = 1, .power = 100, .target = 200}};
    chart.setPoints(QVariant::fromValue(points));
    const int drawn = chart.updates();
    chart.setPoints(QVariant::fromValue(points));
    EXPECT_EQ(chart.updates(), drawn);
    const QImage grid = painted(chart, plot.toSize());
    // A 1-point line on y = 50 covers half of rows 49 and 50.
    const QColor line = Tokens::line100().color(dark);
    EXPECT_NEAR(grid.pixelColor(300, 50).redF(), line.redF() * 0.5, 0.03) << "the middle grid line";
    EXPECT_NEAR(grid.pixelColor(300, 49).greenF(), line.greenF() * 0.5, 0.03);
    EXPECT_EQ(grid.pixelColor(300, 40).rgb(), QColor(Qt::black).rgb());
    // Resizing alone must recompute the geometry; the points are still set.
    chart.setSize(QSizeF(0, 100));
    EXPECT_TRUE(chart.geometry().grid.empty()) << "a zero-width item draws nothing";
}

} // namespace
