/*
 * Lays out a program as coloured blocks with a marker at the rider's position, and paints the
 * result. geometry() does all the calculation and returns plain comparable data, so paint() only
 * replays it and needs neither program nor player. A first pass over the steps fixes the time
 * total and the power scale, because no block can be sized before both are known; a second pass
 * places the blocks from left to right.
 */
#include "app/screens/cockpit/ProfileBar.h"

#include "app/screens/cockpit/ZoneRef.h"
#include "core/support/Rounding.h"
#include "design/Tokens.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace taldo::app {

namespace {

struct Level {
    double start = 0;
    double end = 0;
};

// A fixed power wins over a range, and without a ramp it is level: 200 W gives 200 to 200, a ramp
// to 250 gives 200 to 250. A range of 180 to 200 is drawn flat at 190; with only one bound the
// step has no level.
std::optional<Level> levelOf(const core::ProgramStep &step)
{
    if (step.erg_w)
        return Level{static_cast<double>(*step.erg_w),
                     static_cast<double>(step.ramp_to_w.value_or(*step.erg_w))};
    if (step.target_lo_w && step.target_hi_w) {
        const double mean = (*step.target_lo_w + *step.target_hi_w) / 2;
        return Level{mean, mean};
    }
    return std::nullopt;
}

double durationOf(const core::ProgramStep &step)
{
    const double d = step.duration_s.value_or(ProfileBar::untimedSeconds);
    // A step of unreadable length takes no room rather than poisoning the total.
    return std::isfinite(d) ? std::max(d, 0.0) : 0.0;
}

} // namespace

ProfileBar ProfileBar::geometry(const core::TrainerProgram &program, const core::PlayerState &player, QSizeF size,
                                design::ColorScheme scheme)
{
    using design::Tokens;
    ProfileBar out;
    out.markerColor = Tokens::ink000().color(scheme);
    const double W = size.width();
    const double H = size.height();
    // Written as !(W > 0) so that a NaN size is refused along with zero and negative ones. The
    // result then carries the marker colour but no blocks or marker.
    if (!(W > 0) || !(H > 0) || program.steps.empty())
        return out;
    double total = 0;
    for (const auto &step : program.steps)
        total += durationOf(step);
    // Each width is divided by this total, so a program whose steps all last 0 s must stop here.
    if (!(total > 0))
        return out;

    std::vector<std::optional<Level>> levels;
    levels.reserve(program.steps.size());
    double highest = 0;
    bool anyLevel = false;
    for (const auto &step : program.steps) {
        auto level = levelOf(step);
        // A non-finite level would spoil the scale of every block, so the step is treated as
        // having none. It still gets an entry, since the second pass looks levels up by step
        // index.
        if (level && std::isfinite(level->start) && std::isfinite(level->end)) {
            highest = anyLevel ? std::max({highest, level->start, level->end}) : std::max(level->start, level->end);
            anyLevel = true;
        } else {
            level.reset();
        }
        levels.push_back(level);
    }
    const double M = anyLevel ? highest : 1;
    const double F = program.ftp_used_w && std::isfinite(*program.ftp_used_w) ? *program.ftp_used_w : 0;
    // With a highest level of 300 W and an FTP of 250 the top is 330, so the 300 W block reaches
    // about 91% of the height and a step without a level is drawn at 82.5 W.
    const double top = std::max(M, F) * 1.1;
    const double fallback = 0.25 * top;

    const QColor line200 = Tokens::line200().color(scheme);
    out.blocks.reserve(program.steps.size());
    double x = 0;
    for (std::size_t i = 0; i < program.steps.size(); ++i) {
        const auto &step = program.steps[i];
        const auto &level = levels[i];
        const double start = level ? level->start : fallback;
        const double end = level ? level->end : fallback;
        const double w = durationOf(step) / total * W;
        // The top is 0 when the levels are all 0 W and there is no FTP; the check avoids 0/0 and
        // leaves such blocks at the minimum height.
        const double h1 = std::max(top > 0 ? start / top * H : 0.0, minimumHeight);
        const double h2 = std::max(top > 0 ? end / top * H : 0.0, minimumHeight);
        Block block;
        block.outline = QPolygonF({QPointF(x, H), QPointF(x, H - h1), QPointF(x + w, H - h2), QPointF(x + w, H)});
        // An all-out step keeps the height of its level, if it has one, but not a zone colour.
        if (step.all_out || !level) {
            block.color = line200;
        } else {
            // A ramp gets one colour, that of its midpoint: 100 to 200 W is coloured as 150 W.
            const double mean = (start + end) / 2;
            if (const auto zone = ZoneRef::ofPower(program, mean))
                block.color = Tokens::zoneColor(zone->index, zone->count, scheme);
            else
                block.color = Tokens::zone3().color(scheme);
        }
        const auto index = static_cast<std::int64_t>(i);
        block.opacity = index < player.step ? ridden : 1.0;
        out.blocks.push_back(std::move(block));
        // At most one step matches, so a finished player or a step index outside the program
        // leaves the marker unset.
        if (index == player.step && player.status != core::PlayerStatus::done) {
            const double length = player.stepLength ? static_cast<double>(*player.stepLength)
                                                    : std::trunc(durationOf(step));
            // 90 s into a 300 s step puts the marker at 0.3 of the block. The cap holds it on the
            // right edge when an untimed step runs past its assumed length, and a zero length
            // holds it on the left.
            const double fraction =
                length > 0 ? std::min(static_cast<double>(player.stepElapsed) / length, 1.0) : 0.0;
            const double mx = x + w * fraction;
            out.marker = QLineF(mx, 0, mx, H);
            out.markerAfter = i;
        }
        x += w;
    }
    return out;
}

std::string ProfileBar::accessibleName(const core::TrainerProgram &program, const core::PlayerState &player)
{
    const auto n = static_cast<std::int64_t>(program.steps.size());
    // The player's step counts from 0. The minimum keeps an index past the end at "5 de 5", and an
    // empty program reads "paso 0 de 0".
    const auto current = std::min(core::saturatingAdd<std::int64_t>(player.step, 1), n);
    return "Perfil de la sesión, paso " + std::to_string(current) + " de " + std::to_string(n);
}

void ProfileBar::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        painter.setOpacity(blocks[i].opacity);
        painter.setBrush(blocks[i].color);
        painter.drawPolygon(blocks[i].outline, Qt::WindingFill);
        // Stroked inside the loop so that the next block covers whatever part of the line spills
        // over the boundary. The pen is cleared afterwards, or the remaining blocks would be
        // outlined.
        if (marker && i == markerAfter) {
            painter.setOpacity(1);
            QPen pen(markerColor, markerWidth);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(*marker);
            painter.setPen(Qt::NoPen);
        }
    }
    painter.restore();
}

} // namespace taldo::app
