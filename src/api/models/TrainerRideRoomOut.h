/*
 * Names a room and lists its riders by value; TrainerRideDetailOut nests it in its optional
 * `room`.
 */
#pragma once

#include "api/models/TrainerRoomRiderOut.h"
#include "core/support/Record.h"

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace taldo::api {

// The room a ride was part of.
struct TrainerRideRoomOut {
    std::string code;
    std::string id;
    // May be empty even when the room is present. Order matters for equality, so the same riders
    // listed differently make the surrounding ride detail unequal too.
    std::vector<TrainerRoomRiderOut> riders;
    std::string title;

    static constexpr std::string_view schemaName = "TrainerRideRoomOut";

    template <class Self = TrainerRideRoomOut>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("code", &Self::code), field("id", &Self::id),
                          field("riders", &Self::riders),
                          field("title", &Self::title)};
    }

    friend bool operator==(const TrainerRideRoomOut &, const TrainerRideRoomOut &) = default;
};

} // namespace taldo::api

TALDO_COMPILED_RECORD(taldo::api::TrainerRideRoomOut);
