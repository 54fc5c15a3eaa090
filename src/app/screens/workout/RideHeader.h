#pragma once

#include "ble/SensorSlot.h"
#include "core/program/TrainerProgram.h"
#include "design/ChipTone.h"
#include "design/CockpitText.h"
#include "session/PowerMatchView.h"
#include "session/Snapshot.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The cockpit's first row for one snapshot: the workout's title, the control
// mode, the maximum-effort warning, the power-match button in ERG, a battery
// badge per connected sensor that reports one and a chip per metric running
// on a backup source. Pure.
struct RideHeader {
    struct Chip {
        std::string text;
        design::ChipTone tone = design::ChipTone::neutral;
        std::string tooltip;
        friend bool operator==(const Chip &, const Chip &) = default;
    };
    struct Badge {
        ble::SensorSlot slot;
        std::int64_t percent = 0;
        std::string tooltip;
        friend bool operator==(const Badge &, const Badge &) = default;
    };
    struct PowerMatchButton {
        Chip chip;
        // Pressing it asks for the opposite.
        bool on = false;
        // "activado" or "desactivado", after the label "Power Match".
        std::string accessibilityValue;
        friend bool operator==(const PowerMatchButton &, const PowerMatchButton &) = default;
    };

    std::string title;
    // Every chip, badge and the power-match button: 0.8 of the label size, whole.
    double chipSize = 0;
    Chip mode;
    std::optional<Chip> maxEffort;
    std::optional<PowerMatchButton> powerMatch;
    std::vector<Badge> badges;
    std::vector<Chip> backups;

    static RideHeader make(const session::Snapshot &snapshot, const core::TrainerProgram &program,
                           const design::CockpitText &text);
    static PowerMatchButton powerMatchButton(const session::PowerMatchView &view);
    static std::string modeText(store::ControlMode mode);

    friend bool operator==(const RideHeader &, const RideHeader &) = default;
};

} // namespace taldo::app
