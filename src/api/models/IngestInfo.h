/*
 * Keeps the devices of an activity along with its import time and an optional path.
 */
#pragma once

#include "api/models/Device.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// How an activity reached the platform.
struct IngestInfo {
    // An element may itself be empty, since both Device members are optional. A list with one such
    // device has size 1 and is unequal to an empty list.
    std::vector<Device> devices;
    std::optional<std::string> fit_path = std::nullopt;
    std::string imported_at;

    static constexpr std::string_view schemaName = "IngestInfo";

    template <class Self = IngestInfo>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("devices", &Self::devices), field("fit_path", &Self::fit_path),
                          field("imported_at", &Self::imported_at)};
    }

    friend bool operator==(const IngestInfo &, const IngestInfo &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::IngestInfo);
