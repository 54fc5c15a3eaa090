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
    std::string duration_label;
    std::optional<double> duration_s = std::nullopt;
    std::vector<std::string> how_to;
    std::string id;
    std::vector<std::string> invalidation;
    std::string measures;
    std::vector<std::string> metrics;
    std::string name;
    std::string sport;
    std::vector<std::map<std::string, JSONValue>> structure;

    static constexpr std::string_view schemaName = "CalibProtocolOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("citations", &CalibProtocolOut::citations),
                          field("confidence", &CalibProtocolOut::confidence),
                          field("derivation", &CalibProtocolOut::derivation),
                          field("detectable", &CalibProtocolOut::detectable),
                          field("discipline", &CalibProtocolOut::discipline),
                          field("duration_label", &CalibProtocolOut::duration_label),
                          field("duration_s", &CalibProtocolOut::duration_s),
                          field("how_to", &CalibProtocolOut::how_to),
                          field("id", &CalibProtocolOut::id),
                          field("invalidation", &CalibProtocolOut::invalidation),
                          field("measures", &CalibProtocolOut::measures),
                          field("metrics", &CalibProtocolOut::metrics),
                          field("name", &CalibProtocolOut::name),
                          field("sport", &CalibProtocolOut::sport),
                          field("structure", &CalibProtocolOut::structure)};
    }

    friend bool operator==(const CalibProtocolOut &, const CalibProtocolOut &) = default;
};

} // namespace taldo::api
