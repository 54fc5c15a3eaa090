#pragma once

#include "core/support/Record.h"

#include <string>
#include <tuple>

namespace taldo::sync {

// The payload of a "deletePlanned" item: the session's server id.
struct DeletePlannedPayload {
    std::string id;

    static auto fields() { return std::tuple{core::json::field("id", &DeletePlannedPayload::id)}; }
    friend bool operator==(const DeletePlannedPayload &, const DeletePlannedPayload &) = default;
};

} // namespace taldo::sync
