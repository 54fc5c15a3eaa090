#pragma once

#include "session/Metric.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace taldo::session {

// The message of the last source switches of a ride; `at` is the wall time
// (ms) of the tick that made it.
struct FailoverToast {
    std::string text;
    std::int64_t at = 0;

    friend bool operator==(const FailoverToast &, const FailoverToast &) = default;
};

// A metric running on a fallback source: "Potencia: revavez".
struct BackupChip {
    Metric metric = Metric::power;
    std::string text;

    friend bool operator==(const BackupChip &, const BackupChip &) = default;
};

// What the cockpit shows of failover.
struct FailoverView {
    std::optional<FailoverToast> toast{};
    // Power, cadence, heart rate, in this order.
    std::vector<BackupChip> backups{};

    static const FailoverView none;

    friend bool operator==(const FailoverView &, const FailoverView &) = default;
};

inline const FailoverView FailoverView::none{};

} // namespace taldo::session
