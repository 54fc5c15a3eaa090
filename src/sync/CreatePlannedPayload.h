#pragma once

#include "api/models/PlanSessionIn.h"
#include "core/support/Record.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::sync {

// The payload of a "createPlanned" item. `localKey` (the workout id in lower
// case, ":" and the day) is the creation's identity: the outbox keeps one
// open creation per key and remembers the server id made for it. A session
// made from a library workout ends its description with the marker line
// "TALDO Zidezed · workout <id in lower case> · rev <revision>", by which a
// session whose creation answer was lost is found again.
struct CreatePlannedPayload {
    api::PlanSessionIn body;
    std::string localKey;
    std::optional<core::Uuid> workoutId;
    std::optional<std::int64_t> revision;

    static constexpr std::string_view markerPrefix = "TALDO Zidezed \u00B7 workout ";

    CreatePlannedPayload() = default;
    // With both a workout and a revision, the body's description is made to
    // end with their marker line, in place of an old one; otherwise the body
    // is kept as given.
    CreatePlannedPayload(api::PlanSessionIn body, std::string localKey, std::optional<core::Uuid> workoutId = std::nullopt,
                         std::optional<std::int64_t> revision = std::nullopt);

    static std::string marker(const core::Uuid &workoutId, std::int64_t revision);
    // The marker line the description ends with (trimmed), if any.
    std::optional<std::string> marker() const;

    template <class Self = CreatePlannedPayload>
    static auto fields()
    {
        using core::json::field;
        using P = Self;
        return std::tuple{field("body", &P::body), field("localKey", &P::localKey),
                          field("workoutId", &P::workoutId), field("revision", &P::revision)};
    }
    friend bool operator==(const CreatePlannedPayload &, const CreatePlannedPayload &) = default;
};

} // namespace taldo::sync

TALDO_COMPILED_RECORD(taldo::sync::CreatePlannedPayload);
