#pragma once

#include "api/models/MetabolicOut.h"
#include "api/models/MetabolicProfileOut.h"
#include "api/models/MetabolicTrialOut.h"
#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// How the platform took a QV-7 visit ride as a trial, the count of accepted
// trials against the five a profile needs, and the comparison of a refitted
// profile with the current one.
class MetabolicTrialView {
public:
    MetabolicTrialView() = delete;

    static constexpr std::size_t trialsNeeded = 5;

    struct Change {
        std::string label;
        std::optional<double> current;
        double new_ = 0;
        std::string unit;
        friend bool operator==(const Change &, const Change &) = default;
    };

    // What the profile section holds.
    enum class Section { hidden, fitButton, preview, saved };

    static ChipText countChip(std::size_t accepted);
    static std::vector<StatTileText> trialTiles(const api::MetabolicTrialOut &trial);
    static std::vector<ChipText> trialChips(const api::MetabolicTrialOut &trial);
    // In place of a missing trial of this ride.
    static std::string noTrialText(bool metabolicLoaded);

    static Section section(std::size_t accepted, bool hasPreview, bool hasSaved);

    static std::vector<Change> changes(const std::optional<api::MetabolicProfileOut> &current,
                                       const api::MetabolicProfileOut &fresh);
    // "48.20 → 51.00 ml/kg/min", with "—" for no current value.
    static std::string changeText(const Change &change);
    // From 10 on a whole number, else two decimals; "—" when not finite.
    static std::string num(double value);

    static std::vector<std::string> problems(const std::map<std::string, std::string> &remoteProblems);
};

} // namespace taldo::app
