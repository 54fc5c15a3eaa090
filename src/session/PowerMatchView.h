#pragma once

#include "session/PowerMatch.h"

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::session {

// Power match as the cockpit shows it.
struct PowerMatchView {
    // The athlete switched it on.
    bool on = false;
    // It can run now.
    bool available = false;
    MatchState state = MatchState::off;
    // The correction added to the ERG target, in W.
    std::int64_t offsetW = 0;
    // The label of the power meter's device; absent without one.
    std::optional<std::string> meter{};

    static const PowerMatchView off;

    // The text of the ride screen's power-match button:
    // "Power Match · <meter> · +12 W".
    std::string label() const;

    friend bool operator==(const PowerMatchView &, const PowerMatchView &) = default;
};

inline const PowerMatchView PowerMatchView::off{};

} // namespace taldo::session
