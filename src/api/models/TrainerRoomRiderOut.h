/*
 * Identifies one rider by an id and an optional name, as an element of TrainerRideRoomOut::riders.
 */
#pragma once

#include "core/support/Record.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace taldo::api {

// One rider of a room.
struct TrainerRoomRiderOut {
    std::string athlete_id;
    // Check before showing it: a rider may have no name, which is distinct from an empty name.
    std::optional<std::string> name = std::nullopt;

    static constexpr std::string_view schemaName = "TrainerRoomRiderOut";

    template <class Self = TrainerRoomRiderOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("athlete_id", &Self::athlete_id),
                          field("name", &Self::name)};
    }

    friend bool operator==(const TrainerRoomRiderOut &, const TrainerRoomRiderOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRoomRiderOut);
