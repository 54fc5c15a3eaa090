#pragma once

#include "ble/SensorSlot.h"
#include "core/support/Uuid.h"
#include "session/Snapshot.h"

#include <optional>
#include <set>
#include <string>

namespace taldo::app {

// Announces each connected sensor whose battery is at 19 % or less once per
// ride: the slots already announced belong to one ride and start afresh with
// another.
struct LowBattery {
    std::set<ble::SensorSlot> shown;
    std::optional<core::Uuid> ride;

    // "Batería baja: " and the newly low sensors, or nothing to announce.
    std::optional<std::string> announce(const session::Snapshot &snapshot);
};

} // namespace taldo::app
