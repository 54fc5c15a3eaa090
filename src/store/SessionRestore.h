#pragma once

// Rebuilding the workout player of a recovered ride, for the ride session
// when it resumes an unfinished ride. Pure functions of their inputs.
//
// The player is restored from the state last saved with the ride and then
// fed, second by second, the seconds recorded after that save. The replay
// only rebuilds the player's state: the seconds the player keeps are the
// recorded ones (with their per-source values, temperatures and source
// stamps), not the thinner samples the replay produces. A ride without a
// saved state is rebuilt by replaying all its recorded seconds, so none of
// them is lost.

#include "core/fit/FitSample.h"
#include "core/player/SessionPlayer.h"
#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "store/JournalEvent.h"
#include "store/Recovery.h"

#include <cstdint>
#include <vector>

namespace taldo::store::SessionRestore {

struct RestoredPlayer {
    core::SessionPlayer player;
    // The player's own sample list.
    std::vector<core::FitSample> samples;
};

// Never leaves the player running: a player with samples comes back paused
// one second after its last sample, one without at the ride's start (or at
// `wallMs` when the ride never started).
RestoredPlayer restoredPlayer(const core::TrainerProgram &program, const core::LiveRules &rules,
                              const RecoveredRide &recovered, std::int64_t wallMs, bool watchCadence);

// The samples without the seconds the player dropped when it paused on its
// own: for each "autopause" notice at W, those in [W - (n - 1) s, W) where n
// is autopause_s cut to whole seconds (nothing when n < 2, or when n is not a
// usable number).
std::vector<core::FitSample> withoutDroppedSeconds(const std::vector<core::FitSample> &samples,
                                                   const std::vector<JournalEvent> &events, const core::LiveRules &rules);

// The record's overlay events followed by those only the journal holds, in
// journal order, each equal event once.
std::vector<OverlayEvent> mergedOverlay(const std::vector<OverlayEvent> &recordOverlay, const std::vector<JournalEvent> &events);

} // namespace taldo::store::SessionRestore
