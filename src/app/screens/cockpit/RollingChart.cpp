/*
 * Converts the ride's recent points into ready-made paths for target, power and heart rate, which
 * paint() strokes without further calculation. The highest values are found first because they set
 * the vertical scales; one pass over the points then extends all three lines. Points must be in
 * time order, as the last one fixes the right edge.
 */
#include "app/screens/cockpit/RollingChart.h"

#include "design/Tokens.h"

#include <QPainter>

#include <algorithm>

namespace taldo::app {

bool RollingChart::hasHR(const std::vector<ChartPoint> &points)
{
    return std::any_of(points.begin(), points.end(), [](const ChartPoint &p) { return p.hr.has_value(); });
}

std::vector<RollingChart::Legend> RollingChart::legendFor(bool withHR, design::ColorScheme scheme)
{
    using design::Tokens;
    std::vector<Legend> out{{QStringLiteral("OBJETIVO"), Tokens::pacifico().color(scheme)},
                            {QStringLiteral("POTENCIA"), Tokens::ink000().color(scheme)}};
    if (withHR)
        out.push_back({QStringLiteral("FC"), Tokens::villarrica().color(scheme)});
    return out;
}

std::string RollingChart::accessibleName(bool withHR)
{
    return withHR ? "Gráfico de los últimos 10 minutos: objetivo, potencia y FC"
                  : "Gráfico de los últimos 10 minutos: objetivo y potencia";
}

RollingChart RollingChart::geometry(const std::vector<ChartPoint> &points, QSizeF size, design::ColorScheme scheme)
{
    using design::Tokens;
    RollingChart out;
    out.gridColor = Tokens::line100().color(scheme);
    out.targetColor = Tokens::pacifico().color(scheme);
    out.powerColor = Tokens::ink000().color(scheme);
    out.hrColor = Tokens::villarrica().color(scheme);
    const bool withHR = hasHR(points);
    out.legend = legendFor(withHR, scheme);
    const double W = size.width();
    const double H = size.height();
    // Colours and legend are already set, so an empty chart still has them; only grid, lines and
    // scale tops are missing.
    if (points.empty() || !(W > 0) || !(H > 0))
        return out;

    std::int64_t highestPower = 0;
    for (const auto &p : points)
        highestPower = std::max({highestPower, p.power.value_or(0), p.target.value_or(0)});
    std::int64_t highestHR = 0;
    for (const auto &p : points)
        highestHR = std::max(highestHR, p.hr.value_or(0));
    // A peak of 300 W gives a top of 345 W, while a ride below 100 W keeps a top of 115 W, so
    // small values are not blown up.
    out.powerTop = 1.15 * std::max(100.0, static_cast<double>(highestPower));
    // A highest rate of 170 keeps the top at 200, and 195 raises it to 205. The span is therefore
    // at least 140 and safe to divide by.
    out.hrTop = std::max(10.0 + static_cast<double>(highestHR), 200.0);
    const double span = out.hrTop - 60;

    // With the newest point at 1000 s the left edge is 400 s and 700 s falls in the middle. Early
    // in a ride the start is negative and the lines grow in from the right.
    const double start = static_cast<double>(points.back().t) - windowSeconds;
    const auto x = [&](double t) { return (t - start) / windowSeconds * W; };
    const auto yPower = [&](std::int64_t v) { return H - static_cast<double>(v) / out.powerTop * H; };
    const auto yHR = [&](std::int64_t v) { return H - (static_cast<double>(v) - 60) / span * H; };

    for (double f : {0.25, 0.5, 0.75})
        out.grid.emplace_back(0, f * H, W, f * H);
    // Each flag tells whether the previous point had that value: if so the line continues,
    // otherwise it starts afresh with a move, leaving a gap.
    bool targetDown = false, powerDown = false, hrDown = false;
    for (const auto &p : points) {
        const double t = static_cast<double>(p.t);
        if (p.target) {
            const double y = yPower(*p.target);
            // Each target covers the second that ends at its time. Going from 150 to 200 W, this
            // first draws the vertical riser at t − 1, then the level stretch to t.
            if (targetDown)
                out.target.lineTo(x(t - 1), y);
            else
                out.target.moveTo(x(t - 1), y);
            out.target.lineTo(x(t), y);
        }
        targetDown = p.target.has_value();
        if (p.power) {
            if (powerDown)
                out.power.lineTo(x(t), yPower(*p.power));
            else
                out.power.moveTo(x(t), yPower(*p.power));
        }
        powerDown = p.power.has_value();
        if (p.hr) {
            if (hrDown)
                out.hr.lineTo(x(t), yHR(*p.hr));
            else
                out.hr.moveTo(x(t), yHR(*p.hr));
        }
        hrDown = p.hr.has_value();
    }
    return out;
}

void RollingChart::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // drawPath also fills with the current brush, which would turn these open lines into solid
    // areas.
    painter.setBrush(Qt::NoBrush);
    const auto stroke = [&](const QPainterPath &path, const QColor &color, double width) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawPath(path);
    };
    QPainterPath lines;
    for (const auto &line : grid) {
        lines.moveTo(line.p1());
        lines.lineTo(line.p2());
    }
    // Later strokes lie on top: grid, target, power, heart rate.
    stroke(lines, gridColor, 1);
    stroke(target, targetColor, targetWidth);
    stroke(power, powerColor, lineWidth);
    stroke(hr, hrColor, lineWidth);
    painter.restore();
}

} // namespace taldo::app
