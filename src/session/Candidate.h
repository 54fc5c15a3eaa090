#pragma once

#include "session/Metric.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::session {

// One possible source of one metric in one tick, as failover weighs it.
struct Candidate {
    // The slot's id text.
    std::string id;
    bool connected = false;
    // Seconds since the arbiter's origin of the slot's last value of the
    // metric; absent when it never sent one.
    std::optional<double> lastAt{};

    friend bool operator==(const Candidate &, const Candidate &) = default;
};

// The ranked candidates of each metric, the most preferred first.
using Candidates = std::map<Metric, std::vector<Candidate>>;

} // namespace taldo::session
