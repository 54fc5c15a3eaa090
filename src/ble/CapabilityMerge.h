#pragma once

#include "ble/CadenceRouting.h"
#include "ble/Capabilities.h"

#include <optional>

namespace taldo::ble {

// How what a driver publishes about a device joins what the device manager
// already keeps for its slot. A later, poorer publication must not undo what
// was learned: the control flags, ranges and names stay as first stored, and
// the trainer's cadence route only ever improves (ftms, cps and csc first,
// then undeclared, gear, none), except that a route the trainer has really
// fallen back to is followed. `live` is the route the trainer driver runs
// right now, with its field; none for every other device.
struct CapabilityMerge {
    CapabilityMerge() = delete;

    // The slot's new capabilities after a publication.
    static Capabilities merge(const Capabilities &stored, const Capabilities &published,
                              const std::optional<CadenceRouting::Live> &live);
    // The capabilities an attach gave, completed by the route the trainer has
    // already decided when that route is better than theirs.
    static Capabilities withLiveRoute(Capabilities attached, const std::optional<CadenceRouting::Live> &live);
    // Whether `candidate` is a better route than `current`.
    static bool better(CadenceRoute candidate, CadenceRoute current);
};

} // namespace taldo::ble
