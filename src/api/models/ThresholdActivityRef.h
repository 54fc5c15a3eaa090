/*
 * Bundles three plain texts so that ThresholdVersionOut can hold them together as its optional
 * `activity`.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A short reference to the activity a threshold version was derived from.
struct ThresholdActivityRef {
    // Nothing here requires a filled id; absence of the whole reference is shown by the empty
    // optional in ThresholdVersionOut.
    std::string id;
    std::string on;
    std::string sport;

    static constexpr std::string_view schemaName = "ThresholdActivityRef";

    template <class Self = ThresholdActivityRef>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id), field("on", &Self::on),
                          field("sport", &Self::sport)};
    }

    friend bool operator==(const ThresholdActivityRef &, const ThresholdActivityRef &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ThresholdActivityRef);
