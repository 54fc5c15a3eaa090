/*
 * Works out the contents of the target tile from one ride snapshot, keeping nothing between calls.
 * make first settles the target watts and the control mode in force, then picks one figure from
 * them, a mode line and a line for what the trainer reports. The spoken name comes last because it
 * reads back the figure, delta, lines, chip and dot already stored in the result.
 */
#include "app/screens/cockpit/TargetTile.h"

#include "app/screens/cockpit/WorkoutCopy.h"
#include "core/support/Rounding.h"
#include "design/Format.h"
#include "design/Tokens.h"
#include "session/DevicePanel.h"

#include <algorithm>
#include <cmath>

namespace taldo::app {

namespace {

using store::ControlMode;

// NaN and infinity become a dash here, before DevicePanel::decimal gets to format them.
std::string decimalOrDash(double value, int digits)
{
    return std::isfinite(value) ? session::DevicePanel::decimal(value, digits) : std::string("—");
}

std::string modeWord(ControlMode mode)
{
    switch (mode) {
    case ControlMode::erg:
        return "ERG";
    case ControlMode::sim:
        return "Pendiente";
    case ControlMode::resistance:
        return "Resistencia";
    case ControlMode::free:
        break;
    }
    return "Libre";
}

} // namespace

std::optional<std::int64_t> TargetTile::shownTarget(const session::Snapshot &s)
{
    // The order is the priority: a setpoint hides a target, and both count in every mode, while
    // the step's own bound below is used in free mode only.
    if (s.player.setpoint)
        return s.player.setpoint;
    if (s.player.target)
        return s.player.target;
    // The bound is a floating value, so it is checked for being finite before it becomes an
    // integer; 187.5 W gives 188.
    if (s.mode == ControlMode::free && s.current && s.current->target_lo_w && std::isfinite(*s.current->target_lo_w))
        return core::saturatingCast(core::roundHalfAwayFromZero(*s.current->target_lo_w));
    return std::nullopt;
}

store::ControlMode TargetTile::modeInForce(const session::Snapshot &s)
{
    // Past the last step the player counts one step more than the program has.
    const bool pastTheEnd = !s.current && s.player.step > 0;
    // ERG with no current step and the step counter still at 0 stays ERG, since no step has been
    // ridden yet. A maximum effort also keeps the ride's own mode, which the chip in make relies
    // on.
    if (s.mode == ControlMode::erg && pastTheEnd && !s.maxEffortStep)
        return ControlMode::sim;
    return s.mode;
}

TargetTile TargetTile::make(const session::Snapshot &s, double size, const design::CockpitText &text,
                            design::ColorScheme scheme)
{
    using design::Tokens;
    TargetTile out;
    const auto target = shownTarget(s);
    const ControlMode mode = modeInForce(s);
    // The reference figure needs the step; the mode line and the chip only
    // need to know that a maximum effort runs.
    const bool referenceShown = s.maxEffortStep && s.current;
    // Only simulation gives the slope chip; each other mode, ERG and free included, gives the
    // resistance one.
    if (s.maxEffortStep) {
        out.chip = mode == ControlMode::sim ? QStringLiteral("Pendiente") : QStringLiteral("Resistencia");
        out.chipSize = text.label * 0.8;
    }
    out.frame = WorkoutTile::make({.title = "Objetivo", .accessory = s.maxEffortStep}, scheme);

    if (referenceShown) {
        const auto &step = *s.current;
        // Bounds of 300 and 350 read "300–350 W". With either one missing, WorkoutCopy::target
        // words the step instead, such as "máximo" for an all-out step. Both texts carry their own
        // unit, so the figure gets none.
        const auto reference = step.target_lo_w && step.target_hi_w
                                   ? WorkoutCopy::range(*step.target_lo_w, *step.target_hi_w, "W")
                                   : WorkoutCopy::target(step);
        out.figure = MonoFigure::make(reference, std::nullopt, size * 0.7, std::nullopt);
    } else if (mode == ControlMode::sim) {
        out.figure = MonoFigure::make(decimalOrDash(s.grade, 1), "%", size, std::nullopt);
    } else if (mode == ControlMode::resistance) {
        out.figure = MonoFigure::make(decimalOrDash(s.resistance, 0), "%", size, std::nullopt);
    } else if (mode == ControlMode::free && !target) {
        // Free riding without watts to show still has a step text, such as a heart-rate range or
        // "libre"; the dash is for no step at all.
        out.figure = MonoFigure::make(s.current ? WorkoutCopy::target(*s.current) : std::string("—"), std::nullopt,
                                      size * 0.7, std::nullopt);
    } else {
        // ERG lands here, and so does free mode once shownTarget has found watts.
        out.figure = MonoFigure::make(target ? std::optional(std::to_string(*target)) : std::nullopt, "W", size,
                                      std::nullopt);
        // A missing or non-finite 3-second power leaves the delta empty, which also keeps it out
        // of the spoken name.
        if (target && s.power3s && std::isfinite(*s.power3s)) {
            const double t = static_cast<double>(*target);
            const double diff = *s.power3s - t;
            out.delta = QString::fromStdString(WorkoutCopy::signedWatts(diff));
            out.deltaSize = text.label;
            // The tolerance is 5 % of the target but at least 5 W: 10 W at a target of 200 W, and
            // 5 W at 80 W, where 5 % would be only 4 W.
            const bool within = std::fabs(diff) <= std::max(0.05 * t, 5.0);
            out.deltaColor = within ? Tokens::good().color(scheme) : Tokens::atacama().color(scheme);
        }
    }

    std::string line;
    if (s.maxEffortStep)
        line = "Esfuerzo máximo · objetivo de referencia";
    else if (mode == ControlMode::free && target)
        line = "Libre · objetivo del paso";
    else {
        line = modeWord(mode) + " · " + design::Format::pct(s.player.intensityPct, 0);
        // signedWatts writes the sign itself, so an offset of -10 adds " · −10 W"; zero is skipped
        // rather than shown as "0 W".
        if (s.player.offsetW != 0)
            line += " · " + WorkoutCopy::signedWatts(s.player.offsetW);
        if (s.player.spiral)
            line += " · protección";
    }
    out.modeLine = TileNote::make(line, text.note, Tokens::ink100().color(scheme), std::nullopt, scheme);

    std::string control = s.effectiveControl.value_or("sin control");
    // This matches the whole text exactly, decimal comma and spaces included, so it must change
    // together with the wording of effectiveControl. An absent value compares unequal and stays
    // "sin control".
    if (mode == ControlMode::free && s.effectiveControl == "Pendiente 0,0 %")
        control = "libre";
    const QColor lineColor = s.controlMismatch ? Tokens::atacama().color(scheme) : Tokens::ink200().color(scheme);
    out.trainerLine = TileNote::make("Revavez: " + control, text.note, lineColor, std::nullopt, scheme);
    out.mismatchDot = s.controlMismatch;
    out.dotColor = Tokens::atacama().color(scheme);
    out.dotSize = text.note * 0.5;
    // The order of the appends is the reading order. Optional parts are added only when present,
    // so the join leaves no empty item between two commas.
    QStringList spoken{out.figure.spokenText()};
    if (!out.delta.isEmpty())
        spoken.append(out.delta);
    spoken.append(out.modeLine.line());
    spoken.append(out.trainerLine.line());
    if (!out.chip.isEmpty())
        spoken.append(out.chip);
    if (out.mismatchDot)
        spoken.append(QString::fromUtf8(mismatchName));
    out.accessibleName = QStringLiteral("Objetivo: ") + spoken.join(QStringLiteral(", "));
    return out;
}

} // namespace taldo::app
