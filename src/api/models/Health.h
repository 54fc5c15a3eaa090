/*
 * Carries the health answer as two strings and an optional version, keyed through fields().
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The server's health answer; only schema_hash is read, to compare contract hashes.
struct Health {
    // Empty until filled in, so an empty hash should be told apart from a mismatch. String
    // comparison is exact, and hashes that differ only in letter case count as different.
    std::string schema_hash;
    std::string status;
    std::optional<std::string> version = std::nullopt;

    static constexpr std::string_view schemaName = "Health";

    template <class Self = Health>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("schema_hash", &Self::schema_hash), field("status", &Self::status),
                          field("version", &Self::version)};
    }

    friend bool operator==(const Health &, const Health &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Health);
