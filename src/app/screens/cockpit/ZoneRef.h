#pragma once

#include "core/program/TrainerProgram.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace taldo::app {

// A training zone as the cockpit lights it: its position counted from 1 and
// the size of the scale it belongs to.
struct ZoneRef {
    std::int64_t index = 1;
    std::int64_t count = 1;

    // The zone of `value` in a program's zone list: scanned from the last zone
    // down, the first whose lower bound is at most the value; zone 1 when
    // none is (a value below every bound, or not a number). Upper bounds are
    // never read. Nothing for an empty list.
    static std::optional<ZoneRef> inZones(const std::vector<core::Zone> &zones, double value);

    // The zone of a power for a tile or a profile block: the program's power
    // zones when it has any, else the 7-zone scale of its FTP; nothing without
    // either, or for a power the FTP scale cannot place.
    static std::optional<ZoneRef> ofPower(const core::TrainerProgram &program, double watts);

    friend bool operator==(const ZoneRef &, const ZoneRef &) = default;
};

} // namespace taldo::app
