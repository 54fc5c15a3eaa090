/*
 * Records when and how an upload went as a plain value, with a table that pairs its members with
 * JSON keys.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The state of an activity's upload to an external training log.
struct TpUploadInfo {
    // A plain string here, whereas StravaUploadOut has an optional `at`: a missing time can only
    // appear as empty text.
    std::string at;
    std::optional<std::string> error = std::nullopt;
    std::optional<std::string> how = std::nullopt;
    std::optional<std::string> workout_id = std::nullopt;

    static constexpr std::string_view schemaName = "TpUploadInfo";

    template <class Self = TpUploadInfo>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("at", &Self::at), field("error", &Self::error),
                          field("how", &Self::how), field("workout_id", &Self::workout_id)};
    }

    friend bool operator==(const TpUploadInfo &, const TpUploadInfo &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TpUploadInfo);
