#pragma once

#include "core/blecodec/BLEIdentifiers.h"
#include "core/support/Uuid.h"

#include <optional>
#include <set>

namespace taldo::ble {

// Which advertisements a listener wants. An absent set means "any"; an empty
// set matches nothing.
struct ScanFilter {
    std::optional<std::set<core::blecodec::BLEUUID>> services;
    std::optional<std::set<core::Uuid>> ids;

    static ScanFilter all() { return {}; }

    // The one rule every central applies: the peripheral must be listed (when
    // ids are given) and must have advertised one of the services (when given).
    bool matches(const std::set<core::blecodec::BLEUUID> &advertised, const core::Uuid &id) const;

    friend bool operator==(const ScanFilter &, const ScanFilter &) = default;
};

} // namespace taldo::ble
