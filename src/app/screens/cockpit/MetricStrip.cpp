/*
 * Measures and fills the strip of secondary figures. variantFor tries the variants in order,
 * asking naturalWidth how wide the whole row would be, and cells then turns the same metrics into
 * drawable values for the variant chosen. The two share the fonts, detailSize and showsDetail, so
 * a change to what a cell draws must be made in both the measuring and the filling, or the row may
 * overflow or drop to another variant too early.
 */
#include "app/screens/cockpit/MetricStrip.h"

#include "app/support/ViewValues.h"
#include "design/Components.h"
#include "design/Fonts.h"
#include "design/Tokens.h"

#include <QFontMetricsF>

#include <algorithm>

namespace taldo::app {

namespace {

double advance(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}


} // namespace

QFont MetricStrip::labelFont(double size)
{
    QFont font = design::Fonts::mono(size, design::FontWeight::regular);
    // The spacing is absolute, so it is scaled by the size to keep the same proportion at every
    // label scale.
    font.setLetterSpacing(QFont::AbsoluteSpacing, design::Components::labelTracking * size);
    return font;
}

QFont MetricStrip::detailFont(double size) { return design::Fonts::mono(size, design::FontWeight::regular); }

double MetricStrip::detailSize(double size, const design::CockpitText &text)
{
    // The note size sets a floor: size 16 with note 11 gives max(8, 8.8), so 8.8.
    return std::max(0.5 * size, 0.8 * text.note);
}

bool MetricStrip::showsDetail(const StripMetric &metric, const StripVariant &variant)
{
    // True guarantees that metric.detail holds a value, which both callers rely on when they
    // dereference it.
    return metric.detail && !(metric.detailDroppable && !variant.droppableDetails);
}

double MetricStrip::naturalWidth(const std::vector<StripMetric> &metrics, const StripVariant &variant, double size,
                                 const design::CockpitText &text)
{
    const double labelSize = variant.labelScale * text.label;
    const QFont caption = labelFont(labelSize);
    const QFont figure = design::Fonts::mono(size, design::FontWeight::medium);
    const QFont unit = design::Fonts::mono(size * valueUnitRatio, design::FontWeight::regular);
    const QFont detail = detailFont(detailSize(size, text));
    double total = 0;
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const auto &m = metrics[i];
        double parts = advance(caption, qs(m.label).toUpper());
        if (m.info)
            parts += captionSpacing + labelSize;
        double value = advance(figure, m.value ? qs(*m.value) : QStringLiteral("—"));
        // A missing value is measured as a dash without its unit, matching the figure that cells
        // builds.
        if (m.value && m.unit)
            value += design::Components::monoValueSpacing * size + advance(unit, qs(*m.unit));
        parts += variant.padding * 0.8 + value;
        if (showsDetail(m, variant))
            parts += variant.padding * 0.8 + advance(detail, qs(*m.detail));
        // Each cell has padding on both sides, and each one after the first adds its 1-point rule:
        // three cells add 2 points. No metrics gives 0.
        total += parts + 2 * variant.padding + (i >= 1 ? 1 : 0);
    }
    return total;
}

std::size_t MetricStrip::variantFor(const std::vector<StripMetric> &metrics, double width, double size,
                                    const design::CockpitText &text)
{
    const auto &all = StripVariant::all();
    // The last variant is not measured, since it is the fallback whether it fits or not.
    // StripVariant::all() must not be empty, or the index returned below would wrap around.
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        if (naturalWidth(metrics, all[i], size, text) <= width)
            return i;
    return all.size() - 1;
}

QVariantList MetricStrip::cells(const std::vector<StripMetric> &metrics, const StripVariant &variant, double size,
                                const design::CockpitText &text, design::ColorScheme scheme)
{
    QVariantList out;
    const QColor dim = design::Tokens::ink200().color(scheme);
    for (const auto &m : metrics) {
        StripCell cell;
        cell.label = qs(m.label).toUpper();
        cell.labelSize = variant.labelScale * text.label;
        cell.hasInfo = m.info.has_value();
        if (m.info)
            for (const auto &line : *m.info)
                cell.info.append(qs(line));
        // Without a value the unit is left out and the dash is drawn dim; with one, no colour is
        // passed and the default ink applies.
        cell.figure = m.value ? MonoFigure::make(m.value, m.unit, size, std::nullopt, valueUnitRatio)
                              : MonoFigure::make(std::nullopt, std::nullopt, size, dim, valueUnitRatio);
        if (showsDetail(m, variant))
            cell.detail = qs(*m.detail);
        cell.detailSize = detailSize(size, text);
        cell.padding = variant.padding;
        // The metric's own note wins; otherwise the info lines are joined one per row, which is
        // empty when there are none.
        cell.toolTip = m.note ? qs(*m.note) : cell.info.join(QLatin1Char('\n'));
        cell.accessibleName = qs(m.label + ": " + m.value.value_or("sin dato") + " " + m.unit.value_or(""));
        out.append(QVariant::fromValue(cell));
    }
    return out;
}

} // namespace taldo::app
