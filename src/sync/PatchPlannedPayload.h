#pragma once

#include "api/models/PlanSessionPatch.h"
#include "core/support/Record.h"

#include <string>
#include <tuple>

namespace taldo::sync {

// The payload of a "patchPlanned" item: the session's server id and the edit.
struct PatchPlannedPayload {
    std::string id;
    api::PlanSessionPatch body;

    template <class Self = PatchPlannedPayload>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &Self::id), field("body", &Self::body)};
    }
    friend bool operator==(const PatchPlannedPayload &, const PatchPlannedPayload &) = default;
};

} // namespace taldo::sync

TALDO_COMPILED_RECORD(taldo::sync::PatchPlannedPayload);
