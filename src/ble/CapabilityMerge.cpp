/*
 * Joins stored, published and live capabilities into the set a slot keeps, favouring the best
 * cadence route known. merge starts from a copy of the stored set, always adds the published
 * quirks, returns early for stale news, and handles the two ways a route may get worse before the
 * ordinary improvement. withLiveRoute applies the same ranking to the result of an attach. Both
 * work on their arguments alone and keep no state.
 */
#include "ble/CapabilityMerge.h"

namespace taldo::ble {

using core::blecodec::HiddenField;

namespace {

// Lower is better; ftms, cps and csc tie, so none of them replaces another.
int rank(CadenceRoute route)
{
    switch (route) {
    case CadenceRoute::ftms:
    case CadenceRoute::cps:
    case CadenceRoute::csc:
        return 0;
    case CadenceRoute::undeclared:
        return 1;
    case CadenceRoute::gear:
        return 2;
    case CadenceRoute::none:
        return 3;
    }
    return 3;
}

// A scale that compares unordered (NaN) counts as different.
bool sameField(const HiddenField &a, const HiddenField &b)
{
    return a.offset == b.offset && a.scale == b.scale;
}

} // namespace

bool CapabilityMerge::better(CadenceRoute candidate, CadenceRoute current)
{
    return rank(candidate) < rank(current);
}

Capabilities CapabilityMerge::merge(const Capabilities &stored, const Capabilities &published,
                                    const std::optional<CadenceRouting::Live> &live)
{
    auto merged = stored;
    merged.quirks.insert(published.quirks.begin(), published.quirks.end());

    // A publication that does not agree with the route the trainer runs now is stale.
    if (live) {
        // An empty published route differs from every live route too, so such a publication adds
        // only its quirks.
        if (published.cadenceRoute != live->route)
            return merged;
        if (live->route == CadenceRoute::undeclared) {
            const auto &field = live->field;
            const auto &offered = published.hiddenCadence;
            if (field.has_value() != offered.has_value() || (field && !sameField(*field, *offered)))
                return merged;
        }
    }

    const auto &route = published.cadenceRoute;
    // The learned field was given up: the fallback route is the truth now.
    if (stored.hiddenCadence && !published.hiddenCadence &&
        (route == CadenceRoute::gear || route == CadenceRoute::none)) {
        // Set directly, because better would refuse the step from undeclared (1) to gear (2) or
        // none (3).
        merged.cadenceRoute = route;
        merged.cadence = published.cadence;
        merged.hiddenCadence.reset();
        return merged;
    }
    // The rider's gear was cleared.
    if (stored.cadenceRoute == CadenceRoute::gear && route == CadenceRoute::none && live &&
        live->route == CadenceRoute::none) {
        merged.cadenceRoute = CadenceRoute::none;
        merged.cadence = published.cadence;
        return merged;
    }

    if (!stored.cadenceRoute)
        merged.cadenceRoute = route;
    else if (route && better(*route, *stored.cadenceRoute))
        merged.cadenceRoute = route;
    if (published.hiddenCadence)
        merged.hiddenCadence = published.hiddenCadence;
    // With a live route the flag follows the merged route and can turn false; without one it can
    // only go from false to true.
    if (!live || !merged.cadenceRoute)
        merged.cadence = stored.cadence || published.cadence;
    else
        merged.cadence = merged.cadenceRoute != CadenceRoute::none;
    return merged;
}

Capabilities CapabilityMerge::withLiveRoute(Capabilities attached, const std::optional<CadenceRouting::Live> &live)
{
    if (!live)
        return attached;
    // A tie keeps the attached route together with its own hidden field.
    if (attached.cadenceRoute && !better(live->route, *attached.cadenceRoute))
        return attached;
    attached.cadenceRoute = live->route;
    attached.cadence = live->route != CadenceRoute::none;
    if (live->field)
        attached.hiddenCadence = live->field;
    return attached;
}

} // namespace taldo::ble
