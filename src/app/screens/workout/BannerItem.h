#pragma once

#include "design/ChipTone.h"
#include "session/Snapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// One banner of the cockpit's banner column; its text is also its identity.
struct BannerItem {
    enum class Action { none, resume, close };

    std::string text;
    design::ChipTone tone = design::ChipTone::neutral;
    // "Reanudar" starts the ride again; "Cerrar" clears the ride host's error.
    Action action = Action::none;

    std::optional<std::string> actionTitle() const;

    // At most one banner per condition, top to bottom: the storage failure,
    // the sleep that paused the ride, the ride host's error, the trainer's
    // link down.
    static std::vector<BannerItem> items(const session::Snapshot &snapshot,
                                         const std::optional<std::string> &errorText);

    friend bool operator==(const BannerItem &, const BannerItem &) = default;
};

} // namespace taldo::app
