#pragma once

#include "api/models/TrainerRideDetailOut.h"
#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"

#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The platform's summary of an uploaded ride: its chips, five figures and
// the duplicate line.
class RemoteSummaryView {
public:
    RemoteSummaryView() = delete;

    // "Sin conexión" when offline, then the activity's date when loaded.
    static std::vector<ChipText> chips(const std::optional<api::TrainerRideDetailOut> &remote, bool online);
    static std::vector<StatTileText> tiles(const std::optional<api::TrainerRideDetailOut> &remote);
    static std::optional<std::string> duplicateLine(const std::optional<api::TrainerRideDetailOut> &remote);
};

} // namespace taldo::app
