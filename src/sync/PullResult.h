#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taldo::sync {

// What a pull step reports: how much it brought in and one line per failure,
// in the order the failures happened. A fresh result counts nothing.
struct PullResult {
    std::int64_t sessions = 0;
    std::int64_t programs = 0;
    std::int64_t calendarDays = 0;
    std::int64_t rides = 0;
    std::vector<std::string> errors;

    // Sums the counts and appends the other's lines after this one's.
    void add(const PullResult &other)
    {
        sessions += other.sessions;
        programs += other.programs;
        calendarDays += other.calendarDays;
        rides += other.rides;
        errors.insert(errors.end(), other.errors.begin(), other.errors.end());
    }

    friend bool operator==(const PullResult &, const PullResult &) = default;
};

} // namespace taldo::sync
