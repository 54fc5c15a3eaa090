/*
 * Reduces samples to one per time `t`, ascending. One overload indexes pointers by time and copies
 * the survivors; the other sorts the list it was given and moves them.
 */
#include "store/SampleMerge.h"

#include <algorithm>
#include <map>

namespace taldo::store::SampleMerge {

std::vector<core::FitSample> merge(const std::vector<std::vector<core::FitSample>> &lists)
{
    std::map<std::int64_t, const core::FitSample *> byTime;
    for (const auto &list : lists)
        for (const auto &sample : list)
            byTime[sample.t] = &sample;
    std::vector<core::FitSample> out;
    out.reserve(byTime.size());
    for (const auto &[t, sample] : byTime)
        out.push_back(*sample);
    return out;
}

std::vector<core::FitSample> merge(std::vector<core::FitSample> &&list)
{
    // The sort must be stable, or "last" among equal times would mean nothing: times 5, 3, 5
    // become 3, 5, 5 and the later 5 stays.
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.t < b.t; });
    // Of each run of equal times the last (the latest in list order) stays.
    std::vector<core::FitSample> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i + 1 == list.size() || list[i + 1].t != list[i].t)
            out.push_back(std::move(list[i]));
    return out;
}

} // namespace taldo::store::SampleMerge
