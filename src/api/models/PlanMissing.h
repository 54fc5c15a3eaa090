/*
 * Names one missing input by a code and a text, and lists both for the record coder.
 */
#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// An input that the estimate lacks.
struct PlanMissing {
    std::string code;
    std::string text;

    static constexpr std::string_view schemaName = "PlanMissing";

    template <class Self = PlanMissing>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("code", &Self::code), field("text", &Self::text)};
    }

    // Two entries with the same code but different text are unequal, so compare code alone to
    // match by kind.
    friend bool operator==(const PlanMissing &, const PlanMissing &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanMissing);
