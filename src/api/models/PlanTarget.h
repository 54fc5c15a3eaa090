/*
 * Describes what one block of a session asks for, with optional limits, cadence limits, length and
 * text. Only the block number, the kind and the repeat count lack an unset state. The threshold is
 * embedded as a full record, so a target can be read without a lookup elsewhere.
 */
#pragma once

#include "api/models/PlanThreshold.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The target of one block of the session.
struct PlanTarget {
    std::int64_t block = 0;
    std::optional<double> cadence_hi = std::nullopt;
    std::optional<double> cadence_lo = std::nullopt;
    std::optional<double> distance_m = std::nullopt;
    std::optional<double> duration_s = std::nullopt;
    // The two limits are separate optionals, so one can be set without the other, and the type
    // does not enforce that lo is at most hi. Test each before use.
    std::optional<double> hi = std::nullopt;
    std::string kind;
    std::optional<double> lo = std::nullopt;
    std::optional<std::string> missing = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    // The optional stores the record inside the target, which needs the complete type and so the
    // include of PlanThreshold.h; a forward declaration would not be enough.
    std::optional<PlanThreshold> threshold = std::nullopt;
    // Defaults to 0, not 1, so a default-built target multiplied by its count gives nothing.
    std::int64_t times = 0;
    std::optional<std::string> unit = std::nullopt;
    std::optional<std::string> written = std::nullopt;

    static constexpr std::string_view schemaName = "PlanTarget";

    template <class Self = PlanTarget>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("block", &Self::block),
                          field("cadence_hi", &Self::cadence_hi),
                          field("cadence_lo", &Self::cadence_lo),
                          field("distance_m", &Self::distance_m),
                          field("duration_s", &Self::duration_s),
                          field("hi", &Self::hi),
                          field("kind", &Self::kind),
                          field("lo", &Self::lo),
                          field("missing", &Self::missing),
                          field("name", &Self::name),
                          field("threshold", &Self::threshold),
                          field("times", &Self::times),
                          field("unit", &Self::unit),
                          field("written", &Self::written)};
    }

    friend bool operator==(const PlanTarget &, const PlanTarget &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::PlanTarget);
