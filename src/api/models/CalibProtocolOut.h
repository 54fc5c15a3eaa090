/*
 * Describes a test protocol with text for display, lists of strings and a loosely typed structure.
 * Most of the type is fixed by its members, while the structure list leaves its keys open. In
 * fields() the entries follow the declaration order, which is alphabetical by key, so a new member
 * has an obvious place in both lists.
 */
#pragma once

#include "api/JSONValue.h"
#include "core/support/Record.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// One threshold-test protocol.
struct CalibProtocolOut {
    std::vector<std::string> citations;
    double confidence = 0;
    std::string derivation;
    bool detectable = false;
    std::string discipline;
    // Stored independently of duration_s. Changing the number does not update this label, and the
    // label can be present while the number is missing.
    std::string duration_label;
    std::optional<double> duration_s = std::nullopt;
    std::vector<std::string> how_to;
    std::string id;
    std::vector<std::string> invalidation;
    std::string measures;
    std::vector<std::string> metrics;
    std::string name;
    std::string sport;
    // Each element is a map with arbitrary keys, so a lookup must allow for a key that is not
    // there. The vector keeps the order of its elements, but std::map sorts by key, so the order
    // in which keys were inserted is lost. Two maps with the same pairs are equal however they
    // were built.
    std::vector<std::map<std::string, JSONValue>> structure;

    static constexpr std::string_view schemaName = "CalibProtocolOut";

    template <class Self = CalibProtocolOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("citations", &Self::citations),
                          field("confidence", &Self::confidence),
                          field("derivation", &Self::derivation),
                          field("detectable", &Self::detectable),
                          field("discipline", &Self::discipline),
                          field("duration_label", &Self::duration_label),
                          field("duration_s", &Self::duration_s),
                          field("how_to", &Self::how_to),
                          field("id", &Self::id),
                          field("invalidation", &Self::invalidation),
                          field("measures", &Self::measures),
                          field("metrics", &Self::metrics),
                          field("name", &Self::name),
                          field("sport", &Self::sport),
                          field("structure", &Self::structure)};
    }

    friend bool operator==(const CalibProtocolOut &, const CalibProtocolOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::CalibProtocolOut);
