#pragma once

#include "app/support/ChipText.h"
#include "core/fit/FitDevice.h"
#include "core/program/TrainerProgram.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// What happened inside a finished ride: its laps, pauses and the changes the
// athlete made while riding, each timed from the ride's start.
class LapsView {
public:
    LapsView() = delete;

    static constexpr std::string_view noLaps = "Sin laps.";
    static constexpr std::string_view noPauses = "Sin pausas.";
    static constexpr std::string_view noChanges = "Ninguna: se siguió el programa.";
    static constexpr double sideColumnWidth = 360;

    struct LapRow {
        std::string number;
        std::string step;
        std::string start;
        std::string duration;
        ChipText trigger;
        friend bool operator==(const LapRow &, const LapRow &) = default;
    };
    struct PauseRow {
        std::string when;    // "en 1:30"
        std::string length;
        friend bool operator==(const PauseRow &, const PauseRow &) = default;
    };
    struct ChangeRow {
        std::string time;
        std::string label;
        std::optional<std::string> step;
        friend bool operator==(const ChangeRow &, const ChangeRow &) = default;
    };

    // The text of a lap's trigger chip: "paso", "manual" or "fin".
    static std::string_view triggerText(core::LapTrigger trigger);
    // The longest of those texts: the chips, drawn in a monospaced face,
    // take its width as one column, so that every row keeps its times
    // where the others have them whatever its chip says.
    static std::string_view longestTrigger();

    // The Spanish wording of one in-ride change.
    static std::string overlayLabel(const store::OverlayEvent &event, const std::vector<core::FitDevice> &devices);
    // The title of the program step with that `index` field; "—" for none.
    static std::string stepName(const core::TrainerProgram &program, std::optional<std::int64_t> index);
    // The ride's start, else its first lap's start, else 0 (ms since 1970).
    static std::int64_t referenceStart(const store::RideRecord &record);

    static std::vector<LapRow> lapRows(const store::RideRecord &record);
    static std::vector<PauseRow> pauseRows(const store::RideRecord &record);
    static std::vector<ChangeRow> changeRows(const store::RideRecord &record);
};

} // namespace taldo::app
