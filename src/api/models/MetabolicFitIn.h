#pragma once

#include "api/models/MetabolicTrialIn.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The trials to fit a metabolic profile to.
struct MetabolicFitIn {
    std::optional<double> mass_kg = std::nullopt;
    std::optional<std::string> method = std::nullopt;
    std::optional<std::string> sport = std::nullopt;
    std::optional<std::string> tested_on = std::nullopt;
    std::vector<MetabolicTrialIn> trials;

    static constexpr std::string_view schemaName = "MetabolicFitIn";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("mass_kg", &MetabolicFitIn::mass_kg),
                          field("method", &MetabolicFitIn::method), field("sport", &MetabolicFitIn::sport),
                          field("tested_on", &MetabolicFitIn::tested_on),
                          field("trials", &MetabolicFitIn::trials)};
    }

    friend bool operator==(const MetabolicFitIn &, const MetabolicFitIn &) = default;
};

} // namespace taldo::api
