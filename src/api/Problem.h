#pragma once

#include "core/support/Record.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <tuple>

namespace taldo::api {

// The one error of every call to the REST API and the hosted auth service,
// shaped like an HTTP problem report. Status 0 means no HTTP answer arrived.
// A plain value: made, copied and thrown on any thread.
struct Problem : std::exception {
    std::int64_t status = 0;
    std::string title;
    std::optional<std::string> detail;
    std::optional<std::string> type;
    // The answer's Retry-After header as sent (seconds or an HTTP date):
    // how long the server asks to be left alone. Not part of the report.
    std::optional<std::string> retryAfter;

    Problem() = default;
    Problem(std::int64_t status, std::string title, std::optional<std::string> detail = std::nullopt,
            std::optional<std::string> type = std::nullopt);

    // "Problem(<status> <title>)" or "Problem(<status> <title>: <detail>)".
    std::string description() const;
    const char *what() const noexcept override;

    bool isNetwork() const { return status == 0; }

    // A failed REST answer: the problem report's "title", "detail" and "type",
    // over the reason phrase of the status. Never fails.
    static Problem fromAPI(std::int64_t status, std::span<const std::uint8_t> body);
    // A failed hosted-auth answer: "msg", "message" or "error" as title,
    // "error_description" or "error_code" as detail. Never fails.
    static Problem fromSupabase(std::int64_t status, std::span<const std::uint8_t> body);

    // The standard reason phrase of an HTTP status ("Not Found"), or that of
    // its class for a code without one of its own.
    static std::string reasonPhrase(std::int64_t status);

    template <class Self = Problem>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("status", &Self::status), field("title", &Self::title),
                          field("detail", &Self::detail), field("type", &Self::type)};
    }

    friend bool operator==(const Problem &a, const Problem &b)
    {
        return a.status == b.status && a.title == b.title && a.detail == b.detail && a.type == b.type;
    }

private:
    mutable std::string m_what;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::Problem);
