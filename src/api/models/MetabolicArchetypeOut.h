/*
 * Groups a list of affinities with the leading and second names and their texts, and
 * MetabolicProfileOut holds it by value, so a profile has this record even when nothing was filled
 * in.
 */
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
    // An absent stability is not 0: nullopt and a present 0.0 compare unequal, so test for a value
    // before reading it.
    std::optional<double> stability = std::nullopt;
    std::string title;

    static constexpr std::string_view schemaName = "MetabolicArchetypeOut";

    template <class Self = MetabolicArchetypeOut>
    static auto fields()
    {
        using core::json::field;
        // A member added to the struct but not to this tuple would still count in operator== yet
        // have no key here.
        return std::tuple{field("affinities", &Self::affinities),
                          field("dominant", &Self::dominant),
                          field("explanation", &Self::explanation),
                          field("leading", &Self::leading),
                          field("second", &Self::second),
                          field("stability", &Self::stability),
                          field("title", &Self::title)};
    }

    friend bool operator==(const MetabolicArchetypeOut &, const MetabolicArchetypeOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicArchetypeOut);
