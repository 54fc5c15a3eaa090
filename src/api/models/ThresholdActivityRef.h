#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// A short reference to the activity a threshold version was derived from.
struct ThresholdActivityRef {
    std::string id;
    std::string on;
    std::string sport;

    static constexpr std::string_view schemaName = "ThresholdActivityRef";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &ThresholdActivityRef::id), field("on", &ThresholdActivityRef::on),
                          field("sport", &ThresholdActivityRef::sport)};
    }

    friend bool operator==(const ThresholdActivityRef &, const ThresholdActivityRef &) = default;
};

} // namespace taldo::api
