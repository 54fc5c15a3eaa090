/*
 * Builds small, repeatable values for the store tests: ids that differ in one or two bytes, a ride
 * with fixed field values, and samples that carry a time and perhaps a power.
 */
#pragma once

#include "store/RideRecord.h"

#include <cstdint>
#include <vector>

namespace taldo::store::testing {

inline core::Uuid uuidFrom(std::uint8_t last, std::uint8_t first = 0)
{
    core::Uuid u;
    u.bytes[0] = first;
    u.bytes[15] = last;
    return u;
}

// A ride as the session sets it up: ready, nothing recorded yet.
inline RideRecord newRide(core::Uuid id, RideState state = RideState::ready, double updatedAt = 0)
{
    RideRecord r;
    r.id = id;
    r.athleteId = "ath-1";
    r.state = state;
    r.program.kind = "workout";
    r.program.title = "Umbral 3 × 10'";
    r.program.on = "2024-03-05";
    r.mode = ControlMode::erg;
    r.utcOffsetMin = 60;
    r.playerState = core::PlayerState{};
    r.updatedAt = core::Instant{updatedAt};
    return r;
}

inline core::FitSample sample(std::int64_t t, std::optional<std::int64_t> power = std::nullopt)
{
    core::FitSample s;
    s.t = t;
    s.power_w = power;
    return s;
}

// The samples lie 1000 ms apart, so seconds(6000, 5) covers 6000 to 10000 with both ends included.
// A count of zero or less gives an empty list.
inline std::vector<core::FitSample> seconds(std::int64_t firstT, int count, std::int64_t power = 200)
{
    std::vector<core::FitSample> out;
    for (int i = 0; i < count; ++i)
        out.push_back(sample(firstT + i * 1000, power));
    return out;
}

} // namespace taldo::store::testing
