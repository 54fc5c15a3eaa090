/*
 * Describes the profile photo by two path strings, an expiry string and an optional avatar;
 * ProfileOut holds it as an optional, so a profile without a photo has no such record at all.
 */
#pragma once

#include "api/models/AvatarOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The athlete's profile photo.
struct ProfilePhotoOut {
    std::optional<AvatarOut> avatar = std::nullopt;
    bool bw = false;
    // Kept as text; nothing in this record parses it or compares it with the clock.
    std::string expires_at;
    std::string path;
    std::string signed_path;

    static constexpr std::string_view schemaName = "ProfilePhotoOut";

    template <class Self = ProfilePhotoOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avatar", &Self::avatar), field("bw", &Self::bw),
                          field("expires_at", &Self::expires_at),
                          field("path", &Self::path),
                          field("signed_path", &Self::signed_path)};
    }

    friend bool operator==(const ProfilePhotoOut &, const ProfilePhotoOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::ProfilePhotoOut);
