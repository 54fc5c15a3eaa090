/*
 * Turns a workout structure into a row of filled shapes painted on a Qt Quick item. draw() runs
 * the static steps in order: blocks() reduces the flattened steps to durations and percentages,
 * scale() finds the extents, shapes() makes one polygon per block and color() picks its fill.
 * These steps depend only on their arguments. The item holds the structure, the FTP and the
 * scheme, paint() hands them to draw(), and a setter that changes one emits its signal and
 * requests a repaint.
 */
#include "app/screens/library/WorkoutPreview.h"

#include "app/support/QmlStructure.h"
#include "core/structure/TimelineCompiler.h"
#include "design/Tokens.h"

#include <QPen>

#include <algorithm>

namespace taldo::app {

using design::ColorScheme;
using design::Tokens;

WorkoutPreview::WorkoutPreview(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

std::vector<WorkoutPreview::Block> WorkoutPreview::blocks(const core::LocalStructure &structure,
                                                          std::optional<double> ftp)
{
    const auto steps = core::TimelineCompiler::flatten(structure);
    std::vector<Block> out;
    out.reserve(steps.size());
    for (const auto &step : steps) {
        // Starts as an unknown block, so a step with no target, or with a target that is not
        // power, keeps this height and known stays false.
        Block block{step.duration_s.value_or(openStepSeconds), unknownPct, unknownPct, false};
        if (step.target && step.target->type == core::TargetType::power) {
            const auto &target = *step.target;
            // A pct_ftp value passes through and any other unit is taken as watts: 200 W with an
            // FTP of 250 gives 200 / 250 * 100 = 80.
            const auto pct = [&](double v) {
                if (target.unit == "pct_ftp")
                    return v;
                return ftp ? v / *ftp * 100 : wattsWithoutFtpPct;
            };
            block.known = true;
            // A ramp wins over the target's lo and hi and gives the block a sloping top; its ends
            // are read in the target's unit. Without one the top is flat at the middle of the
            // range, so 88 to 94 stands at 91.
            if (step.ramp) {
                block.from = pct(step.ramp->from);
                block.to = pct(step.ramp->to);
            } else {
                block.from = block.to = pct((target.lo + target.hi) / 2);
            }
        }
        out.push_back(block);
    }
    return out;
}

WorkoutPreview::Scale WorkoutPreview::scale(const std::vector<Block> &blocks)
{
    double total = 0;
    // The floor of 120 keeps the 100 % line below the top edge even for an easy workout; a block
    // at 150 raises the top to 150.
    double top = 120;
    for (const auto &block : blocks) {
        total += block.duration;
        top = std::max({top, block.from, block.to});
    }
    // An empty structure has a total of 0, and the minimum of 1 keeps shapes() from dividing by
    // it.
    return {std::max(1.0, total), top};
}

std::vector<QPolygonF> WorkoutPreview::shapes(const std::vector<Block> &blocks, const Scale &scale, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    std::vector<QPolygonF> out;
    out.reserve(blocks.size());
    double x = 0;
    for (const auto &block : blocks) {
        // Widths are shares of the total: 600 s out of 3600 s on a 360 wide canvas takes 60. The
        // running x makes each block start where the previous one ended.
        const double width = block.duration / scale.total * w;
        out.push_back(QPolygonF({QPointF(x, h), QPointF(x, y(block.from, scale, h)),
                                 QPointF(x + width, y(block.to, scale, h)), QPointF(x + width, h)}));
        x += width;
    }
    return out;
}

QColor WorkoutPreview::color(const Block &block, ColorScheme scheme)
{
    if (!block.known)
        return Tokens::ink200().color(scheme);
    // A ramp gets a single colour from its midpoint, so 60 to 100 is coloured as 80. The index
    // counts from 0 while zoneColor is passed a number from 1; a percentage without a zone falls
    // back to the first.
    const auto index = Tokens::zoneIndexByPct((block.from + block.to) / 2).value_or(0);
    return Tokens::zoneColor(index + 1, 7, scheme);
}

void WorkoutPreview::draw(QPainter &painter, QSizeF size, const core::LocalStructure &structure,
                          std::optional<double> ftp, ColorScheme scheme)
{
    // Paired with restore() at the end, so the caller's painter gets back its pen, brush and
    // render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), size), Tokens::bg000().color(scheme));

    const auto all = blocks(structure, ftp);
    // The blocks and the 100 % line must share this scale, or the line would not match the block
    // heights.
    const auto s = scale(all);
    const auto polygons = shapes(all, s, size);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < all.size(); ++i) {
        painter.setBrush(color(all[i], scheme));
        painter.drawPolygon(polygons[i], Qt::WindingFill);
    }

    QPen dashed(Tokens::line200().color(scheme), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    // Dash lengths are in pen widths, so with a width of 1 this is 3 on and 3 off.
    dashed.setDashPattern({3, 3});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // Drawn after the blocks so that they don't cover it. With a top of 120 and a height of 60 it
    // lies at 60 * (1 - 100 / 120) = 10.
    const double line = y(100, s, size.height());
    painter.drawLine(QPointF(0, line), QPointF(size.width(), line));

    painter.setPen(QPen(Tokens::line100().color(scheme), 1));
    // The half-unit inset keeps the 1 wide stroke wholly inside the canvas instead of straddling
    // its edge.
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
    painter.restore();
}

void WorkoutPreview::paint(QPainter *painter) { draw(*painter, size(), m_structure, m_ftp, m_scheme); }

QVariant WorkoutPreview::structureValue() const { return qml::structureValue(m_structure); }

void WorkoutPreview::setStructureValue(const QVariant &value)
{
    auto structure = qml::structureFrom(value);
    // Setting an equal structure again causes neither a signal nor a repaint.
    if (structure == m_structure)
        return;
    m_structure = std::move(structure);
    emit structureChanged();
    update();
}

QVariant WorkoutPreview::ftpValue() const { return qml::ftpValue(m_ftp); }

void WorkoutPreview::setFtpValue(const QVariant &value)
{
    const auto ftp = qml::ftpFrom(value);
    if (ftp == m_ftp)
        return;
    m_ftp = ftp;
    emit ftpChanged();
    update();
}

int WorkoutPreview::scheme() const { return m_scheme == ColorScheme::dark ? 1 : 0; }

void WorkoutPreview::setScheme(int scheme)
{
    // Any number other than 1 selects light.
    const auto value = scheme == 1 ? ColorScheme::dark : ColorScheme::light;
    if (value == m_scheme)
        return;
    m_scheme = value;
    emit schemeChanged();
    update();
}

} // namespace taldo::app
