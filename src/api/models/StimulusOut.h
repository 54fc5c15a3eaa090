/*
 * Groups four texts as one value that SessionFuelOut carries in its optional `stimulus`.
 */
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

    // The members share one type, so a key paired with the wrong member still compiles; check each
    // pair by eye when changing the list.
    template <class Self = StimulusOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("basis", &Self::basis), field("bucket", &Self::bucket),
                          field("label", &Self::label), field("level", &Self::level)};
    }

    friend bool operator==(const StimulusOut &, const StimulusOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::StimulusOut);
