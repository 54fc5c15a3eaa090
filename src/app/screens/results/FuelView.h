#pragma once

#include "api/models/ActivityFuelOut.h"
#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The platform's fuelling of a ride: chips, three figures with their hourly
// rates, the origin line and the server's reason.
class FuelView {
public:
    FuelView() = delete;

    // The record's label and "parcial", or "Sin conexión" without a record offline.
    static std::vector<ChipText> chips(const std::optional<api::ActivityFuelOut> &fuel, bool online);
    static std::vector<StatTileText> tiles(const std::optional<api::ActivityFuelOut> &fuel);
    // The origin line, then the reason, each when present; none without a record.
    static std::vector<std::string> lines(const std::optional<api::ActivityFuelOut> &fuel);
};

} // namespace taldo::app
