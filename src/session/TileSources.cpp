/*
 * Decides which sensor values a tile shows, where a tap goes next and what a source is called,
 * from the arguments alone and without keeping state. shown() and nextChoice() take the list in
 * the order given and fall back to its first value, so that order matters; cycleOrder() produces
 * one with the active or primary source in front. nextChoice() asks shown() first, so a tap moves
 * on from what is on screen, which can differ from the stored choice.
 */
#include "session/TileSources.h"

#include "core/support/Text.h"
#include "session/Sources.h"

#include <algorithm>

namespace taldo::session {

using ble::SensorKind;
using ble::SensorSlot;

std::string TileSources::kindName(SensorSlot slot)
{
    std::string name;
    switch (slot.kind) {
    case SensorKind::trainer: name = "Revavez"; break;
    case SensorKind::heart_rate: name = "Pulso"; break;
    case SensorKind::power: name = "Medidor"; break;
    case SensorKind::cadence: name = "Sensor"; break;
    case SensorKind::core_temp: name = "Temperatura central"; break;
    case SensorKind::room_temp: name = "Temperatura de la sala"; break;
    }
    if (slot.index >= 2)
        name += " " + std::to_string(slot.index);
    return name;
}

std::string TileSources::sourceName(SensorSlot slot, std::string_view label)
{
    if (slot.kind != SensorKind::trainer && slot.kind != SensorKind::cadence)
        return std::string(label);
    const std::string word = slot.kind == SensorKind::trainer ? "Revavez" : "Sensor";
    const auto trimmed = core::text::trimmed(label);
    // A blank label leaves the word alone, without a dangling separator. The other kinds have
    // already returned with their label untouched, even an empty one.
    if (trimmed.empty())
        return word;
    return word + " · " + std::string(trimmed);
}

std::optional<SensorSlot> TileSources::primarySource(Channel channel, const std::vector<SensorSlot> &sources,
                                                     const Primary &primary, PowerSource rule)
{
    switch (channel) {
    case Channel::power: return Sources::primaryOf(Metric::power, sources, primary, rule);
    case Channel::hr: return Sources::primaryOf(Metric::hr, sources, primary, rule);
    // Cadence leaves the switch for the return below, which gives every path a result.
    case Channel::cadence: break;
    }
    return Sources::primaryOf(Metric::cadence, sources, primary, rule);
}

std::vector<SourceValue> TileSources::cycleOrder(Channel channel, const std::vector<SourceValue> &sources,
                                                 const Primary &primary, PowerSource rule,
                                                 const std::optional<std::string> &active)
{
    std::optional<SensorSlot> head;
    // The active source comes as a slot id in text form. An id that matches none of the sources
    // leaves the head unset, and the primary takes its place.
    if (active) {
        const auto it = std::find_if(sources.begin(), sources.end(),
                                     [&](const SourceValue &s) { return s.key.id() == *active; });
        if (it != sources.end())
            head = it->key;
    }
    if (!head) {
        std::vector<SensorSlot> keys;
        keys.reserve(sources.size());
        for (const auto &s : sources)
            keys.push_back(s.key);
        // This can still yield nothing; then no key equals the head and the sort gives plain slot
        // order.
        head = primarySource(channel, keys, primary, rule);
    }
    auto out = sources;
    std::stable_sort(out.begin(), out.end(), [&](const SourceValue &a, const SourceValue &b) {
        // The head wins only when exactly one side is the head; otherwise slot order decides. For
        // A, B, C in slot order with C active, the result is C, A, B.
        const bool aHead = a.key == head, bHead = b.key == head;
        if (aHead != bHead)
            return aHead;
        return a.key < b.key;
    });
    return out;
}

TileSources::Shown TileSources::shown(const std::vector<SourceValue> &values, const std::optional<TileChoice> &choice)
{
    // A split needs two values. With a single one the choice is passed over and that value is
    // shown alone by the last return.
    if (choice && choice->isSplit() && values.size() >= 2)
        return {true, values};
    if (values.empty())
        return {};
    if (choice && choice->source) {
        const auto it = std::find_if(values.begin(), values.end(),
                                     [&](const SourceValue &v) { return v.key == *choice->source; });
        if (it != values.end())
            return {false, {*it}};
    }
    // Reached without a choice, and also when the chosen source has no value now. The choice
    // itself is not changed, so its source shows again once it is back in the list.
    return {false, {values.front()}};
}

std::optional<TileChoice> TileSources::nextChoice(const std::vector<SourceValue> &values,
                                                  const std::optional<TileChoice> &choice)
{
    if (values.size() < 2)
        return std::nullopt;
    // With values A and B and no choice, A is on screen and the tap gives B; from B it gives the
    // split, and from the split A. A choice of an absent C also shows A, so the tap gives B.
    const auto now = shown(values, choice);
    if (now.split)
        return TileChoice::of(values.front().key);
    // There are at least two values here, so shown() has returned at least one and front() is
    // valid.
    const auto key = now.values.front().key;
    const auto it = std::find_if(values.begin(), values.end(), [&](const SourceValue &v) { return v.key == key; });
    if (it == values.end())
        return TileChoice::of(values.front().key);
    if (std::next(it) == values.end())
        return TileChoice::split();
    return TileChoice::of(std::next(it)->key);
}

// Tries the most specific name first: the active source's current value, then its sensor's label,
// then its kind. An active slot therefore gets a name even while it delivers no value; nothing is
// returned only when there is neither an active slot nor a source.
std::optional<std::string> TileSources::recordedName(const std::optional<SensorSlot> &active,
                                                     const std::vector<SourceValue> &sources,
                                                     const std::vector<SensorView> &sensors)
{
    if (!active) {
        if (sources.empty())
            return std::nullopt;
        return sources.front().name;
    }
    const auto source =
        std::find_if(sources.begin(), sources.end(), [&](const SourceValue &s) { return s.key == *active; });
    if (source != sources.end())
        return source->name;
    const auto view =
        std::find_if(sensors.begin(), sensors.end(), [&](const SensorView &v) { return v.slot == *active; });
    if (view != sensors.end()) {
        const auto label = core::text::trimmed(view->label());
        if (!label.empty())
            return sourceName(*active, label);
    }
    return kindName(*active);
}

} // namespace taldo::session
