#pragma once

#include "core/support/Record.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One archetype point.
struct MetabolicArchetypePointOut {
    std::map<std::string, double> affinity;
    std::string day;
    bool dominant = false;
    std::string leading;
    std::string profile_id;
    std::string title;

    static constexpr std::string_view schemaName = "MetabolicArchetypePointOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("affinity", &MetabolicArchetypePointOut::affinity),
                          field("day", &MetabolicArchetypePointOut::day),
                          field("dominant", &MetabolicArchetypePointOut::dominant),
                          field("leading", &MetabolicArchetypePointOut::leading),
                          field("profile_id", &MetabolicArchetypePointOut::profile_id),
                          field("title", &MetabolicArchetypePointOut::title)};
    }

    friend bool operator==(const MetabolicArchetypePointOut &, const MetabolicArchetypePointOut &) = default;
};

} // namespace taldo::api
