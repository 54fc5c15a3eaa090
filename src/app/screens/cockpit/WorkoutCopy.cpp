/*
 * Words the cockpit's texts from program steps and snapshots, holding no state. The formatters
 * build on each other: whole feeds range, range feeds target and target feeds stepLabel, so a
 * change low down shows in the texts above it. notice returns at the first condition that matches,
 * which makes the order of its tests the rule for which message wins. hrZone stands apart and
 * yields a zone reference instead of text.
 */
#include "app/screens/cockpit/WorkoutCopy.h"

#include "app/support/WholeNumber.h"
#include "core/plan/PlanHelpers.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"
#include "design/Format.h"

#include <cmath>
#include <limits>

namespace taldo::app {

namespace {

constexpr std::string_view enDash = "\u2013";
constexpr std::string_view arrow = "\u2192";
constexpr std::string_view dot = " \u00B7 ";
constexpr std::string_view minus = "\u2212";
constexpr std::string_view ready = "Listo: iniciar o barra espaciadora.";
constexpr std::string_view complete = "Sesión completa: sigue pedaleando (se graba) o pulsa Terminar.";

using design::ChipTone;
using Kind = core::Notice::Kind;

// The dash gives the cadence messages an ending when the notice's bounds yield no label.
std::string cadenceOrDash(const core::Notice &notice)
{
    const auto lo = notice.lo ? std::optional<double>(static_cast<double>(*notice.lo)) : std::nullopt;
    const auto hi = notice.hi ? std::optional<double>(static_cast<double>(*notice.hi)) : std::nullopt;
    return core::PlanHelpers::cadenceLabel(lo, hi).value_or("—");
}

} // namespace

std::string WorkoutCopy::whole(double value)
{
    return std::isfinite(value) ? wholeNumber(value) : std::string("—");
}

std::string WorkoutCopy::kindLabel(std::string_view kind)
{
    if (kind == "warmup")
        return "Calentamiento";
    if (kind == "work")
        return "Trabajo";
    if (kind == "rest")
        return "Recuperación";
    if (kind == "cooldown")
        return "Vuelta a la calma";
    return "Libre";
}

std::string WorkoutCopy::stepTitle(const core::ProgramStep &step)
{
    // A name made only of spaces trims to nothing and falls through to the kind label, so a title
    // is never empty.
    if (step.name) {
        const auto name = core::text::trimmedSpaces(*step.name);
        if (!name.empty())
            return std::string(name);
    }
    return kindLabel(step.kind);
}

std::string WorkoutCopy::range(double lo, double hi, std::string_view unit)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return "—";
    const auto low = whole(lo);
    const auto high = whole(hi);
    // The ends are compared as printed, not as given: 149.6 and 150.4 both print 150 and collapse
    // to one number.
    if (low == high)
        return low + " " + std::string(unit);
    return low + std::string(enDash) + high + " " + std::string(unit);
}

std::string WorkoutCopy::target(const core::ProgramStep &step)
{
    // The tests run by priority: an all-out step hides any watts it also carries, fixed watts win
    // over a power range, and power wins over heart rate. A range needs both bounds, so a step
    // with only a low power bound falls through to heart rate or "libre".
    if (step.all_out)
        return "máximo";
    if (step.erg_w) {
        // A ramp from 150 to 250 reads "150→250 W".
        if (step.ramp_to_w)
            return std::to_string(*step.erg_w) + std::string(arrow) + std::to_string(*step.ramp_to_w) + " W";
        return std::to_string(*step.erg_w) + " W";
    }
    if (step.target_lo_w && step.target_hi_w)
        return range(*step.target_lo_w, *step.target_hi_w, "W");
    if (step.hr_lo_bpm && step.hr_hi_bpm)
        return range(*step.hr_lo_bpm, *step.hr_hi_bpm, "ppm");
    return "libre";
}

std::string WorkoutCopy::stepLabel(const core::ProgramStep &step)
{
    std::string label = step.duration_s ? design::Format::minutesLabel(*step.duration_s) : std::string("abierto");
    label += dot;
    label += target(step);
    if (const auto cadence = core::PlanHelpers::cadenceLabel(step.cadence_lo, step.cadence_hi)) {
        label += dot;
        label += *cadence;
    }
    return label;
}

std::string WorkoutCopy::signedWatts(double watts)
{
    if (!std::isfinite(watts))
        return "—";
    // Rounding comes before the sign is tested, so -0.4 prints "0 W" and not a signed zero.
    const auto n = core::saturatingCast(core::roundHalfAwayFromZero(watts));
    if (n > 0)
        return "+" + std::to_string(n) + " W";
    if (n == 0)
        return "0 W";
    // The magnitude of the most negative integer does not fit: saturate it.
    const auto magnitude = n == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -n;
    // The number printed here is already positive, because to_string would write a hyphen where
    // the text uses a true minus sign.
    return std::string(minus) + std::to_string(magnitude) + " W";
}

NoticeText WorkoutCopy::notice(const session::Snapshot *snapshot, const core::TrainerProgram *program)
{
    // The same words as the ready state below, but neutral instead of accented, as there is no
    // session yet to report on.
    if (!snapshot)
        return {std::string(ready), ChipTone::neutral};
    const auto &s = *snapshot;
    // The states other than running return from this switch, so countdowns, failover messages and
    // cadence hints appear only during a running ride.
    switch (s.player.status) {
    case core::PlayerStatus::ready:
        return {std::string(ready), ChipTone::accent};
    case core::PlayerStatus::paused:
        // Tested before the lost trainer, so when both hold, the sleep is the reason given for the
        // pause.
        if (s.clockJumped)
            return {"El equipo durmió: la sesión está en pausa.", ChipTone::warn};
        if (s.lastNotice && s.lastNotice->kind == Kind::trainerLost)
            return {"Revavez desconectado: pausa automática.", ChipTone::warn};
        return {"En pausa: reanuda con la barra espaciadora.", ChipTone::warn};
    case core::PlayerStatus::autopaused:
        return {"Pausa automática: retoma pedaleando.", ChipTone::warn};
    case core::PlayerStatus::done:
        return {std::string(complete), ChipTone::good};
    case core::PlayerStatus::running:
        break;
    }
    const double noticeSeconds =
        program ? program->liveRules().next_step_notice_s : core::LiveRules::defaults().next_step_notice_s;
    // With a notice time of 10 s, the countdown shows from 10 down to 1; at 11 and at 0 it does
    // not. It needs a next step, so the last step has none, and it wins over the failover and ERG
    // messages below.
    if (s.next && s.remaining && *s.remaining > 0 && static_cast<double>(*s.remaining) <= noticeSeconds)
        return {"Próximo en " + std::to_string(*s.remaining) + " s: " + stepTitle(*s.next) + std::string(dot)
                    + stepLabel(*s.next),
                ChipTone::accent};
    if (s.failover.toast)
        return {s.failover.toast->text, ChipTone::warn};
    if (s.ergBlocked)
        return {"Paso ERG sin revavez: se graba sin control", ChipTone::warn};
    if (s.lastNotice) {
        switch (s.lastNotice->kind) {
        case Kind::rampFailed:
            return {"Fin de la rampa: potencia bajo el objetivo. Vuelta a la calma.", ChipTone::warn};
        case Kind::cadenceLow:
            return {"Cadencia baja: sube a " + cadenceOrDash(*s.lastNotice), ChipTone::warn};
        case Kind::cadenceHigh:
            return {"Cadencia alta: baja a " + cadenceOrDash(*s.lastNotice), ChipTone::warn};
        case Kind::spiralOn:
            return {"TALDO bajó el objetivo para que recuperes.", ChipTone::warn};
        case Kind::spiralOff:
            return {"Objetivo recuperado.", ChipTone::good};
        case Kind::resume:
            return {"Retomado.", ChipTone::neutral};
        case Kind::cadenceBack:
            return {"Cadencia en objetivo.", ChipTone::good};
        case Kind::done:
            return {std::string(complete), ChipTone::good};
        // These kinds have no message of their own while the ride runs, so the line goes on to the
        // current step.
        case Kind::step:
        case Kind::autopause:
        case Kind::trainerLost:
            break;
        }
    }
    if (s.current)
        return {stepTitle(*s.current) + std::string(dot) + stepLabel(*s.current), ChipTone::neutral};
    // No step is current here. Without a program, or with one that has no steps, that means a free
    // ride; otherwise the steps have run out and the session is complete.
    if (!program || program->steps.empty())
        return {"Libre: pedalea a tu ritmo.", ChipTone::neutral};
    return {std::string(complete), ChipTone::good};
}

std::optional<ZoneRef> WorkoutCopy::hrZone(std::optional<double> hr, const core::TrainerProgram &program)
{
    if (!hr || !std::isfinite(*hr))
        return std::nullopt;
    // The program's own zones take precedence; the threshold is consulted only when there are
    // none.
    if (!program.hr_zones.empty())
        return ZoneRef::inZones(program.hr_zones, *hr);
    const auto lthr = program.threshold("lthr");
    // Written as a negated comparison so that NaN is refused along with zero and negative values
    // before the division.
    if (!lthr || !(*lthr > 0))
        return std::nullopt;
    const double ratio = *hr / *lthr;
    // Each limit belongs to the zone above it. With a threshold of 160, a heart rate of 150 gives
    // 0.9375 and zone 3, while 160 gives exactly 1.0 and zone 5.
    const std::int64_t index = ratio < 0.81 ? 1 : ratio < 0.89 ? 2 : ratio < 0.94 ? 3 : ratio < 1.0 ? 4 : 5;
    return ZoneRef{index, 5};
}

} // namespace taldo::app
