/*
 * Draws small QML scenes in the dark and the light scheme and compares their geometry, texts and
 * pixels with the design tokens. Each case hands a QML body to Scene::draw, finds its items by
 * objectName, then reads sizes and fonts from the live items and colours from the image grabbed
 * while drawing. That image does not follow later changes: a case that alters an item has to grab
 * again before it looks at pixels. Clicks are sent to the window itself, and the QML handlers
 * count them in `page.presses`. Inner texts are reached by their position among the children, so
 * the child order of a component matters here.
 */
#include "Scene.h"

#include "app/support/Design.h"
#include "design/Fonts.h"

#include <QFontMetricsF>

#include <cmath>

namespace taldo::app::test {
namespace {

using design::ColorScheme;
using design::Tokens;

// Fonts keep their letter spacing in 64ths of a pixel.
constexpr double spacingStep = 1.0 / 64;

// The parameter is the scheme of the run; `token` resolves a colour pair for it, so one
// expectation serves both schemes.
class Components : public testing::TestWithParam<ColorScheme> {
protected:
    ColorScheme scheme() const { return GetParam(); }
    // Makes a std::string of the name so that == compares the characters and not two pointers.
    std::string named(const char *name) const { return name; }
    QColor token(const design::TokenColor &color) const { return color.color(scheme()); }
};

// A chip is its upper-cased text with 8 left and right and 4 above and
// below at size 11, its width rounded up to whole pixels, on a rounded
// pacifico-soft fill for the accent tone.
TEST_P(Components, ChipSizeFillAndCorner)
{
    auto scene = Scene::draw("chip", scheme(), R"(
        Chip { objectName: "chip"; x: 20; y: 20; text: "abc"; tone: Design.Accent })");
    QQuickItem *chip = scene.item("chip");
    ASSERT_NE(chip, nullptr);
    // The chip's text is its first child item; another item placed ahead of it would be measured
    // instead.
    QQuickItem *label = chip->childItems().value(0);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), "ABC");
    // For example, a text 20.3 wide needs 36.3 with its padding, and the chip is then 37 wide.
    EXPECT_DOUBLE_EQ(chip->width(), std::ceil(label->implicitWidth() + 2 * 8));
    EXPECT_DOUBLE_EQ(chip->height(), label->implicitHeight() + 2 * 4);
    EXPECT_EQ(label->property("font").value<QFont>().pixelSize(), 11);
    // 1.32 is 0.12 of the size 11. In 64ths that is 84.48, which has no exact step, hence the
    // tolerance of one step.
    EXPECT_NEAR(label->property("font").value<QFont>().letterSpacing(), 1.32, spacingStep);

    const QRectF frame = Scene::frame(chip);
    // 3 from the left edge lies within the padding of 8, so no glyph can cover the pixel.
    EXPECT_TRUE(near(scene.pixel({frame.left() + 3, frame.center().y()}), token(Tokens::pacificoSoft())))
        << "the left padding is filled";
    // The wider tolerance makes this negated check stricter: the corner must differ by more than 6
    // in at least one channel.
    EXPECT_FALSE(near(scene.pixel(frame.topLeft()), token(Tokens::pacificoSoft()), 6)) << "the corner is rounded";
}

// A card spans the width it is given, its line-100 border at the edge, its
// surface bg-100 (bg-200 when raised) and its content 16 inside.
TEST_P(Components, CardsRaisedAndNot)
{
    auto scene = Scene::draw("card", scheme(), R"(
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
            Card { objectName: "flat"; Rectangle { objectName: "flatContent"; width: 20; height: 20; color: "red" } }
            Card { objectName: "raised"; raised: true; Rectangle { width: 20; height: 20; color: "red" } }
            Item { Layout.fillHeight: true }
        })");
    for (const char *name : {"flat", "raised"}) {
        SCOPED_TRACE(name);
        QQuickItem *card = scene.item(name);
        ASSERT_NE(card, nullptr);
        const QRectF frame = Scene::frame(card);
        // The window is 480 wide and the layout keeps a margin of 10 on both sides.
        EXPECT_DOUBLE_EQ(frame.width(), 480 - 20);
        EXPECT_DOUBLE_EQ(frame.height(), 20 + 2 * 16);
        const double middle = frame.center().y();
        EXPECT_TRUE(near(scene.pixel({frame.left(), middle}), token(Tokens::line100())));
        // right() is one past the last column: a card at x 10 and 460 wide has its right at 470
        // and its border in column 469.
        EXPECT_TRUE(near(scene.pixel({frame.right() - 1, middle}), token(Tokens::line100())));
        const QColor surface = token(named(name) == "raised" ? Tokens::bg200() : Tokens::bg100());
        // 8 inside lies between the border and the content, which starts at 16, so the pixel shows
        // the bare surface.
        EXPECT_TRUE(near(scene.pixel({frame.left() + 8, middle}), surface));
        EXPECT_TRUE(near(scene.pixel({frame.right() - 8, middle}), surface)) << "full width, content at the leading edge";
        // The pair fixes the padding exactly: the pixel at 16 is already content and the one at 15
        // is still surface.
        EXPECT_TRUE(near(scene.pixel({frame.left() + 16, frame.top() + 16}), QColor("red")));
        EXPECT_TRUE(near(scene.pixel({frame.left() + 15, frame.top() + 15}), surface));
    }
}

// 44 high; ink-000 filled; disabled, the whole button at 40 % over the page
// and deaf to presses; enabled again, full colour at once.
TEST_P(Components, PrimaryButtonEnabledAndDisabled)
{
    auto scene = Scene::draw("primary-button", scheme(), R"(
        Row {
            x: 20; y: 20; spacing: 20
            PrimaryButton { objectName: "on"; title: "Empezar"; onClicked: page.presses++ }
            PrimaryButton { objectName: "off"; title: "Empezar"; enabled: false; onClicked: page.presses++ }
        })");
    QQuickItem *on = scene.item("on");
    QQuickItem *off = scene.item("off");
    ASSERT_TRUE(on && off);
    EXPECT_DOUBLE_EQ(on->height(), 44);
    EXPECT_EQ(on->property("contentItem").value<QQuickItem *>()->property("text").toString(), "EMPEZAR");
    const QRectF onFrame = Scene::frame(on);
    const QRectF offFrame = Scene::frame(off);
    // A point near the corner, clear of the centred title, shows the fill alone.
    EXPECT_TRUE(near(scene.pixel({onFrame.left() + 4, onFrame.top() + 4}), token(Tokens::ink000())));
    // Each channel is 0.4 of the ink plus 0.6 of the page: 200 over 100 would give 140. A button
    // that only swapped its fill for another token would not match.
    EXPECT_TRUE(near(scene.pixel({offFrame.left() + 4, offFrame.top() + 4}),
                     blend(token(Tokens::ink000()), token(Tokens::bg000()), 0.4)));

    // The disabled button is clicked first, while the count is still 0, so a press it let through
    // could not be mistaken for one of the other button.
    scene.click(offFrame.center());
    EXPECT_EQ(scene.presses(), 0);
    scene.click(onFrame.center());
    EXPECT_EQ(scene.presses(), 1);

    off->setProperty("enabled", true);
    // Read right after the property is set, with no event processing in between, so a fade back to
    // full opacity would fail here.
    EXPECT_DOUBLE_EQ(off->opacity(), 1.0);
    scene.click(offFrame.center());
    EXPECT_EQ(scene.presses(), 2);
}

// The outlined button takes a press on an empty point inside its outline.
TEST_P(Components, SecondaryButtonTakesPressesOnItsEmptyInside)
{
    auto scene = Scene::draw("secondary-button", scheme(), R"(
        SecondaryButton { objectName: "button"; x: 20; y: 20; title: "Cancelar"; onClicked: page.presses++ })");
    QQuickItem *button = scene.item("button");
    ASSERT_NE(button, nullptr);
    const QRectF frame = Scene::frame(button);
    EXPECT_DOUBLE_EQ(frame.height(), 44);
    EXPECT_TRUE(near(scene.pixel({frame.left(), frame.center().y()}), token(Tokens::line200())));
    // The same point serves the colour check and the click: it shows the page's background, yet it
    // must count as part of the button.
    const QPointF emptyInside(frame.left() + 4, frame.top() + 4);
    EXPECT_TRUE(near(scene.pixel(emptyInside), token(Tokens::bg000()))) << "no fill";
    scene.click(emptyInside);
    EXPECT_EQ(scene.presses(), 1);
    // 4 past the right edge the count stays at 1, so the area that takes presses does not spill
    // over the outline there.
    scene.click({frame.right() + 4, frame.center().y()});
    EXPECT_EQ(scene.presses(), 1);
}

// A banner with an action is at least 68 high; the tone colours only its
// border; its message is shown as given, markup included.
TEST_P(Components, BannerWithActionToneAndPlainText)
{
    auto scene = Scene::draw("banner", scheme(), R"(
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 10
            spacing: 10
            Banner { objectName: "bad"; text: "<b>x</b>"; tone: Design.Bad
                     action: ({ title: "Reintentar", run: function () { page.presses++ } }) }
            Banner { objectName: "neutral"; text: "Sin conexión" }
            Item { Layout.fillHeight: true }
        })");
    QQuickItem *bad = scene.item("bad");
    QQuickItem *plain = scene.item("neutral");
    ASSERT_TRUE(bad && plain);
    const QRectF badFrame = Scene::frame(bad);
    EXPECT_GE(badFrame.height(), 68);
    EXPECT_DOUBLE_EQ(badFrame.width(), 460);
    EXPECT_TRUE(near(scene.pixel({badFrame.left(), badFrame.center().y()}), token(Tokens::villarrica())));
    // Just inside the border the surface is still bg-100, so the tone has not tinted the fill.
    EXPECT_TRUE(near(scene.pixel({badFrame.left() + 4, badFrame.top() + 4}), token(Tokens::bg100())));
    const QRectF plainFrame = Scene::frame(plain);
    EXPECT_TRUE(near(scene.pixel({plainFrame.left(), plainFrame.center().y()}), token(Tokens::line200())));
    EXPECT_LT(plainFrame.height(), 68) << "no button, no minimum";

    // The message is picked by its index among the descendants at every depth; an item added
    // inside Banner can shift it.
    QQuickItem *message = bad->findChildren<QQuickItem *>().value(1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->property("text").toString(), "<b>x</b>");
    const QFont font = message->property("font").value<QFont>();
    EXPECT_EQ(font.pixelSize(), 14);
    // Read as markup, the text would be a single bold x and far narrower than the literal string
    // measured in the same font.
    EXPECT_NEAR(message->property("contentWidth").toReal(), QFontMetricsF(font).horizontalAdvance("<b>x</b>"), 1.0)
        << "all eight characters are drawn";

    // The button sits at the right, 12 inside the border.
    scene.click({badFrame.right() - 12 - 10, badFrame.center().y()});
    EXPECT_EQ(scene.presses(), 1);
}

// No value shows an em dash; a row too wide shrinks down to half its size,
// and only then is the figure elided.
TEST_P(Components, MonoValueDashShrinkAndElide)
{
    // The window is taller than the default 200 to hold four rows of size 40 with their spacing.
    auto scene = Scene::draw("mono-value", scheme(), R"(
        Column {
            x: 20; y: 10; spacing: 10
            MonoValue { objectName: "none"; unit: "W"; size: 40 }
            MonoValue { objectName: "full"; value: "123456"; unit: "W"; size: 40 }
            MonoValue { objectName: "shrunk"; value: "123456"; unit: "W"; size: 40 }
            MonoValue { objectName: "elided"; value: "123456"; unit: "W"; size: 40 }
        })", QSize(480, 260));
    // In a MonoValue the first child is the figure and the second the unit.
    auto figure = [&](const char *name) { return scene.item(name)->childItems().value(0); };
    auto pixelSize = [&](const char *name) { return figure(name)->property("font").value<QFont>().pixelSize(); };

    EXPECT_EQ(figure("none")->property("text").toString(), "—");
    // `contains` wants an exact colour match, unlike `near`, so one pixel fully inside the dash is
    // enough and blended edge pixels do not count.
    EXPECT_TRUE(scene.contains(Scene::frame(figure("none")), token(Tokens::ink000()))) << "the dash in ink-000";

    QQuickItem *full = scene.item("full");
    // The width the row asks for at its full size; the narrower rows below are set as fractions of
    // it.
    const double natural = full->implicitWidth();
    EXPECT_DOUBLE_EQ(full->width(), natural);
    EXPECT_EQ(pixelSize("full"), 40);

    // 0.3 of the width would call for size 12, below the floor of 20, which is half of 40. The row
    // therefore stops at 20 and has to elide.
    scene.item("elided")->setWidth(natural * 0.3);
    // The expected sizes are whole pixels at or under the fraction of 40: 0.75 gives exactly 30,
    // and 0.93 gives 37.2, so 37.
    for (const auto &[fraction, pixels] : {std::pair{0.75, 30}, std::pair{0.93, 37}}) {
        scene.item("shrunk")->setWidth(natural * fraction);
        // A new frame after each width, so that the size is read from a row that has been laid out
        // and drawn at that width.
        scene.image = scene.snapshot->grab();
        EXPECT_EQ(pixelSize("shrunk"), pixels) << fraction;
        EXPECT_FALSE(figure("shrunk")->property("truncated").toBool()) << fraction;
    }
    EXPECT_EQ(pixelSize("elided"), 20);
    EXPECT_TRUE(figure("elided")->property("truncated").toBool());
    QQuickItem *unit = scene.item("elided")->childItems().value(1);
    EXPECT_LE(unit->x() + unit->width(), natural * 0.3 + 0.5) << "the unit stays inside";
}

// Headings, labels and chips upper-case the whole text; the scheme of each
// component follows the singleton's unless given.
TEST_P(Components, TextsUpperCasedAndColouredByScheme)
{
    auto scene = Scene::draw("texts", scheme(), R"(
        Column {
            x: 20; y: 10; spacing: 10
            TaldoHeading { objectName: "heading"; text: "straße" }
            TaldoLabel { objectName: "label"; text: "potencia" }
            TaldoLabel { objectName: "fixed"; text: "sal"; scheme: Design.Light }
            DataAgeDot { objectName: "dot"; ageSeconds: 2 }
        })");
    QQuickItem *heading = scene.item("heading")->childItems().value(0);
    QQuickItem *label = scene.item("label")->childItems().value(0);
    // Upper-casing can lengthen a text: ß becomes SS, so six letters turn into seven. A mapping of
    // one character to one character would miss it.
    EXPECT_EQ(heading->property("text").toString(), "STRASSE");
    EXPECT_EQ(heading->property("font").value<QFont>().pixelSize(), 32);
    // 0.64 is 0.02 of the size 32.
    EXPECT_NEAR(heading->property("font").value<QFont>().letterSpacing(), 0.64, spacingStep);
    EXPECT_EQ(heading->property("color").value<QColor>(), token(Tokens::ink000()));
    EXPECT_EQ(label->property("text").toString(), "POTENCIA");
    EXPECT_NEAR(label->property("font").value<QFont>().letterSpacing(), 1.54, spacingStep);
    EXPECT_EQ(label->property("color").value<QColor>(), token(Tokens::ink200()));
    // The light value is expected in both runs; it is the dark run that proves the component's own
    // scheme wins over the singleton's.
    EXPECT_EQ(scene.item("fixed")->childItems().value(0)->property("color").value<QColor>(),
              Tokens::ink200().light);
    QQuickItem *dot = scene.item("dot");
    // The centre of the dot is away from its smoothed edge, so the pixel has the plain colour.
    EXPECT_TRUE(near(scene.pixel(Scene::frame(dot).center()), token(Tokens::atacama())));
}

// Runs each case once per scheme and ends its name in "dark" or "light", which makes a failure and
// its saved picture easy to match.
INSTANTIATE_TEST_SUITE_P(Schemes, Components, testing::ValuesIn(bothSchemes),
                         [](const auto &info) { return std::string(schemeName(info.param)); });

} // namespace
} // namespace taldo::app::test
