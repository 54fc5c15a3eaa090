/*
 * Declares the avatar record, where fields() pairs a JSON key with each data member and the
 * defaulted comparison covers those same members.
 */
#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The avatar of a profile photo.
struct AvatarOut {
    std::string base;
    std::string hash;
    // A missing list and an empty list stay distinct, because nullopt compares unequal to an
    // engaged empty vector.
    std::optional<std::vector<std::int64_t>> sizes = std::nullopt;

    static constexpr std::string_view schemaName = "AvatarOut";

    template <class Self = AvatarOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("base", &Self::base), field("hash", &Self::hash),
                          field("sizes", &Self::sizes)};
    }

    friend bool operator==(const AvatarOut &, const AvatarOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::AvatarOut);
