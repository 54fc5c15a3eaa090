/*
 * Models an issue as three plain strings under the JSON keys listed in fields().
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One observation of an evaluation.
struct CalibIssueOut {
    std::string code;
    std::string message;
    // Free text as far as this type is concerned: an unfamiliar severity is stored unchanged, so
    // code that switches on it needs a fallback case.
    std::string severity;

    static constexpr std::string_view schemaName = "CalibIssueOut";

    template <class Self = CalibIssueOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("code", &Self::code), field("message", &Self::message),
                          field("severity", &Self::severity)};
    }

    friend bool operator==(const CalibIssueOut &, const CalibIssueOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibIssueOut);
