/*
 * Holds a list of sessions beside a day string and describes both to the record code: schemaName
 * names the record and fields() pairs each key with its member.
 */
#pragma once

#include "api/models/TrainerSessionOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The planned sessions offered to the trainer (GET "v1/trainer/sessions").
struct TrainerSessionsOut {
    std::vector<TrainerSessionOut> items;
    std::string today;

    static constexpr std::string_view schemaName = "TrainerSessionsOut";

    template <class Self = TrainerSessionsOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("items", &Self::items),
                          field("today", &Self::today)};
    }

    // Compares items in order, so the same sessions listed in another order make two answers
    // unequal.
    friend bool operator==(const TrainerSessionsOut &, const TrainerSessionsOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerSessionsOut);
