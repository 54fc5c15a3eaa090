/*
 * Carries two optional figures and the text that goes with them, with a table that pairs them with
 * JSON keys.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The sweat loss of an activity.
struct SweatCellOut {
    // Independent of `loss_l`: either may be set without the other, and neither is worked out from
    // the other here.
    std::optional<double> l_h = std::nullopt;
    std::optional<double> loss_l = std::nullopt;
    std::string origin;

    static constexpr std::string_view schemaName = "SweatCellOut";

    template <class Self = SweatCellOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("l_h", &Self::l_h), field("loss_l", &Self::loss_l),
                          field("origin", &Self::origin)};
    }

    friend bool operator==(const SweatCellOut &, const SweatCellOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::SweatCellOut);
