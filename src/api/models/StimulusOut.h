#pragma once

#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// The training stimulus of one session.
struct StimulusOut {
    std::string basis;
    std::string bucket;
    std::string label;
    std::string level;

    static constexpr std::string_view schemaName = "StimulusOut";

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("basis", &StimulusOut::basis), field("bucket", &StimulusOut::bucket),
                          field("label", &StimulusOut::label), field("level", &StimulusOut::level)};
    }

    friend bool operator==(const StimulusOut &, const StimulusOut &) = default;
};

} // namespace taldo::api
