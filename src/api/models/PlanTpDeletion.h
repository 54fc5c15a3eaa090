/*
 * Holds a deletion entry as plain data and pairs each member with its JSON name, so that generic
 * record code can walk the entry without knowing its type.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One entry of a calendar's deletion list.
struct PlanTpDeletion {
    std::string date;
    std::string error;
    std::string id;
    std::string kind;
    // Unlike the four strings above, this one can be absent; two entries without a name compare
    // equal in it.
    std::optional<std::string> name = std::nullopt;
    bool retry = false;

    static constexpr std::string_view schemaName = "PlanTpDeletion";

    template <class Self = PlanTpDeletion>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("date", &Self::date), field("error", &Self::error),
                          field("id", &Self::id),     field("kind", &Self::kind),
                          field("name", &Self::name), field("retry", &Self::retry)};
    }

    friend bool operator==(const PlanTpDeletion &, const PlanTpDeletion &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanTpDeletion);
