/*
 * Works out which sensor feeds each metric and what the rider is told about it. The arbiter
 * supplies candidates, the failover picks among them, and the resulting switches become a toast,
 * source events in the ride record and chips for metrics running on a backup. Readings are then
 * taken through the failover's current choice, so stepFailover() has to run before read() for a
 * change of source to show.
 */
#include "session/SessionCore.h"

#include "core/support/Text.h"
#include "session/FailoverCopy.h"
#include "session/Sources.h"

#include <algorithm>

namespace taldo::session {

namespace {

std::string_view kindWord(ble::SensorKind kind)
{
    switch (kind) {
    case ble::SensorKind::trainer:
        return "revavez";
    case ble::SensorKind::heart_rate:
        return "banda";
    case ble::SensorKind::power:
        return "medidor";
    case ble::SensorKind::cadence:
        return "sensor de cadencia";
    case ble::SensorKind::core_temp:
        return "CORE";
    case ble::SensorKind::room_temp:
        return "sensor de sala";
    }
    return "";
}

} // namespace

std::vector<ble::SensorSlot> SessionCore::sortedSlots() const { return m_arbiter.knownSlots(); }

std::optional<ble::CadenceRoute> SessionCore::trainerRoute() const
{
    const auto it = m_sensors.find(ble::SensorSlot::trainer);
    // Without a trainer view there is no route, the same answer as for a trainer that has not
    // reported one.
    return it == m_sensors.end() ? std::nullopt : it->second.cadenceRoute;
}

std::vector<Switch> SessionCore::stepFailover(runtime::MonotonicTime at)
{
    const auto candidates = m_arbiter.candidates(at, sortedSlots(), m_primary, m_powerSource, trainerRoute());
    return m_failover.step(m_arbiter.seconds(at), candidates);
}

FailoverView SessionCore::noteSwitches(const std::vector<Switch> &switches, std::int64_t at)
{
    FailoverView view;
    // An earlier toast lives on until it is 8000 old: one raised at 10000 is kept at 17999 and
    // gone at 18000. A new text below replaces it.
    if (m_failoverView.toast && at - m_failoverView.toast->at <= 7999)
        view.toast = m_failoverView.toast;
    const auto word = [this](const std::string &id) { return sourceWord(id); };
    // Before the ride starts, switches raise no toast and leave no trace in the record; the backup
    // chips are still worked out.
    if (m_player.state().status != core::PlayerStatus::ready) {
        if (auto text = FailoverCopy::switchesText(switches, word))
            view.toast = FailoverToast{std::move(*text), at};
        bool added = false;
        for (const auto &s : switches) {
            // A first pick has no source to lose, and switches for other reasons are not losses,
            // so neither becomes an event.
            if (!s.from || (s.reason != Reason::stale && s.reason != Reason::disconnected))
                continue;
            auto &events = m_record.sourceEvents;
            // One sensor can feed several metrics. If a meter drops while giving power and
            // cadence, two switches arrive with the same time and source, but one event is kept.
            const bool known = std::any_of(events.begin(), events.end(), [&](const core::FitSourceEvent &e) {
                return e.t == at && e.kind == *s.from;
            });
            if (known)
                continue;
            events.push_back(core::FitSourceEvent{
                at, *s.from,
                s.reason == Reason::stale ? core::FitSourceEvent::Why::stale : core::FitSourceEvent::Why::disconnected});
            added = true;
        }
        if (added)
            upsertRecord();
    }
    const auto known = sortedSlots();
    for (const auto metric : {Metric::power, Metric::cadence, Metric::hr}) {
        const auto active = m_failover.active(metric);
        const auto order = Sources::sourceOrder(metric, known, m_primary, m_powerSource);
        // A metric is on a backup when its active source is not the first in preference order. No
        // active source or an empty order gives no chip.
        if (active && !order.empty() && *active != order.front().id())
            view.backups.push_back(
                BackupChip{metric, std::string(FailoverCopy::metricLabel(metric)) + ": " + sourceWord(*active)});
    }
    return view;
}

ActiveSources SessionCore::actives() const
{
    ActiveSources out;
    for (const auto metric : allMetrics()) {
        const auto id = m_failover.active(metric);
        out[metric] = id ? ble::SensorSlot::fromId(*id) : std::nullopt;
    }
    return out;
}

core::Reading SessionCore::read(runtime::MonotonicTime at) const
{
    auto reading = m_arbiter.reading(at, sortedSlots(), m_primary, m_powerSource, actives(), trainerRoute());
    // The rider's manual room temperature stands in when no sensor gives one.
    if (!reading.room_c)
        reading.room_c = m_roomManual;
    return reading;
}

core::Reading SessionCore::latestReading() const
{
    const auto known = sortedSlots();
    auto active = actives();
    for (const auto metric : allMetrics()) {
        // Unlike read(), this also accepts old values: a metric with no active source takes the
        // first slot in order that has ever sent it, so the last known number can still be shown.
        if (active[metric])
            continue;
        for (const auto &slot : Sources::sourceOrder(metric, known, m_primary, m_powerSource))
            if (m_arbiter.last(slot, Sources::field(metric))) {
                active[metric] = slot;
                break;
            }
    }
    auto reading = m_arbiter.lastReading(known, m_primary, m_powerSource, active);
    if (!reading.room_c)
        reading.room_c = m_roomManual;
    return reading;
}

TempView SessionCore::tempView(const core::Reading &reading, runtime::MonotonicTime at) const
{
    const auto known = sortedSlots();
    // reading.room_c may already hold the manual value, so the sensor is asked directly to tell
    // whether the shown figure is the rider's own.
    const bool roomSensor = std::find(known.begin(), known.end(), ble::SensorSlot::room_temp) != known.end() &&
                            m_arbiter.fresh(ble::SensorSlot::room_temp, ble::SensorField::room_c, at);
    return TempView{reading.core_c, reading.skin_c, reading.hsi, reading.room_c, m_roomManual && !roomSensor};
}

std::string SessionCore::sourceWord(const std::string &id) const
{
    const auto slot = ble::SensorSlot::fromId(id);
    if (!slot)
        return id;
    if (*slot != ble::SensorSlot::trainer) {
        // A short model or name says more than the kind.
        if (const auto it = m_sensors.find(*slot); it != m_sensors.end()) {
            const auto &label = it->second.label();
            // The limit of 18 counts code points, not bytes, so an accented letter counts once
            // even where UTF-8 needs two bytes. Empty or longer labels fall back to the word for
            // the kind, which the trainer gets regardless of its label.
            const auto length = core::text::codePointCount(label);
            if (length >= 1 && length <= 18)
                return label;
        }
    }
    return std::string(kindWord(slot->kind));
}

std::optional<ble::SensorSlot> SessionCore::meterSlot() const
{
    const auto known = sortedSlots();
    // The primary power source may be the trainer itself; then the first known power meter is used
    // instead.
    if (const auto primary = Sources::primaryOf(Metric::power, known, m_primary, m_powerSource);
        primary && primary->kind == ble::SensorKind::power)
        return primary;
    for (const auto &slot : known)
        if (slot.kind == ble::SensorKind::power)
            return slot;
    return std::nullopt;
}

bool SessionCore::ergBlocked() const
{
    const auto *step = m_player.current();
    // A trainer without a status, for example one not assigned, does not count as blocking.
    const auto status = m_arbiter.status(ble::SensorSlot::trainer);
    return m_mode == store::ControlMode::erg && step && step->control == core::Control::erg && status &&
           *status != ble::DeviceStatus::connected;
}

} // namespace taldo::session
