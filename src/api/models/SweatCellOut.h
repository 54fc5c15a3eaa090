#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The sweat loss of an activity.
struct SweatCellOut {
    std::optional<double> l_h = std::nullopt;
    std::optional<double> loss_l = std::nullopt;
    std::string origin;

    static constexpr std::string_view schemaName = "SweatCellOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("l_h", &SweatCellOut::l_h), field("loss_l", &SweatCellOut::loss_l),
                          field("origin", &SweatCellOut::origin)};
    }

    friend bool operator==(const SweatCellOut &, const SweatCellOut &) = default;
};

} // namespace taldo::api
