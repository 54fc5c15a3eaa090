/*
 * Builds store records with plausible defaults, so a test states just the fields it cares about.
 */
#pragma once

// Ride records and outbox items for the results tests.

#include "app/plan/PlanFixtures.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"

#include <optional>
#include <string>
#include <utility>

namespace taldo::app::test {

// The id is fixed, so storing two of these needs a new id for one of them. The FIT path is a mere
// name: no file is written here.
inline store::RideRecord ride(store::RideState state = store::RideState::savedLocal, std::string title = "Umbral 2x20")
{
    store::RideRecord r;
    r.id = *core::Uuid::parse("6f1c9a52-0d4e-4b8a-9a51-3e2f7c1b0d11");
    r.athleteId = "guest";
    r.state = state;
    r.program.title = std::move(title);
    r.program.kind = "workout";
    r.sampleCount = 3600;
    r.fitPath = "/tmp/rides/6f1c9a52.fit";
    return r;
}

// The payload is empty, so the item names no ride and suits tests that look at its state and error
// alone.
inline store::OutboxItem outboxItem(store::OutboxState state, std::optional<std::string> lastError = std::nullopt)
{
    return store::OutboxItem(core::Uuid::random(), store::OutboxKind::uploadRide, {}, 0, std::nullopt,
                             std::move(lastError), state, core::Instant{});
}


} // namespace taldo::app::test
