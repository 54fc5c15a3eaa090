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
    std::string expires_at;
    std::string path;
    std::string signed_path;

    static constexpr std::string_view schemaName = "ProfilePhotoOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("avatar", &ProfilePhotoOut::avatar), field("bw", &ProfilePhotoOut::bw),
                          field("expires_at", &ProfilePhotoOut::expires_at),
                          field("path", &ProfilePhotoOut::path),
                          field("signed_path", &ProfilePhotoOut::signed_path)};
    }

    friend bool operator==(const ProfilePhotoOut &, const ProfilePhotoOut &) = default;
};

} // namespace taldo::api
