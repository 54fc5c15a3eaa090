/*
 * Decides whether an advertisement passes a filter, checking the id first and then looking for one
 * service in common.
 */
#include "ble/ScanFilter.h"

#include <algorithm>

namespace taldo::ble {

bool ScanFilter::matches(const std::set<core::blecodec::BLEUUID> &advertised, const core::Uuid &id) const
{
    if (ids && !ids->contains(id))
        return false;
    if (!services)
        return true;
    // An advertisement without services fails here, even when its id is listed.
    return std::any_of(advertised.begin(), advertised.end(), [&](const auto &s) { return services->contains(s); });
}

} // namespace taldo::ble
