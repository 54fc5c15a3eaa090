#pragma once

#include "app/screens/cockpit/ChartPoint.h"
#include "core/fit/FitSample.h"
#include "session/Snapshot.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace taldo::app {

// The cockpit's chart of a ride: one point per ride second, the newest ten
// minutes kept.
class ChartHistory {
public:
    ChartHistory() = delete;

    static constexpr std::size_t cap = 600;

    // Adds the snapshot's second when it is a new one (ride time past 0 and
    // past the last point), dropping the oldest points beyond the cap. True
    // when the history changed.
    static bool append(std::vector<ChartPoint> &history, const session::Snapshot &s)
    {
        const std::int64_t t = s.player.elapsed;
        if (t <= 0 || (!history.empty() && history.back().t >= t))
            return false;
        history.push_back(ChartPoint{t, s.reading.power_w, s.player.setpoint ? s.player.setpoint : s.player.target,
                                     s.reading.hr_bpm});
        if (history.size() > cap)
            history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(cap));
        return true;
    }

    // The chart of a resumed ride's recorded seconds, one per ride second up
    // to `elapsed` (the last one is that second), the newest ten minutes.
    // The recording keeps no target: those seconds have none.
    static std::vector<ChartPoint> recorded(const std::vector<core::FitSample> &seconds, std::int64_t elapsed)
    {
        const std::size_t kept = std::min(seconds.size(), cap);
        std::vector<ChartPoint> history;
        history.reserve(kept);
        for (std::size_t i = seconds.size() - kept; i < seconds.size(); ++i) {
            const std::int64_t t = elapsed - static_cast<std::int64_t>(seconds.size() - 1 - i);
            if (t > 0)
                history.push_back(ChartPoint{t, seconds[i].power_w, std::nullopt, seconds[i].hr_bpm});
        }
        return history;
    }
};

} // namespace taldo::app
