#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One value yielded by an evaluation.
struct CalibResultOut {
    std::string derivation;
    std::string discipline;
    std::string formatted;
    std::optional<double> in_force = std::nullopt;
    std::optional<std::string> in_force_formatted = std::nullopt;
    std::string label;
    std::string metric;
    std::string unit;
    double value = 0;

    static constexpr std::string_view schemaName = "CalibResultOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("derivation", &CalibResultOut::derivation),
                          field("discipline", &CalibResultOut::discipline),
                          field("formatted", &CalibResultOut::formatted),
                          field("in_force", &CalibResultOut::in_force),
                          field("in_force_formatted", &CalibResultOut::in_force_formatted),
                          field("label", &CalibResultOut::label),
                          field("metric", &CalibResultOut::metric),
                          field("unit", &CalibResultOut::unit),
                          field("value", &CalibResultOut::value)};
    }

    friend bool operator==(const CalibResultOut &, const CalibResultOut &) = default;
};

} // namespace taldo::api
