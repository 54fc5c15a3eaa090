#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace taldo::sync {

// Tokens are present and no lock is recorded.
struct SignedIn {
    std::string userId;
    std::optional<std::string> email;
    friend bool operator==(const SignedIn &, const SignedIn &) = default;
};

// Tokens are present and the platform locked the account with this HTTP status.
struct Locked {
    std::int64_t status = 0;
    friend bool operator==(const Locked &, const Locked &) = default;
};

// No tokens.
struct SignedOut {
    friend bool operator==(const SignedOut &, const SignedOut &) = default;
};

// What the interface shows of the auth session.
using AuthState = std::variant<SignedIn, Locked, SignedOut>;

} // namespace taldo::sync
