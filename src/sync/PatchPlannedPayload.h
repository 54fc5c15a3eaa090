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

    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("id", &PatchPlannedPayload::id), field("body", &PatchPlannedPayload::body)};
    }
    friend bool operator==(const PatchPlannedPayload &, const PatchPlannedPayload &) = default;
};

} // namespace taldo::sync
