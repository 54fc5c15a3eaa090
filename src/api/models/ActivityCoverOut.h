/*
 * Holds one picture's links and size as plain values, with a field list that maps each member to
 * the JSON key of the same name.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// An activity's cover picture.
struct ActivityCoverOut {
    // A duration without a starting moment: the record does not say when it was received.
    std::int64_t expires_in_s = 0;
    std::int64_t height = 0;
    std::string photo_id;
    std::string url;
    std::string url_2560;
    std::int64_t width = 0;

    static constexpr std::string_view schemaName = "ActivityCoverOut";

    template <class Self = ActivityCoverOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("expires_in_s", &Self::expires_in_s),
                          field("height", &Self::height),
                          field("photo_id", &Self::photo_id), field("url", &Self::url),
                          field("url_2560", &Self::url_2560),
                          field("width", &Self::width)};
    }

    // Compares the links too, so the same photo_id with a new url is unequal.
    friend bool operator==(const ActivityCoverOut &, const ActivityCoverOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ActivityCoverOut);
