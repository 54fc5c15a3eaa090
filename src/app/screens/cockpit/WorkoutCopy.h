#pragma once

#include "app/screens/cockpit/ZoneRef.h"
#include "core/program/ProgramStep.h"
#include "core/program/TrainerProgram.h"
#include "design/ChipTone.h"
#include "session/Snapshot.h"

#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The notice line's message and its tone.
struct NoticeText {
    std::string text;
    design::ChipTone tone = design::ChipTone::neutral;
    friend bool operator==(const NoticeText &, const NoticeText &) = default;
};

// Every Spanish text of the ride cockpit: step names, targets, one-line step
// summaries, signed differences, the notice line and the heart-rate zone.
// Whole numbers round halves away from zero and print without grouping; a
// value that is not a number prints "—". Pure; any thread.
class WorkoutCopy {
public:
    WorkoutCopy() = delete;

    static constexpr std::string_view tapSource = "Haz clic para cambiar la fuente que se muestra";
    static constexpr std::string_view tapSourceHint = "Cambia la fuente que se muestra";

    static std::string kindLabel(std::string_view kind);
    // The trimmed name (line breaks are not trimmed), else the kind label.
    static std::string stepTitle(const core::ProgramStep &step);
    // "200–240 W", or "150 ppm" when both ends round alike.
    static std::string range(double lo, double hi, std::string_view unit);
    static std::string target(const core::ProgramStep &step);
    // "5' · 200 W · 85–95 rpm", "abierto · libre".
    static std::string stepLabel(const core::ProgramStep &step);
    // "+12 W", "0 W", "−3 W" (with a minus sign).
    static std::string signedWatts(double watts);
    static NoticeText notice(const session::Snapshot *snapshot, const core::TrainerProgram *program);
    static std::optional<ZoneRef> hrZone(std::optional<double> hr, const core::TrainerProgram &program);

    // A rounded whole number as plain digits; "—" when it is not finite.
    static std::string whole(double value);
};

} // namespace taldo::app
