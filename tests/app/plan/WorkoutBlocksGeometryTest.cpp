/*
 * Checks how a list of workout blocks becomes a bar chart. The plain tests call layout() and
 * compare corner points, fills and bracket rectangles with values worked out by hand. The
 * parameterised tests paint such a layout into an image, in the dark and the light scheme, and
 * probe single pixels, then require the canvas item to give an identical image. Several charts are
 * sized so that one second is one point wide, which lets block times be read as x positions.
 */
#include "app/screens/plan/WorkoutBlocksGeometry.h"

#include "app/screens/plan/WorkoutBlocksCanvas.h"
#include "design/Tokens.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::app::test {
namespace {

using core::WorkoutBlock;
using design::ColorScheme;
using design::Tokens;
using Geometry = WorkoutBlocksGeometry;

// Leaving out the end level gives a flat block held at the start level. The default zone of 1
// suits blocks at 100 % too, because the fill follows the level; what matters to the tests is
// whether a zone is present.
WorkoutBlock block(double start, double duration, std::optional<double> from, std::optional<double> to = {},
                   std::optional<std::int64_t> zone = 1)
{
    WorkoutBlock b;
    b.start_s = start;
    b.duration_s = duration;
    b.startLevel = from;
    b.endLevel = to;
    b.zone = zone;
    return b;
}

constexpr double kTolerance = 1e-9;

testing::AssertionResult isAt(QPointF actual, double x, double y)
{
    if (std::abs(actual.x() - x) <= kTolerance && std::abs(actual.y() - y) <= kTolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") is not (" << x << ", " << y
                                       << ")";
}

TEST(WorkoutBlocksGeometry, NothingToDraw)
{
    EXPECT_TRUE(Geometry::layout({}, {200, 120}, ColorScheme::dark).bars.empty());
    // These blocks end at 0 and at -5 + 3 = -2, so there is no positive time span to spread over
    // the width, and layout() has to give up before scaling by it.
    const auto atZero = Geometry::layout({block(0, 0, 100), block(-5, 3, 50)}, {200, 120}, ColorScheme::dark);
    EXPECT_TRUE(atZero.bars.empty());
    EXPECT_TRUE(atZero.brackets.empty());
    EXPECT_EQ(Geometry::accessibleName(12), "Gráfico de bloques con 12 pasos");
    EXPECT_STREQ(Geometry::emptyText, "Sin estructura: rodaje libre.");
}

// Heights follow a scale of at least 120 %, with 4 points of headroom; each
// bar stops 1 point before its end and is at least 1 point wide.
TEST(WorkoutBlocksGeometry, BarsOnTheScale)
{
    const auto g = Geometry::layout({block(0, 600, 100), block(600, 600, 50), block(1200, 0.5, 60)}, {240, 120},
                                    ColorScheme::dark);
    ASSERT_EQ(g.bars.size(), 3u);
    const double total = 1200.5;
    // 100 % on the 120 % scale fills 100 / 120 of the 116 points under the headroom, so the top
    // edge lies at about 23.3. The points run from bottom left over the top to bottom right.
    const double y100 = 120 - 100.0 / 120 * 116;
    EXPECT_TRUE(isAt(g.bars[0].points[0], 0, 120));
    EXPECT_TRUE(isAt(g.bars[0].points[1], 0, y100));
    EXPECT_TRUE(isAt(g.bars[0].points[2], 600 / total * 240 - 1, y100));
    EXPECT_TRUE(isAt(g.bars[0].points[3], 600 / total * 240 - 1, 120));
    EXPECT_TRUE(isAt(g.bars[1].points[1], 600 / total * 240, 120 - 50.0 / 120 * 116));
    const double x0 = 1200 / total * 240;
    // Half a second is worth about 0.1 point, which the gap of 1 point would make negative, so the
    // minimum width takes over.
    EXPECT_TRUE(isAt(g.bars[2].points[2], x0 + 1, 120 - 60.0 / 120 * 116)) << "a very short block stays 1 point wide";
    EXPECT_TRUE(g.brackets.empty());

    // A block above 120 % stretches the scale to its own level: 150 reaches the headroom line at y
    // = 4, and 75 comes halfway, to y = 62.
    const auto high = Geometry::layout({block(0, 60, 150), block(60, 60, 75)}, {100, 120}, ColorScheme::dark);
    EXPECT_TRUE(isAt(high.bars[0].points[1], 0, 4));
    EXPECT_TRUE(isAt(high.bars[1].points[1], 50, 120 - 75.0 / 150 * 116));
}

TEST(WorkoutBlocksGeometry, LevelsRampsAndColours)
{
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        auto open = block(300, 100, std::nullopt, std::nullopt, std::nullopt);
        open.isOpen = true;
        const auto g = Geometry::layout({block(0, 100, std::nullopt, std::nullopt, std::nullopt),
                                         block(100, 100, std::nullopt, 90.0), block(200, 100, 50.0, 100.0),
                                         open, block(400, 100, 80.0, std::nullopt, std::nullopt)},
                                        {500, 100}, scheme);
        ASSERT_EQ(g.bars.size(), 5u);
        const auto &free = g.bars[0];
        // Without a level the bar gets a quarter of the chart height, 100 - 25 = 75, instead of a
        // place on the percent scale.
        EXPECT_TRUE(isAt(free.points[1], 0, 75));
        EXPECT_TRUE(isAt(free.points[2], 99, 75));
        EXPECT_EQ(free.fill, Tokens::line200().color(scheme));
        EXPECT_FALSE(free.dashed);

        const auto &endOnly = g.bars[1];
        // The missing start level falls back to the quarter height, while the end follows the
        // scale: 90 / 120 * 96 = 72 points high, so y = 28.
        EXPECT_TRUE(isAt(endOnly.points[1], 100, 75));
        EXPECT_TRUE(isAt(endOnly.points[2], 199, 100 - 90.0 / 120 * 96));
        EXPECT_EQ(endOnly.fill, Tokens::line200().color(scheme)) << "no start level";

        const auto &ramp = g.bars[2];
        EXPECT_TRUE(isAt(ramp.points[1], 200, 100 - 50.0 / 120 * 96));
        EXPECT_TRUE(isAt(ramp.points[2], 299, 100 - 100.0 / 120 * 96));
        // The fill comes from the mean level, (50 + 100) / 2, and not from the zone stored in the
        // block, which is 1 here.
        EXPECT_EQ(ramp.fill, Tokens::zoneColor(2, 7, scheme)) << "the mean 75 % lies in the second zone";

        EXPECT_TRUE(g.bars[3].dashed);
        EXPECT_EQ(g.bars[3].fill, Tokens::line200().color(scheme));
        EXPECT_EQ(g.bars[4].fill, Tokens::zone2().color(scheme)) << "a level without a zone";
        EXPECT_EQ(g.outline, Tokens::ink200().color(scheme));
        EXPECT_EQ(g.bracket, Tokens::pacifico().color(scheme));
    }
}

TEST(WorkoutBlocksGeometry, GroupsStandOnBrackets)
{
    // This block comes first in the list but starts after the next one, so the bracket has to
    // search for the earliest start while the bars keep the list order.
    auto a = block(100, 50, 100);
    a.group = 0;
    auto b = block(0, 100, 60);
    b.group = 0;
    auto c = block(200, 100, 60);
    c.group = 1;
    auto d = block(150, 50, 100);
    const auto g = Geometry::layout({a, b, d, c}, {300, 126}, ColorScheme::dark);
    ASSERT_EQ(g.bars.size(), 4u);
    EXPECT_TRUE(isAt(g.bars[0].points[0], 100, 120)) << "bars stand 6 points up, drawn in list order";
    EXPECT_TRUE(isAt(g.bars[0].points[1], 100, 120 - 100.0 / 120 * 116));
    ASSERT_EQ(g.brackets.size(), 2u);
    // Group 0 runs from 0 to 150 s and its bracket, like a bar, stops 1 point early, hence the
    // width of 149. It fills the lower 3 of the 6 points kept free under the bars.
    EXPECT_EQ(g.brackets[0], QRectF(0, 123, 149, 3)) << "from the earliest start to the latest end";
    EXPECT_EQ(g.brackets[1], QRectF(200, 123, 99, 3));
}

class Painted : public testing::TestWithParam<ColorScheme> {
protected:
    QImage paint(const std::vector<WorkoutBlock> &blocks, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels. Clearing it makes alpha 0 mean that nothing was drawn
        // there, which the checks of gaps rely on.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Geometry::paint(painter, Geometry::layout(blocks, QSizeF(size), GetParam()));
        return image;
    }
    QColor token(const design::TokenColor &t) const { return t.color(GetParam()); }
};

// The pixels of a chart: bar fills, the 1-point gaps, the dashed outline of
// an open step and the repeat brackets along the bottom.
TEST_P(Painted, PixelsOfAChart)
{
    auto open = block(200, 100, std::nullopt, std::nullopt, std::nullopt);
    open.isOpen = true;
    auto r1 = block(0, 100, 100);
    r1.group = 0;
    auto r2 = block(100, 100, 50);
    r2.group = 0;
    const QImage image = paint({r1, r2, open}, {300, 126});
    const QColor z4 = Tokens::zoneColor(4, 7, GetParam());  // 100 % lies in the fourth zone
    const QColor z1 = Tokens::zoneColor(1, 7, GetParam());

    EXPECT_EQ(image.pixelColor(50, 60).rgb(), z4.rgb());
    EXPECT_EQ(image.pixelColor(50, 20).alpha(), 0) << "above the bar";
    EXPECT_EQ(image.pixelColor(99, 60).alpha(), 0) << "the gap before the next bar";
    EXPECT_EQ(image.pixelColor(150, 110).rgb(), z1.rgb());
    EXPECT_EQ(image.pixelColor(150, 60).alpha(), 0) << "above the lower bar";
    EXPECT_EQ(image.pixelColor(50, 124).rgb(), token(Tokens::pacifico()).rgb()) << "the bracket";
    EXPECT_EQ(image.pixelColor(199, 124).alpha(), 0) << "the bracket ends 1 point early";
    EXPECT_EQ(image.pixelColor(50, 121).alpha(), 0) << "between bars and bracket";

    // The open step's top edge at y = 0.75 × 120 = 90 alternates 3 on, 3 off.
    const QColor fill = token(Tokens::line200());
    int outlined = 0, plain = 0;
    // The 93 columns counted stay clear of the bar's side edges. Even dashes split them into about
    // 46 each, so the limit of 30 leaves room for blended pixels at the dash ends.
    for (int x = 203; x < 296; ++x) {
        const QColor c = image.pixelColor(x, 90);
        if (c.rgb() == fill.rgb())
            ++plain;
        else if (c.alpha() > 0)
            ++outlined;
    }
    EXPECT_GT(outlined, 30);
    EXPECT_GT(plain, 30);
    EXPECT_EQ(image.pixelColor(250, 105).rgb(), fill.rgb());
}

// The painted item draws the same chart from blocks handed over as a value.
TEST_P(Painted, CanvasReplaysTheGeometry)
{
    WorkoutBlocksCanvas canvas;
    canvas.setSize({200, 100});
    canvas.setScheme(GetParam() == ColorScheme::dark ? 1 : 0);
    canvas.setBlocks(QVariant::fromValue(std::vector<WorkoutBlock>{block(0, 100, 100), block(100, 100, 50)}));
    EXPECT_EQ(canvas.count(), 2);
    EXPECT_EQ(canvas.accessibleName(), QStringLiteral("Gráfico de bloques con 2 pasos"));
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    canvas.paint(&painter);
    painter.end();
    EXPECT_EQ(image, paint({block(0, 100, 100), block(100, 100, 50)}, {200, 100}));
}

INSTANTIATE_TEST_SUITE_P(Schemes, Painted, testing::Values(ColorScheme::dark, ColorScheme::light),
                         [](const auto &info) { return info.param == ColorScheme::dark ? "dark" : "light"; });

} // namespace
} // namespace taldo::app::test
