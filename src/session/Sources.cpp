/*
 * Decides which sensor slots can feed a metric and in what order of preference. The functions keep
 * no state and work only from the slot list, the athlete's primary choices and the power rule
 * passed in. primaryOf() picks the preferred slot, and sourceOrder() puts it ahead of the
 * remaining ones for power and heart rate; cadence and speed have a fixed order.
 */
#include "session/Sources.h"

#include <algorithm>

namespace taldo::session {

using ble::SensorKind;
using ble::SensorSlot;

namespace {

// Sorting makes the result independent of the order in which the caller lists the slots, so the
// same set of sensors gives the same ranking.
template <class Keep>
std::vector<SensorSlot> sortedWhere(const std::vector<SensorSlot> &slotList, Keep keep)
{
    std::vector<SensorSlot> out;
    for (const auto &slot : slotList)
        if (keep(slot))
            out.push_back(slot);
    std::stable_sort(out.begin(), out.end());
    return out;
}

bool contains(const std::vector<SensorSlot> &slotList, const SensorSlot &slot)
{
    return std::find(slotList.begin(), slotList.end(), slot) != slotList.end();
}

// `slot` followed by `slotList` without it; `slotList` unchanged without a slot.
std::vector<SensorSlot> first(const std::optional<SensorSlot> &slot, const std::vector<SensorSlot> &slotList)
{
    // With B chosen from A, B, C the result is B, A, C: the others keep their order. The slot is
    // put in front without checking that it is in the list, which primaryOf() has already ensured.
    if (!slot)
        return slotList;
    std::vector<SensorSlot> out{*slot};
    for (const auto &other : slotList)
        if (other != *slot)
            out.push_back(other);
    return out;
}

// Power meters, then cadence sensors, then the trainer when present.
std::vector<SensorSlot> cadenceSlots(const std::vector<SensorSlot> &slotList)
{
    // Each group is sorted by itself, so the order of kinds stands whatever the slots' own order
    // is.
    auto out = Sources::slotsOf(SensorKind::power, slotList);
    const auto sensors = Sources::slotsOf(SensorKind::cadence, slotList);
    out.insert(out.end(), sensors.begin(), sensors.end());
    if (contains(slotList, SensorSlot::trainer))
        out.push_back(SensorSlot::trainer);
    return out;
}

std::vector<SensorSlot> trainerIfPresent(const std::vector<SensorSlot> &slotList)
{
    if (contains(slotList, SensorSlot::trainer))
        return {SensorSlot::trainer};
    return {};
}

} // namespace

ble::SensorField Sources::field(Metric metric)
{
    switch (metric) {
    case Metric::power: return ble::SensorField::power_w;
    case Metric::cadence: return ble::SensorField::cadence_rpm;
    case Metric::hr: return ble::SensorField::hr_bpm;
    case Metric::speed: break;
    }
    return ble::SensorField::speed_kmh;
}

std::vector<SensorSlot> Sources::powerSlots(const std::vector<SensorSlot> &slotList)
{
    return sortedWhere(slotList, [](const SensorSlot &s) { return s.kind == SensorKind::trainer || s.kind == SensorKind::power; });
}

std::vector<SensorSlot> Sources::slotsOf(SensorKind kind, const std::vector<SensorSlot> &slotList)
{
    return sortedWhere(slotList, [kind](const SensorSlot &s) { return s.kind == kind; });
}

std::optional<SensorSlot> Sources::primaryOf(Metric metric, const std::vector<SensorSlot> &slotList,
                                             const Primary &primary, PowerSource rule)
{
    const auto firstOf = [](const std::vector<SensorSlot> &list) -> std::optional<SensorSlot> {
        if (list.empty())
            return std::nullopt;
        return list.front();
    };
    switch (metric) {
    case Metric::power: {
        const auto candidates = powerSlots(slotList);
        // The athlete's choice beats the rule, but only while that slot is present and can supply
        // power; otherwise selection goes on as if nothing had been chosen.
        if (primary.power && contains(candidates, *primary.power))
            return primary.power;
        // With a trainer and a meter present this picks the meter. Without a meter it falls
        // through to the first candidate, so the rule alone does not leave power without a source.
        if (rule == PowerSource::meter) {
            const auto meter = std::find_if(candidates.begin(), candidates.end(),
                                            [](const SensorSlot &s) { return s.kind == SensorKind::power; });
            if (meter != candidates.end())
                return *meter;
        }
        return firstOf(candidates);
    }
    case Metric::hr: {
        // Only straps are considered here. With just a trainer present there is no primary for
        // heart rate, yet sourceOrder() still offers the trainer.
        const auto straps = slotsOf(SensorKind::heart_rate, slotList);
        if (primary.hr && contains(straps, *primary.hr))
            return primary.hr;
        return firstOf(straps);
    }
    case Metric::cadence: return firstOf(cadenceSlots(slotList));
    case Metric::speed: break;
    }
    return firstOf(trainerIfPresent(slotList));
}

std::vector<SensorSlot> Sources::sourceOrder(Metric metric, const std::vector<SensorSlot> &slotList,
                                             const Primary &primary, PowerSource rule)
{
    switch (metric) {
    case Metric::power: return first(primaryOf(Metric::power, slotList, primary, rule), powerSlots(slotList));
    case Metric::cadence: return cadenceSlots(slotList);
    case Metric::hr: {
        auto out = first(primaryOf(Metric::hr, slotList, primary, rule), slotsOf(SensorKind::heart_rate, slotList));
        // The trainer goes last, as a fallback behind the straps, the chosen one or not.
        if (contains(slotList, SensorSlot::trainer))
            out.push_back(SensorSlot::trainer);
        return out;
    }
    case Metric::speed: break;
    }
    // Speed has a single possible source, the trainer, so the list holds one slot or none.
    return trainerIfPresent(slotList);
}

} // namespace taldo::session
