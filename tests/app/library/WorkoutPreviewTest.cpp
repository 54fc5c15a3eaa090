/*
 * Follows a workout from its structure to its picture in the order the preview works: steps become
 * blocks, blocks give a scale, and both give polygons in pixels. Colours are checked against the
 * design tokens for both schemes. The last test paints a real image and samples single pixels,
 * covering the blocks, the background, the border and the dashed 100 % line together.
 */
#include "app/screens/library/WorkoutPreview.h"

#include "core/structure/WorkoutText.h"
#include "design/Tokens.h"

#include <QImage>

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using Block = WorkoutPreview::Block;
core::LocalStructure parseForPreview(std::string_view text)
{
    // An empty text stands for a structure without steps and is not handed to the parser.
    return text.empty() ? core::LocalStructure{} : core::WorkoutText::parse(text);
}
using design::ColorScheme;
using design::Tokens;

TEST(WorkoutPreview, Blocks)
{
    // A block holds its seconds, the percentage at its start and end, and whether that percentage
    // comes from a power target. A range is drawn flat at its middle, 55-65 % at 60, and a ramp
    // keeps both ends. Steps with a heart rate, an rpe or no target get 40 and `false`. Distance
    // and open steps count as 300 s, and repeats are written out, so 2x two steps gives four
    // blocks.
    const struct {
        const char *workout;
        // Watts need the FTP to become a percentage: 200 W at 250 is 200 / 250 = 80 %. Without
        // one, watt steps and watt ramps fall back to a flat 60.
        std::optional<double> ftp;
        std::vector<Block> blocks;
        // Total seconds and the percentage at the top edge. The top is at least 120 and rises with
        // the highest block, to 150 in two rows; the total is at least 1, so an empty workout
        // cannot cause a division by zero.
        WorkoutPreview::Scale scale;
    } rows[] = {
        {"", 250, {}, {1, 120}},
        {"10' 150%", std::nullopt, {{600, 150, 150, true}}, {600, 150}},
        {"10' 55-65%", std::nullopt, {{600, 60, 60, true}}, {600, 120}},
        {"10' 200w", std::nullopt, {{600, 60, 60, true}}, {600, 120}},
        {"10' 200w", 250, {{600, 80, 80, true}}, {600, 120}},
        {"10' rampa 50-100%", std::nullopt, {{600, 50, 100, true}}, {600, 120}},
        {"10' rampa 100-300w", std::nullopt, {{600, 60, 60, true}}, {600, 120}},
        {"10' rampa 100-300w", 200, {{600, 50, 150, true}}, {600, 150}},
        {"10' hr 140-150bpm\n10' rpe 6-7\n10'", 250,
         {{600, 40, 40, false}, {600, 40, 40, false}, {600, 40, 40, false}}, {1800, 120}},
        {"5km 75%", std::nullopt, {{300, 75, 75, true}}, {300, 120}},
        {"open 60%", std::nullopt, {{300, 60, 60, true}}, {300, 120}},
        {"2x (\n1' 100%\n2' 50%\n)", std::nullopt,
         {{60, 100, 100, true}, {120, 50, 50, true}, {60, 100, 100, true}, {120, 50, 50, true}}, {360, 120}},
    };
    for (const auto &row : rows) {
        const auto structure = parseForPreview(row.workout);
        const auto blocks = WorkoutPreview::blocks(structure, row.ftp);
        EXPECT_EQ(blocks, row.blocks) << row.workout;
        EXPECT_EQ(WorkoutPreview::scale(blocks), row.scale) << row.workout;
    }
    // Lengths under a second scale against one.
    EXPECT_EQ(WorkoutPreview::scale({{0.25, 60, 60, true}, {0.25, 60, 60, true}}).total, 1);
}

TEST(WorkoutPreview, Shapes)
{
    // 300 s over 300 px makes one pixel per second, and the top is 150 %. At a height of 90, 50 %
    // lies at 90 x (1 - 50/150) = 60 and 100 % at 30.
    const std::vector<Block> blocks{{150, 50, 100, true}, {150, 150, 150, true}};
    const auto scale = WorkoutPreview::scale(blocks);
    const auto shapes = WorkoutPreview::shapes(blocks, scale, QSizeF(300, 90));
    ASSERT_EQ(shapes.size(), 2u);
    // Points run from bottom left over the top edge to bottom right. The comparison depends on
    // that order.
    EXPECT_EQ(shapes[0], QPolygonF({QPointF(0, 90), QPointF(0, 60), QPointF(150, 30), QPointF(150, 90)}));
    EXPECT_EQ(shapes[1], QPolygonF({QPointF(150, 90), QPointF(150, 0), QPointF(300, 0), QPointF(300, 90)}));
    EXPECT_DOUBLE_EQ(WorkoutPreview::y(100, scale, 90), 30); // H/3 under a 150 % top
    EXPECT_DOUBLE_EQ(WorkoutPreview::y(100, {1, 120}, 120), 20); // H/6 under the 120 % top

    // With the total held at 1 s, half a second fills half of the width.
    const auto half = WorkoutPreview::shapes({{0.5, 60, 60, true}}, {1, 120}, QSizeF(300, 90));
    EXPECT_EQ(half[0].boundingRect().width(), 150);
}

TEST(WorkoutPreview, Colours)
{
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        // A ramp is coloured in one tone by its mean, here zone 2 of 7.
        EXPECT_EQ(WorkoutPreview::color({60, 50, 100, true}, scheme), Tokens::zoneColor(2, 7, scheme)); // mean 75
        EXPECT_EQ(WorkoutPreview::color({60, 59, 59, true}, scheme), Tokens::zoneColor(1, 7, scheme));
        EXPECT_EQ(WorkoutPreview::color({60, 150, 150, true}, scheme), Tokens::zoneColor(6, 7, scheme));
        // A negative percentage still gets the lowest zone.
        EXPECT_EQ(WorkoutPreview::color({60, -5, -5, true}, scheme), Tokens::zoneColor(1, 7, scheme));
        // Without a power target the block is neutral, whatever its height.
        EXPECT_EQ(WorkoutPreview::color({60, 40, 40, false}, scheme), Tokens::ink200().color(scheme));
    }
}

// Antialiased edges may miss the exact colour by a step or two.
::testing::AssertionResult near(QRgb actual, QRgb expected)
{
    const bool close = std::abs(qRed(actual) - qRed(expected)) <= 3 && std::abs(qGreen(actual) - qGreen(expected)) <= 3 &&
                       std::abs(qBlue(actual) - qBlue(expected)) <= 3;
    if (close)
        return ::testing::AssertionSuccess();
    // Returning a result with a message makes a failed check print both colours instead of just
    // "false".
    return ::testing::AssertionFailure() << QColor(actual).name().toStdString() << " is not "
                                         << QColor(expected).name().toStdString();
}

TEST(WorkoutPreview, Pixels)
{
    for (const auto scheme : {ColorScheme::dark, ColorScheme::light}) {
        // 123 high puts the 100 % line (H/6) on the middle of pixel row 20.
        QImage image(300, 123, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content, so it is filled before anything is painted.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // 100 % for the first half, 40 % (no target) for the second.
        WorkoutPreview::draw(painter, image.size(), parseForPreview("5' 100%\n5'"), std::nullopt, scheme);
        // Painting has to be finished before the pixels are read.
        painter.end();
        const auto at = [&](int x, int y) { return QColor(image.pixel(x, y)).rgb(); };
        // With a 120 % top, the 40 % block begins at 123 x (1 - 40/120) = 82. Row 100 is thus
        // inside both blocks, and row 60 is above the second one.
        EXPECT_EQ(at(75, 100), Tokens::zoneColor(4, 7, scheme).rgb());
        EXPECT_EQ(at(225, 100), Tokens::ink200().color(scheme).rgb());
        EXPECT_EQ(at(225, 60), Tokens::bg000().color(scheme).rgb()); // above the 40 % block
        EXPECT_EQ(at(0, 60), Tokens::line100().color(scheme).rgb());  // border
        EXPECT_EQ(at(299, 60), Tokens::line100().color(scheme).rgb());
        // The dashed 100 % line over the background: 3 on, 3 off from the left edge.
        const auto line = Tokens::line200().color(scheme).rgb();
        const auto bg = Tokens::bg000().color(scheme).rgb();
        // Sampled right of x = 150, where the line crosses background and not the first block. In
        // a pattern of six pixels, 151 and 157 fall on a dash (remainder 1) and 154 in a gap
        // (remainder 4). Rows 19 and 21 show that the line is one pixel thick.
        EXPECT_TRUE(near(at(151, 19), bg));
        EXPECT_TRUE(near(at(151, 20), line));
        EXPECT_TRUE(near(at(154, 20), bg));
        EXPECT_TRUE(near(at(157, 20), line));
        EXPECT_TRUE(near(at(151, 21), bg));
    }
}

} // namespace
} // namespace taldo::app
