#pragma once

#include "core/support/Record.h"
#include "core/support/Uuid.h"

#include <optional>
#include <string>
#include <tuple>

namespace taldo::sync {

// The payload of an "uploadRide" item: the ride and the FIT file to send.
struct UploadRidePayload {
    core::Uuid rideId;
    std::string fitPath;
    std::optional<std::string> plannedId;
    std::optional<std::string> protocolId;

    template <class Self = UploadRidePayload>
    static auto fields()
    {
        using core::json::field;
        using P = Self;
        return std::tuple{field("rideId", &P::rideId), field("fitPath", &P::fitPath),
                          field("plannedId", &P::plannedId), field("protocolId", &P::protocolId)};
    }
    friend bool operator==(const UploadRidePayload &, const UploadRidePayload &) = default;
};

} // namespace taldo::sync

TALDO_COMPILED_RECORD(taldo::sync::UploadRidePayload);
