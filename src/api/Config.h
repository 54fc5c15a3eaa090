#pragma once

#include "api/Url.h"

#include <optional>
#include <string>
#include <string_view>

class QSettings;

namespace taldo::api {

// The two servers the application talks to and the hosted auth service's
// public key. Built-in values come from the build; each can be overridden in
// the user defaults, read once at start-up (a changed override takes effect
// at the next start). A plain value: copied freely between threads.
struct Config {
    Url apiBase;
    Url supabaseURL;
    std::string supabaseAnonKey;

    static constexpr std::string_view apiBaseKey = "taldo.apiBase";
    static constexpr std::string_view supabaseURLKey = "taldo.supabaseURL";
    static constexpr std::string_view supabaseAnonKeyKey = "taldo.supabaseAnonKey";

    // The built-in configuration, made once on first use.
    static const Config &default_();

    // The built-in configuration with the overrides of `store` applied.
    // Invalid overrides are ignored; never fails and never writes.
    static Config load(const QSettings &store);

    friend bool operator==(const Config &, const Config &) = default;

private:
    static std::optional<Url> httpURL(const std::optional<std::string> &text);
};

} // namespace taldo::api
