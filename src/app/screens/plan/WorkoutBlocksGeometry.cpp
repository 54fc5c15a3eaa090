/*
 * Computes the chart in item coordinates first and draws it in a separate step, so the geometry
 * can be compared without a painter. layout scans all blocks for the end time and the top of the
 * scale before placing anything, because every bar and bracket is scaled by those totals. paint
 * then only turns the stored points, colours and flags into painter calls.
 */
#include "app/screens/plan/WorkoutBlocksGeometry.h"

#include "design/Tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <optional>
#include <map>
#include <utility>

namespace taldo::app {
namespace {

using design::Tokens;

constexpr double bracketSpace = 6;
constexpr double bracketHeight = 3;
constexpr double headroom = 4;
constexpr double minimumTop = 120;
// Measured from the top, so a bar without a level stands a quarter of the chart tall.
constexpr double levellessShare = 0.75;

// The fills of one chart. Zone colours are lifted for contrast, which is
// worth doing once per zone rather than once per bar.
class Fills {
public:
    explicit Fills(design::ColorScheme scheme)
        : m_scheme(scheme), m_levelless(Tokens::line200().color(scheme)), m_zoneless(Tokens::zone2().color(scheme))
    {
    }

    QColor of(const core::WorkoutBlock &b)
    {
        if (!b.startLevel)
            return m_levelless;
        if (!b.zone)
            return m_zoneless;
        // A ramp gets a single colour, from the mean of its ends: 50 to 100 is looked up at 75. A
        // block without an end level counts as flat.
        const double mean = (*b.startLevel + b.endLevel.value_or(*b.startLevel)) * 0.5;
        // The index is zero-based for the cache while zoneColor takes it one-based, hence the + 1
        // below. A mean that matches no zone uses index 0.
        const auto index = static_cast<std::size_t>(Tokens::zoneIndexByPct(mean).value_or(0));
        auto &zone = m_zones.at(index);
        if (!zone)
            zone = Tokens::zoneColor(static_cast<std::int64_t>(index) + 1, 7, m_scheme);
        return *zone;
    }

private:
    design::ColorScheme m_scheme;
    QColor m_levelless;
    QColor m_zoneless;
    std::array<std::optional<QColor>, 6> m_zones;
};

} // namespace

WorkoutBlocksGeometry WorkoutBlocksGeometry::layout(const std::vector<core::WorkoutBlock> &blocks, QSizeF size,
                                                    design::ColorScheme scheme)
{
    WorkoutBlocksGeometry g;
    g.outline = Tokens::ink200().color(scheme);
    g.bracket = Tokens::pacifico().color(scheme);
    double total = 0;
    double top = minimumTop;
    bool grouped = false;
    for (const auto &b : blocks) {
        // The latest end rather than the sum of durations, so gaps between blocks keep their width
        // on the axis.
        total = std::max(total, b.start_s + b.duration_s);
        top = std::max(top, std::max(b.startLevel.value_or(0), b.endLevel.value_or(0)));
        grouped = grouped || b.group.has_value();
    }
    // Without blocks, or with no time to show, the result carries only the two colours, and the
    // divisions by total below are never reached.
    if (!(total > 0))
        return g;

    const double w = size.width();
    const double h = size.height() - (grouped ? bracketSpace : 0);
    // Painter y grows downwards. With h 104 and top 120, level 60 lands at 104 - 0.5 * 100 = 54
    // and level 120 at 4, which leaves the headroom free.
    const auto y = [&](double level) { return h - std::min(level, top) / top * (h - headroom); };
    Fills fills(scheme);
    for (const auto &b : blocks) {
        const double x0 = b.start_s / total * w;
        const double x1 = (b.start_s + b.duration_s) / total * w;
        // Leaves a one-point gap before the next bar but keeps at least one point of width, so
        // very short blocks stay visible: x0 10 and x1 11 give 11, not 10.
        const double right = std::max(x0 + 1, x1 - 1);
        const double yStart = b.startLevel ? y(*b.startLevel) : levellessShare * h;
        const auto endLevel = b.endLevel ? b.endLevel : b.startLevel;
        const double yEnd = endLevel ? y(*endLevel) : levellessShare * h;
        g.bars.push_back({{QPointF(x0, h), QPointF(x0, yStart), QPointF(right, yEnd), QPointF(right, h)},
                          fills.of(b),
                          b.isOpen});
    }

    // Each group grows into one span from its earliest start to its latest end, so the order of
    // its blocks does not matter.
    std::map<std::int64_t, std::pair<double, double>> groups;
    for (const auto &b : blocks) {
        if (!b.group)
            continue;
        const auto [it, fresh] = groups.try_emplace(*b.group, b.start_s, b.start_s + b.duration_s);
        if (!fresh) {
            it->second.first = std::min(it->second.first, b.start_s);
            it->second.second = std::max(it->second.second, b.start_s + b.duration_s);
        }
    }
    for (const auto &[group, span] : groups) {
        const double xs = span.first / total * w;
        const double xe = span.second / total * w;
        // Uses the full height, not h, to sit in the strip reserved below the bars: at height 100
        // the bars end at 94 and the bracket covers 97 to 100.
        g.brackets.emplace_back(xs, size.height() - bracketHeight, xe - xs - 1, bracketHeight);
    }
    return g;
}

void WorkoutBlocksGeometry::paint(QPainter &painter, const WorkoutBlocksGeometry &g)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen dash(g.outline, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dash.setMiterLimit(10);
    // Qt measures dashes in pen widths, so with a width of 1 these are three units on and three
    // off.
    dash.setDashPattern({3, 3});
    dash.setDashOffset(0);
    for (const auto &bar : g.bars) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.moveTo(bar.points[0]);
        for (std::size_t i = 1; i < bar.points.size(); ++i)
            path.lineTo(bar.points[i]);
        path.closeSubpath();
        painter.fillPath(path, bar.fill);
        if (bar.dashed)
            painter.strokePath(path, dash);
    }
    for (const auto &rect : g.brackets)
        painter.fillRect(rect, g.bracket);
}

std::string WorkoutBlocksGeometry::accessibleName(std::size_t blockCount)
{
    return "Gráfico de bloques con " + std::to_string(blockCount) + " pasos";
}

} // namespace taldo::app
