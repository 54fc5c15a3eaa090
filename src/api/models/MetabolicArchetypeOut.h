#pragma once

#include "api/models/MetabolicAffinityOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The athlete's metabolic archetype.
struct MetabolicArchetypeOut {
    std::vector<MetabolicAffinityOut> affinities;
    bool dominant = false;
    std::string explanation;
    std::string leading;
    std::string second;
    std::optional<double> stability = std::nullopt;
    std::string title;

    static constexpr std::string_view schemaName = "MetabolicArchetypeOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("affinities", &MetabolicArchetypeOut::affinities),
                          field("dominant", &MetabolicArchetypeOut::dominant),
                          field("explanation", &MetabolicArchetypeOut::explanation),
                          field("leading", &MetabolicArchetypeOut::leading),
                          field("second", &MetabolicArchetypeOut::second),
                          field("stability", &MetabolicArchetypeOut::stability),
                          field("title", &MetabolicArchetypeOut::title)};
    }

    friend bool operator==(const MetabolicArchetypeOut &, const MetabolicArchetypeOut &) = default;
};

} // namespace taldo::api
