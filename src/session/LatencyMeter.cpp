/*
 * Collects durations per stage in bounded series and computes percentiles when asked. Writers and
 * readers share the series under one mutex; readers copy them out and sort the copy after
 * releasing it, so that sorting does not hold up recording.
 */
#include "session/LatencyMeter.h"

#include <algorithm>

namespace taldo::session {

namespace {
// The value indexes m_series, so the enumerators must stay consecutive from 0.
std::size_t indexOf(LatencyMeter::Stage stage) { return static_cast<std::size_t>(stage); }
} // namespace

void LatencyMeter::record(Stage stage, runtime::Duration duration)
{
    const double ms = static_cast<double>(duration.count()) / 1e6;
    std::lock_guard lock(m_mutex);
    auto &series = m_series[indexOf(stage)];
    if (!series) {
        series.emplace();
        series->values.reserve(window);
    }
    if (series->values.size() < window) {
        series->values.push_back(ms);
    } else {
        // Once `window` values are held, `next` points at the oldest: value 4097 replaces index 0.
        // Order in time is lost, which does no harm because statsOf sorts.
        series->values[series->next] = ms;
        series->next = (series->next + 1) % window;
    }
    // Count and maximum also cover values that have since been overwritten.
    ++series->count;
    series->max = std::max(series->max, ms);
}

// A stage that only ever gets counts has a series without values, so its percentiles and maximum
// read 0.
void LatencyMeter::add(Stage stage, std::int64_t count)
{
    std::lock_guard lock(m_mutex);
    auto &series = m_series[indexOf(stage)];
    if (!series)
        series.emplace();
    series->count += count;
}

std::size_t LatencyMeter::retained(Stage stage) const
{
    std::lock_guard lock(m_mutex);
    const auto &series = m_series[indexOf(stage)];
    return series ? series->values.size() : 0;
}

std::optional<LatencyStats> LatencyMeter::stats(Stage stage) const
{
    std::optional<Series> copy;
    {
        std::lock_guard lock(m_mutex);
        copy = m_series[indexOf(stage)];
    }
    if (!copy)
        return std::nullopt;
    return statsOf(std::move(*copy));
}

std::map<LatencyMeter::Stage, LatencyStats> LatencyMeter::snapshot() const
{
    decltype(m_series) copies;
    {
        std::lock_guard lock(m_mutex);
        copies = m_series;
    }
    std::map<Stage, LatencyStats> out;
    for (Stage stage : allCases)
        if (auto &series = copies[indexOf(stage)])
            out.emplace(stage, statsOf(std::move(*series)));
    return out;
}

LatencyStats LatencyMeter::statsOf(Series series)
{
    auto &values = series.values;
    std::sort(values.begin(), values.end());
    // Rank ceil(percent × n / 100), in integers so that 95 % of 100 values is exactly rank 95.
    const auto rank = [&](std::size_t percent) {
        const auto n = values.size();
        if (n == 0)
            return 0.0;
        // For 10 values, 50 % gives (500 + 99) / 100 = 5, the fifth smallest, and 95 % gives 10,
        // the largest.
        const auto k = std::clamp<std::size_t>((percent * n + 99) / 100, 1, n);
        return values[k - 1];
    };
    return LatencyStats{rank(50), rank(95), rank(99), series.max, series.count};
}

} // namespace taldo::session
