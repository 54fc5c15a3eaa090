/*
 * Holds one picture's identity, times, size and two links, mapped key by key to JSON.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One picture of an activity.
struct ActivityPhotoOut {
    // Set per picture: nothing here stops two pictures in a list, or none, from having it true.
    bool cover = false;
    std::string created_at;
    std::int64_t expires_in_s = 0;
    std::int64_t height = 0;
    std::string id;
    // Optional, unlike created_at, so code that sorts by it needs a rule for pictures without one.
    std::optional<std::string> taken_at = std::nullopt;
    std::string url;
    std::string url_2560;
    std::int64_t width = 0;

    static constexpr std::string_view schemaName = "ActivityPhotoOut";

    template <class Self = ActivityPhotoOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("cover", &Self::cover),
                          field("created_at", &Self::created_at),
                          field("expires_in_s", &Self::expires_in_s),
                          field("height", &Self::height), field("id", &Self::id),
                          field("taken_at", &Self::taken_at), field("url", &Self::url),
                          field("url_2560", &Self::url_2560),
                          field("width", &Self::width)};
    }

    // Includes the links and expires_in_s; compare id to ask whether two records mean the same
    // picture.
    friend bool operator==(const ActivityPhotoOut &, const ActivityPhotoOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ActivityPhotoOut);
