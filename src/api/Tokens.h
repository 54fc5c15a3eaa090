#pragma once

#include "core/support/Instant.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <tuple>

namespace taldo::api {

// The signed-in session the hosted auth service hands out. Its JSON form is
// what the auth session keeps in the secret store from one run to the next:
// "expiresAt" in seconds since 2001-01-01 UTC, "email" left out when absent.
// Never logged or shown: it holds the credentials.
struct Tokens {
    std::string accessToken;
    std::string refreshToken;
    core::Instant expiresAt;
    std::string userId;
    std::optional<std::string> email;

    template <class Self = Tokens>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("accessToken", &Self::accessToken), field("refreshToken", &Self::refreshToken),
                          field("expiresAt", &Self::expiresAt), field("userId", &Self::userId),
                          field("email", &Self::email)};
    }

    friend bool operator==(const Tokens &, const Tokens &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Tokens);
