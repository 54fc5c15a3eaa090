/*
 * Ties an archetype result to a day and a profile id, and MetabolicOut keeps a list of these in
 * archetypes.
 */
#pragma once

#include "core/support/Record.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One archetype point.
struct MetabolicArchetypePointOut {
    // Holds one value per name, sorted by name, so the order of insertion has no effect on
    // equality. Look names up with find or at, since operator[] would insert a 0 for a missing
    // one.
    std::map<std::string, double> affinity;
    std::string day;
    bool dominant = false;
    std::string leading;
    std::string profile_id;
    std::string title;

    static constexpr std::string_view schemaName = "MetabolicArchetypePointOut";

    template <class Self = MetabolicArchetypePointOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("affinity", &Self::affinity),
                          field("day", &Self::day),
                          field("dominant", &Self::dominant),
                          field("leading", &Self::leading),
                          field("profile_id", &Self::profile_id),
                          field("title", &Self::title)};
    }

    friend bool operator==(const MetabolicArchetypePointOut &, const MetabolicArchetypePointOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicArchetypePointOut);
