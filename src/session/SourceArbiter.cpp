/*
 * Keeps the newest value and status of each sensor slot and answers from them what a metric reads
 * at a given instant. update() and setStatus() fill two separate maps; the queries go through
 * stored(), and fresh() adds the tests on age and status. candidates() ranks the possible sources
 * with their timestamps, and the caller hands the sources made active back to reading() or
 * lastReading(). Those two share read() and differ only in the lookup they pass to it.
 */
#include "session/SourceArbiter.h"

#include "session/JsRound.h"
#include "session/Sources.h"

#include <algorithm>
#include <cmath>

namespace taldo::session {

using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using runtime::Duration;
using runtime::MonotonicTime;

namespace {

// The enumerator's value is the index into Values, so it must stay below fieldCount.
constexpr std::size_t indexOf(SensorField field) { return static_cast<std::size_t>(field); }

Duration staleWindow(double stale_s)
{
    constexpr double dayMs = 86'400'000.0;
    // Zero is a valid window: only a value measured at the very instant asked for, or after it, is
    // then fresh. The cap on the next line also keeps the conversion to an integer in range for
    // huge inputs.
    double ms = std::isfinite(stale_s) && stale_s >= 0 ? std::round(stale_s * 1000.0) : 3000.0;
    ms = std::min(ms, dayMs);
    return std::chrono::milliseconds(static_cast<std::int64_t>(ms));
}

// The fields in the order of their raw texts.
constexpr std::array<SensorField, 9> fieldsByName{SensorField::cadence_rpm, SensorField::core_c,  SensorField::hr_bpm,
                                                  SensorField::hsi,         SensorField::humidity_pct,
                                                  SensorField::power_w,     SensorField::room_c,  SensorField::skin_c,
                                                  SensorField::speed_kmh};

std::optional<std::int64_t> rounded(const std::optional<double> &v)
{
    if (!v)
        return std::nullopt;
    return jsRoundInt(*v);
}

} // namespace

SourceArbiter::SourceArbiter(double stale_s, MonotonicTime origin) : stale(staleWindow(stale_s)), origin(origin) {}

void SourceArbiter::update(SensorSlot slot, SensorField field, double value, MonotonicTime at)
{
    // With a value stored at 10.0 s, one measured at 9.8 s is dropped, while another at exactly
    // 10.0 s replaces it. Late arrivals therefore cannot overwrite newer data.
    auto &entry = m_latest[slot][indexOf(field)];
    if (entry && entry->at > at)
        return;
    entry = Latest{value, at};
}

void SourceArbiter::setStatus(SensorSlot slot, ble::DeviceStatus status) { m_statuses[slot] = status; }

void SourceArbiter::remove(SensorSlot slot)
{
    // Both maps must be cleared: a value left behind would count again as soon as the slot got a
    // new status.
    m_statuses.erase(slot);
    m_latest.erase(slot);
}

std::optional<ble::DeviceStatus> SourceArbiter::status(SensorSlot slot) const
{
    const auto it = m_statuses.find(slot);
    if (it == m_statuses.end())
        return std::nullopt;
    return it->second;
}

// The pointer leads into m_latest and is null when nothing is stored. It must not be kept across
// remove(), and a later update() changes what it points to.
const SourceArbiter::Latest *SourceArbiter::stored(SensorSlot slot, SensorField field) const
{
    const auto it = m_latest.find(slot);
    if (it == m_latest.end())
        return nullptr;
    const auto &entry = it->second[indexOf(field)];
    return entry ? &*entry : nullptr;
}

std::optional<double> SourceArbiter::last(SensorSlot slot, SensorField field) const
{
    if (const auto *entry = stored(slot, field))
        return entry->value;
    return std::nullopt;
}

std::optional<Duration> SourceArbiter::age(SensorSlot slot, SensorField field, MonotonicTime at) const
{
    if (const auto *entry = stored(slot, field))
        return at - entry->at;
    return std::nullopt;
}

std::optional<double> SourceArbiter::fresh(SensorSlot slot, SensorField field, MonotonicTime at) const
{
    const auto *entry = stored(slot, field);
    // The limit itself still counts: with a 3 s window, a value 3000 ms old passes and one of 3001
    // ms does not. A value measured after `at` has a negative age and passes too.
    if (!entry || at - entry->at > staleness(field))
        return std::nullopt;
    // A slot can hold values without ever having had a status; those are not fresh.
    const auto st = status(slot);
    if (!st)
        return std::nullopt;
    // Room values outlive the connection: when the slot is lost they count until their own, longer
    // window ends. Other fields stop counting as soon as the slot is no longer connected.
    const bool room = field == SensorField::room_c || field == SensorField::humidity_pct;
    if (*st == ble::DeviceStatus::connected || (room && *st == ble::DeviceStatus::lost))
        return entry->value;
    return std::nullopt;
}

std::vector<SensorField> SourceArbiter::fields(SensorSlot slot) const
{
    std::vector<SensorField> out;
    for (const auto field : fieldsByName)
        if (stored(slot, field))
            out.push_back(field);
    return out;
}

std::vector<SensorSlot> SourceArbiter::knownSlots() const
{
    std::vector<SensorSlot> out;
    out.reserve(m_statuses.size());
    // Goes by status alone, so a slot that has only sent values is not listed.
    for (const auto &[slot, status] : m_statuses)
        out.push_back(slot);
    return out;
}

double SourceArbiter::seconds(MonotonicTime at) const
{
    return std::chrono::duration<double>(at - origin).count();
}

Duration SourceArbiter::staleness(SensorField field) const
{
    switch (field) {
    case SensorField::power_w:
    case SensorField::cadence_rpm:
    case SensorField::speed_kmh: return stale;
    // Heart rate gets at least 5 s: a default window of 3 s is raised to 5, one of 8 s stays 8.
    // The temperature and room windows below do not depend on the default at all.
    case SensorField::hr_bpm: return std::max(stale, Duration(hrStaleFloor));
    case SensorField::core_c:
    case SensorField::skin_c:
    case SensorField::hsi: return tempStale;
    case SensorField::room_c:
    case SensorField::humidity_pct: break;
    }
    return roomStale;
}

// Applies no freshness test; each candidate carries the time of its value and whether its slot is
// connected, and judging them is left to the caller. The instant passed in is not used.
Candidates SourceArbiter::candidates(MonotonicTime, const std::vector<SensorSlot> &slotList, const Primary &primary,
                                     PowerSource rule, std::optional<ble::CadenceRoute> trainerRoute) const
{
    Candidates out;
    for (const auto metric : allMetrics()) {
        const auto field = Sources::field(metric);
        // Indexing creates the entry, so a metric without sources still appears with an empty
        // list.
        auto &list = out[metric];
        for (const auto &slot : Sources::sourceOrder(metric, slotList, primary, rule)) {
            // Power meters and trainers may not measure cadence, so they are listed only once they
            // have sent one. A cadence sensor is listed even before its first value, with no
            // timestamp.
            if (metric == Metric::cadence && slot.kind != SensorKind::cadence && !stored(slot, field))
                continue;
            // The same holds for a trainer as a heart rate source; straps are listed from the
            // start.
            if (metric == Metric::hr && slot.kind == SensorKind::trainer && !stored(slot, field))
                continue;
            // A gear-based cadence is only as new as the speed it comes from.
            const bool fromSpeed = metric == Metric::cadence && slot == SensorSlot::trainer &&
                                   trainerRoute == ble::CadenceRoute::gear;
            const auto *value = stored(slot, fromSpeed ? SensorField::speed_kmh : field);
            list.push_back(Candidate{slot.id(), status(slot) == ble::DeviceStatus::connected,
                                     value ? std::optional(seconds(value->at)) : std::nullopt});
        }
    }
    return out;
}

bool SourceArbiter::estimateOutrun() const
{
    const auto *cadence = stored(SensorSlot::trainer, SensorField::cadence_rpm);
    const auto *speed = stored(SensorSlot::trainer, SensorField::speed_kmh);
    // A speed measured at 10.6 s outruns a cadence from 10.0 s; one at 10.5 s does not, since the
    // gap must exceed 500 ms.
    return cadence && speed && speed->at - cadence->at > std::chrono::milliseconds(500);
}

core::Reading SourceArbiter::reading(MonotonicTime at, const std::vector<SensorSlot> &slotList, const Primary &,
                                     PowerSource, const ActiveSources &active,
                                     std::optional<ble::CadenceRoute> trainerRoute) const
{
    // On the gear route a cadence that newer speed values have left behind is withheld, even if it
    // is still within its window. Other routes, and cadence from other slots, go by fresh() alone.
    const bool outrun = trainerRoute == ble::CadenceRoute::gear && estimateOutrun();
    return read(slotList, active, [&](SensorSlot slot, SensorField field) -> std::optional<double> {
        if (outrun && slot == SensorSlot::trainer && field == SensorField::cadence_rpm)
            return std::nullopt;
        return fresh(slot, field, at);
    });
}

core::Reading SourceArbiter::lastReading(const std::vector<SensorSlot> &slotList, const Primary &, PowerSource,
                                         const ActiveSources &active) const
{
    return read(slotList, active, [&](SensorSlot slot, SensorField field) { return last(slot, field); });
}

// `value` decides what counts as available; the rest is the same for fresh and last known
// readings. A metric without an active source or a value is skipped before the switch, so a value
// and its source stamp are set together or not at all.
template <class Lookup>
core::Reading SourceArbiter::read(const std::vector<SensorSlot> &slotList, const ActiveSources &active,
                                  Lookup value) const
{
    core::Reading r;
    core::SourceStamp src;
    for (const auto metric : allMetrics()) {
        const auto it = active.find(metric);
        if (it == active.end() || !it->second)
            continue;
        const auto source = *it->second;
        const auto v = value(source, Sources::field(metric));
        if (!v)
            continue;
        switch (metric) {
        case Metric::power:
            r.power_w = jsRoundInt(*v);
            src.power = source.id();
            break;
        case Metric::cadence:
            r.cadence_rpm = jsRoundInt(*v);
            src.cadence = source.id();
            break;
        case Metric::hr:
            r.hr_bpm = jsRoundInt(*v);
            src.hr = source.id();
            break;
        case Metric::speed:
            // Stored in km/h, read in m/s: 36 becomes 10.
            r.speed_ms = *v / 3.6;
            src.speed = source.id();
            break;
        }
    }

    // Asks the lookup for each slot in the list, active or not. A slot without a value keeps its
    // entry with an empty value, so the map shows which devices were there.
    const auto byDevice = [&](const std::vector<SensorSlot> &list, SensorField field) {
        core::SourceReadings out;
        for (const auto &slot : list)
            out[slot.id()] = rounded(value(slot, field));
        return out;
    };
    // The per-device maps are filled only from two sources up, for example a trainer and one power
    // meter.
    if (const auto meters = Sources::powerSlots(slotList); meters.size() >= 2)
        r.power_by = byDevice(meters, SensorField::power_w);
    // Cadence order depends on neither the primary nor the rule, so the last two arguments only
    // fill their places.
    if (const auto cadence = Sources::sourceOrder(Metric::cadence, slotList, Primary::none, PowerSource::trainer);
        cadence.size() >= 2) {
        auto map = byDevice(cadence, SensorField::cadence_rpm);
        // The list includes meters and a trainer that may never report cadence, so a map with no
        // value in it is dropped. The power and heart rate maps are kept even then.
        if (std::any_of(map.begin(), map.end(), [](const auto &entry) { return entry.second.has_value(); }))
            r.cadence_by = std::move(map);
    }
    if (const auto straps = Sources::slotsOf(SensorKind::heart_rate, slotList); straps.size() >= 2)
        r.hr_by = byDevice(straps, SensorField::hr_bpm);

    if (std::ranges::count(slotList, SensorSlot::core_temp) > 0) {
        r.core_c = value(SensorSlot::core_temp, SensorField::core_c);
        r.skin_c = value(SensorSlot::core_temp, SensorField::skin_c);
        r.hsi = value(SensorSlot::core_temp, SensorField::hsi);
    }
    if (std::ranges::count(slotList, SensorSlot::room_temp) > 0)
        r.room_c = value(SensorSlot::room_temp, SensorField::room_c);

    // Left absent when no metric found a value, instead of holding an empty stamp.
    if (src.power || src.cadence || src.hr || src.speed)
        r.src = std::move(src);
    return r;
}

} // namespace taldo::session
