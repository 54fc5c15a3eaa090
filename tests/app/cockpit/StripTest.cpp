/*
 * Checks how the metric strip picks a variant for its width, what its cells then show, and the
 * state kept for the QML. Variants are ordered from roomiest to tightest; the natural width of
 * each is measured with real fonts and the first that fits is used. The fonts must therefore be
 * registered before these tests run, as the test main does.
 */
#include "app/screens/cockpit/MetricStrip.h"
#include "app/screens/cockpit/MetricStripModel.h"

#include "CockpitFixtures.h"
#include "design/Tokens.h"

#include <QFontInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace taldo;
using namespace taldo::app;
using namespace taldo::app::testing;

namespace {

// The five figures cover a droppable detail, a fixed one, an info text, a note and a missing
// value. Tests address them by index, so their order matters.
std::vector<StripMetric> figures()
{
    return {
        {.label = "Potencia", .value = "212", .unit = "W", .detail = "media de la vuelta 208 W", .detailDroppable = true},
        {.label = "FC", .value = "148", .unit = "ppm", .detail = "Z3"},
        {.label = "W′ bal", .value = "18,2", .unit = "kJ", .info = std::vector<std::string>{"Energía sobre el CP."}},
        {.label = "Distancia", .value = "12,4", .unit = "km", .note = "Estimada por la pendiente"},
        {.label = "Cadencia"},
    };
}

TEST(MetricStripLayout, VariantsFollowTheWidth)
{
    const auto text = cockpitText();
    const double size = layout().small;
    const auto metrics = figures();
    const auto &all = StripVariant::all();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], (StripVariant{0.85, false, 10}));
    EXPECT_EQ(QFontInfo(MetricStrip::labelFont(11)).family(), "IBM Plex Mono") << "measured with the real face";

    std::vector<double> widths;
    for (const auto &v : all)
        widths.push_back(MetricStrip::naturalWidth(metrics, v, size, text));
    // Strictly falling widths are what lets the search stop at the first variant that fits.
    for (std::size_t i = 1; i < widths.size(); ++i)
        EXPECT_LT(widths[i], widths[i - 1]) << "variant " << i << " is narrower";

    // Just wide enough for each variant in turn, then too narrow for all.
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(MetricStrip::variantFor(metrics, widths[i], size, text), i);
    EXPECT_EQ(MetricStrip::variantFor(metrics, widths[0] + 100, size, text), 0u);
    // A hundredth of a point short of variant 1 already moves on to 2, and a width too small for
    // all of them settles on the last, 4.
    EXPECT_EQ(MetricStrip::variantFor(metrics, widths[1] - 0.01, size, text), 2u);
    EXPECT_EQ(MetricStrip::variantFor(metrics, 10, size, text), 4u);
    EXPECT_EQ(MetricStrip::variantFor({}, 0, size, text), 0u) << "an empty strip fits";

    // The width is the sum of its cells: captions, values, details, paddings and the separators.
    const std::vector<StripMetric> one{{.label = "FC", .value = "148"}};
    const std::vector<StripMetric> two{{.label = "FC", .value = "148"}, {.label = "FC", .value = "148"}};
    // The extra 1 is the separator between the two cells; a single cell has none.
    EXPECT_NEAR(MetricStrip::naturalWidth(two, all[0], size, text),
                2 * MetricStrip::naturalWidth(one, all[0], size, text) + 1, 1e-9);
}

TEST(MetricStripLayout, CellsOfAVariant)
{
    const auto text = cockpitText();
    const auto metrics = figures();
    const auto full = MetricStrip::cells(metrics, StripVariant::all()[0], 18, text, design::ColorScheme::dark);
    // Variant 4 is the tightest: its label is 0.7 of the text's label size, its padding is 6 and
    // droppable details are left out.
    const auto compact = MetricStrip::cells(metrics, StripVariant::all()[4], 18, text, design::ColorScheme::dark);
    ASSERT_EQ(full.size(), 5);
    const auto power = full[0].value<StripCell>();
    EXPECT_EQ(power.label, "POTENCIA");
    EXPECT_EQ(power.detail, "media de la vuelta 208 W");
    EXPECT_EQ(power.accessibleName, "Potencia: 212 W");
    EXPECT_TRUE(compact[0].value<StripCell>().detail.isEmpty()) << "the droppable detail goes first";
    EXPECT_EQ(compact[1].value<StripCell>().detail, "Z3") << "other details stay";
    EXPECT_DOUBLE_EQ(compact[1].value<StripCell>().labelSize, 0.7 * text.label);
    EXPECT_DOUBLE_EQ(compact[1].value<StripCell>().padding, 6);
    // Details are 0.8 of the note size but not below 9, so they stay legible in small layouts.
    EXPECT_DOUBLE_EQ(power.detailSize, std::max(9.0, 0.8 * text.note));
    const auto wbal = full[2].value<StripCell>();
    EXPECT_TRUE(wbal.hasInfo);
    EXPECT_EQ(wbal.toolTip, "Energía sobre el CP.");
    EXPECT_EQ(full[3].value<StripCell>().toolTip, "Estimada por la pendiente");
    const auto cadence = full[4].value<StripCell>();
    EXPECT_EQ(cadence.figure.shownText(), "—");
    EXPECT_FALSE(cadence.figure.unit.isValid());
    EXPECT_EQ(cadence.figure.color.value<QColor>(), design::Tokens::ink200().color(design::ColorScheme::dark));
    // The space at the end is what remains when a figure has no unit to follow it.
    EXPECT_EQ(cadence.accessibleName, "Cadencia: sin dato ");
}

TEST(MetricStripState, VariantAndOnePopover)
{
    MetricStripModel strip;
    const auto text = cockpitText();
    strip.setLabelSize(text.label);
    strip.setNoteSize(text.note);
    strip.setSize(layout().small);
    strip.setMetrics(figures());
    // Attached after the metrics are set, so that both counted changes come from the width: one on
    // 4000, which gives variant 0, and one on 50, which gives 4. At 60 the variant is still 4.
    QSignalSpy variants(&strip, &MetricStripModel::variantChanged);
    strip.setAvailableWidth(4000);
    EXPECT_EQ(strip.variant(), 0);
    strip.setAvailableWidth(50);
    EXPECT_EQ(strip.variant(), 4);
    strip.setAvailableWidth(60);
    EXPECT_EQ(variants.count(), 2) << "notified only when the variant changes";

    EXPECT_EQ(strip.infoOpen(), -1);
    // One index holds the open popover, with -1 for none. Opening 3 replaces 2, so the close that
    // then arrives for 2 must be ignored or it would shut 3.
    strip.setInfoShown(2, true);
    strip.setInfoShown(3, true);
    EXPECT_EQ(strip.infoOpen(), 3) << "opening one closes the other";
    strip.setInfoShown(2, false);
    EXPECT_EQ(strip.infoOpen(), 3) << "a closed one closing changes nothing";
    strip.setInfoShown(3, false);
    EXPECT_EQ(strip.infoOpen(), -1);
}

} // namespace
