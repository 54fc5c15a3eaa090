/*
 * Describes an upload by a state text and optional details, and is nested in TrainerRideDetailOut
 * as `strava_upload`.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The state of a ride's upload to the external ride service.
struct StravaUploadOut {
    std::optional<std::string> at = std::nullopt;
    std::optional<std::string> error = std::nullopt;
    // The one member that cannot be absent; it starts as an empty string. Nothing here ties its
    // text to whether `error` or `strava_id` is set.
    std::string state;
    std::optional<std::string> strava_id = std::nullopt;

    static constexpr std::string_view schemaName = "StravaUploadOut";

    template <class Self = StravaUploadOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &Self::at), field("error", &Self::error),
                          field("state", &Self::state),
                          field("strava_id", &Self::strava_id)};
    }

    friend bool operator==(const StravaUploadOut &, const StravaUploadOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::StravaUploadOut);
