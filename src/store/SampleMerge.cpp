#include "store/SampleMerge.h"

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

} // namespace taldo::store::SampleMerge
