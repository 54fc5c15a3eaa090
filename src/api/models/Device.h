#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One recording device of an activity; both keys are optional, so {} is a valid device.
struct Device {
    std::optional<std::string> manufacturer = std::nullopt;
    std::optional<std::string> product = std::nullopt;

    static constexpr std::string_view schemaName = "Device";

    template <class Self = Device>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("manufacturer", &Self::manufacturer), field("product", &Self::product)};
    }

    friend bool operator==(const Device &, const Device &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Device);
