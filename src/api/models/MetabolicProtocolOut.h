/*
 * Describes the test battery as text lists, durations and nested visits, and MetabolicOut holds it
 * by value, so the protocol is there to read even when no profile is.
 */
#pragma once

#include "api/models/MetabolicVisitOut.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The metabolic test battery: purpose, durations, visits and the rules that go with them.
struct MetabolicProtocolOut {
    std::vector<std::string> acceptance;
    std::vector<std::string> citations;
    // Whole numbers in a list that keeps its order and any repeats. MetabolicScheduleIn has an
    // optional list of the same name and type, where nullopt and an empty list are two different
    // requests.
    std::vector<std::int64_t> durations_s;
    std::string id;
    std::string name;
    std::string purpose;
    std::string retest;
    std::vector<std::string> safety;
    std::vector<std::string> standardize;
    // Each visit is stored by value, so copying a protocol copies its visits as well, and
    // references into this list end when it grows past its capacity.
    std::vector<MetabolicVisitOut> visits;

    static constexpr std::string_view schemaName = "MetabolicProtocolOut";

    template <class Self = MetabolicProtocolOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("acceptance", &Self::acceptance),
                          field("citations", &Self::citations),
                          field("durations_s", &Self::durations_s),
                          field("id", &Self::id),
                          field("name", &Self::name),
                          field("purpose", &Self::purpose),
                          field("retest", &Self::retest),
                          field("safety", &Self::safety),
                          field("standardize", &Self::standardize),
                          field("visits", &Self::visits)};
    }

    friend bool operator==(const MetabolicProtocolOut &, const MetabolicProtocolOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::MetabolicProtocolOut);
