#pragma once

#include "core/support/Record.h"

#include <string>
#include <tuple>

namespace taldo::sync {

// The payload of a "deletePlanned" item: the session's server id.
struct DeletePlannedPayload {
    std::string id;

    template <class Self = DeletePlannedPayload>
    static auto fields() { return std::tuple{core::json::field("id", &Self::id)}; }
    friend bool operator==(const DeletePlannedPayload &, const DeletePlannedPayload &) = default;
};

} // namespace taldo::sync

TALDO_COMPILED_RECORD(taldo::sync::DeletePlannedPayload);
