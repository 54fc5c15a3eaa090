/*
 * Gathers the session's scattered state into one Snapshot, keeps a copy and sends it to the sink,
 * then records how long the given telemetry took to get there. The snapshot draws on the player,
 * the arbiter, the failover and the sensor views, with the time-dependent values read for a single
 * instant. The per-channel source lists show what readChannels() last stored in m_srcLast, so that
 * step has to run first for them to be current. The rest turns trainer commands into text and a
 * ride id into a serial number.
 */
#include "session/SessionCore.h"

#include "core/support/Text.h"
#include "session/JsRound.h"
#include "session/Sources.h"
#include "session/TileSources.h"

#include <algorithm>

namespace taldo::session {

namespace {

std::optional<std::int64_t> roundedOrNone(std::optional<double> value)
{
    if (!value)
        return std::nullopt;
    return jsRoundInt(*value);
}

// The shortest text that reads back as the same double, whole numbers with one decimal.
std::string number(double value)
{
    auto text = core::text::shortest(value);
    // A leading minus is skipped for the digit test, so 5 becomes "5.0" and -3 becomes "-3.0".
    // Text with a point, an exponent or letters, such as "2.5" or "inf", stays as it is.
    const auto digits = std::string_view(text).substr(!text.empty() && text.front() == '-' ? 1 : 0);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        text += ".0";
    return text;
}

} // namespace

std::int64_t SessionCore::powerWindow() const
{
    // The rules never carry a window beyond a day; anything odd is one value.
    const double n = m_rules.power_avg_s;
    // Written as a negated comparison so that NaN also ends up as 1, together with zero, negatives
    // and fractions below one. Above that the value is cut, not rounded: 3.7 gives 3, and 100000
    // gives 86400.
    if (!(n >= 1))
        return 1;
    return static_cast<std::int64_t>(std::min(n, 86400.0));
}

void SessionCore::publish(const std::vector<runtime::MonotonicTime> &telemetry)
{
    // One time is used for the reading, the data age, the temperatures and the sensor views, so
    // they agree about what is fresh.
    const auto now = m_clock->now();
    ++m_version;
    const auto reading = read(now);
    std::map<Metric, ble::SensorSlot> active;
    for (const auto &[metric, slot] : actives())
        if (slot)
            active[metric] = *slot;
    const auto known = sortedSlots();

    // The slot whose data age is shown for power.
    std::optional<ble::SensorSlot> powerSlot;
    if (const auto it = active.find(Metric::power); it != active.end())
        powerSlot = it->second;
    // With no active power source, the first slot in source order that has ever sent power is
    // taken, so the age of a source that fell silent keeps growing on screen. After that come the
    // primary and finally the trainer, so powerSlot is set by the time it is dereferenced.
    if (!powerSlot)
        for (const auto &slot : Sources::sourceOrder(Metric::power, known, m_primary, m_powerSource))
            if (m_arbiter.last(slot, ble::SensorField::power_w)) {
                powerSlot = slot;
                break;
            }
    if (!powerSlot)
        powerSlot = Sources::primaryOf(Metric::power, known, m_primary, m_powerSource);
    if (!powerSlot)
        powerSlot = ble::SensorSlot::trainer;

    const auto &state = m_player.state();
    Snapshot s;
    s.rideId = m_rideId;
    s.rideState = m_rideState;
    s.player = state;
    if (const auto *step = m_player.current())
        s.current = *step;
    if (const auto *step = m_player.next())
        s.next = *step;
    // A step without a length leaves remaining empty. The clamp covers an overrun: a 60 long step
    // at 62 elapsed gives 0, not -2.
    if (state.stepLength)
        s.remaining = std::max<std::int64_t>(0, *state.stepLength - state.stepElapsed);
    s.reading = reading;
    s.latest = latestReading();
    // The age is counted in nanoseconds, so 1500000000 becomes 1.5 seconds. With no age for that
    // slot the field stays empty.
    if (const auto age = m_arbiter.age(*powerSlot, ble::SensorField::power_w, now))
        s.dataAge_s = static_cast<double>(age->count()) / 1e9;
    s.power3s = m_power3s;
    // Guards the division: before the step's first power sample there is no average. A sum of 600
    // over 3 samples gives 200.
    if (state.stepPowerN != 0)
        s.stepAvgW = state.stepPowerSum / static_cast<double>(state.stepPowerN);
    s.wbal = m_wbalValue;
    s.fuel = m_fuel;
    s.distance_m = m_player.distance_m();
    // Outside the running state no speed is shown. While running, the player's own road speed goes
    // before the one in the reading.
    if (state.status == core::PlayerStatus::running)
        s.speed_ms = m_player.roadSpeed_ms() ? m_player.roadSpeed_ms() : reading.speed_ms;
    s.distanceEstimated = m_player.distanceEstimated();
    s.mode = m_mode;
    s.grade = m_grade;
    s.resistance = m_resistance;
    s.powerSource = m_powerSource;
    // Only what the trainer holds now: after a loss of control, a refusal or
    // a drop it holds nothing of ours until it accepts a command again.
    if (m_inForce)
        s.effectiveControl = words(*m_inForce);
    const auto wanted = wantedCommand();
    // Nothing in force also counts as a mismatch as long as some command is wanted. With no wanted
    // command there is none.
    s.controlMismatch = wanted && m_inForce != wanted;
    s.maxEffortStep = m_maxEffortSteps.contains(state.step);
    s.testControl = m_testControl;
    s.cadenceBand = core::cadenceBandOf(reading.cadence_rpm, s.current ? s.current->cadence_lo : std::nullopt,
                                        s.current ? s.current->cadence_hi : std::nullopt, 2);
    s.powerMatch = powerMatchView();
    s.channels = channels();
    // A chosen primary whose slot is not known now is shown as no choice, while m_primary itself
    // stays untouched.
    const auto isKnown = [&](const std::optional<ble::SensorSlot> &slot) {
        return slot && std::find(known.begin(), known.end(), *slot) != known.end();
    };
    s.primary.power = isKnown(m_primary.power) ? m_primary.power : std::nullopt;
    s.primary.hr = isKnown(m_primary.hr) ? m_primary.hr : std::nullopt;
    s.active = std::move(active);
    s.temps = tempView(reading, now);
    s.failover = m_failoverView;
    s.ergBlocked = ergBlocked();
    s.roomManual = m_roomManual;
    s.sensors = sensorViews(now);
    s.notices = m_notices;
    // m_notices may be emptied between snapshots, so the last notice is carried over through
    // m_lastNotice, updated below.
    s.lastNotice = m_notices.empty() ? m_lastNotice : m_notices.back();
    s.noticeSeq = m_noticeSeq;
    s.overlay = m_record.overlay;
    s.clockJumped = m_clockJumped;
    s.telemetryReceived = m_telemetryReceived;
    s.telemetryDropped = m_telemetryDropped;
    s.storageError = m_storageError;
    s.version = m_version;

    m_lastNotice = s.lastNotice;
    // The copy has to be taken before the snapshot is moved into the sink.
    m_latestSnapshot = s;
    m_snapshotSink.send(std::move(s));

    // The telemetry instants are device stamps on the system's monotonic clock, so the latency is
    // measured against that clock and not the session's.
    const auto published = m_clock->system().now();
    for (const auto at : telemetry)
        m_meter->record(LatencyMeter::Stage::telemetryToSnapshot, published - at);
}

PowerMatchView SessionCore::powerMatchView() const
{
    std::optional<std::string> meter;
    // A meter with an empty label is passed on as no name.
    if (const auto slot = meterSlot())
        if (const auto it = m_sensors.find(*slot); it != m_sensors.end() && !it->second.label().empty())
            meter = it->second.label();
    return PowerMatchView{m_powerMatchOn, powerMatchAvailable(), m_matchOut.state, m_matchOut.offsetW, meter};
}

std::map<Channel, std::vector<SourceValue>> SessionCore::channels() const
{
    const auto known = sortedSlots();
    const auto powerSlots = Sources::powerSlots(known);
    // Trainers and meters can report cadence too, so the cadence list starts from the power slots
    // and adds the dedicated sensors behind them.
    auto cadenceSlots = powerSlots;
    const auto sensors = Sources::slotsOf(ble::SensorKind::cadence, known);
    cadenceSlots.insert(cadenceSlots.end(), sensors.begin(), sensors.end());
    const std::vector<std::tuple<Channel, Metric, std::vector<ble::SensorSlot>>> lists{
        {Channel::power, Metric::power, powerSlots},
        {Channel::cadence, Metric::cadence, cadenceSlots},
        {Channel::hr, Metric::hr, Sources::slotsOf(ble::SensorKind::heart_rate, known)}};

    std::map<Channel, std::vector<SourceValue>> out;
    for (const auto &[channel, metric, slotList] : lists) {
        std::vector<SourceValue> values;
        for (const auto &slot : slotList) {
            // A power source is listed for cadence only once it has sent one.
            if (channel == Channel::cadence && slot.kind != ble::SensorKind::cadence &&
                !m_arbiter.last(slot, ble::SensorField::cadence_rpm))
                continue;
            std::optional<std::int64_t> value;
            // A slot without stored values is still listed, with its value empty, so the rider can
            // see the source exists.
            if (const auto it = m_srcLast.find(slot); it != m_srcLast.end())
                value = channel == Channel::power     ? roundedOrNone(it->second.power)
                        : channel == Channel::cadence ? it->second.cadence
                                                      : it->second.hr;
            const auto view = m_sensors.find(slot);
            const std::string label = view == m_sensors.end() ? std::string() : view->second.label();
            values.push_back(SourceValue{slot, TileSources::sourceName(slot, label), value});
        }
        out[channel] = TileSources::cycleOrder(channel, values, m_primary, m_powerSource, m_failover.active(metric));
    }
    return out;
}

std::vector<SensorView> SessionCore::sensorViews(runtime::MonotonicTime at) const
{
    std::vector<SensorView> out;
    out.reserve(m_sensors.size());
    for (const auto &[slot, stored] : m_sensors) {
        // Works on a copy: the stored values are dropped and rebuilt from what the arbiter holds
        // fresh at this instant, so stale numbers do not linger in the view.
        SensorView view = stored;
        view.values.clear();
        for (const auto field : m_arbiter.fields(slot))
            view.values[field] = m_arbiter.fresh(slot, field, at);
        out.push_back(std::move(view));
    }
    return out;
}

void SessionCore::readChannels(runtime::MonotonicTime at)
{
    const auto known = sortedSlots();
    const auto isKnown = [&](const ble::SensorSlot &slot) {
        return std::find(known.begin(), known.end(), slot) != known.end();
    };
    // Slots that have gone are forgotten first, so a sensor that comes back starts with a new
    // power window.
    std::erase_if(m_srcLast, [&](const auto &entry) { return !isKnown(entry.first); });
    std::erase_if(m_srcPower3, [&](const auto &entry) { return !isKnown(entry.first); });
    for (const auto &slot : known) {
        const auto kind = slot.kind;
        if (kind != ble::SensorKind::trainer && kind != ble::SensorKind::heart_rate && kind != ble::SensorKind::power &&
            kind != ble::SensorKind::cadence)
            continue;
        SourceLast last;
        if (kind == ble::SensorKind::trainer || kind == ble::SensorKind::power) {
            // try_emplace leaves an existing window alone, so powerWindow() sets the length when
            // the slot is first seen and a later rule change does not resize it. One reading is
            // pushed per call, an empty one included, so how often this runs decides how much time
            // the window covers.
            auto window = m_srcPower3.try_emplace(slot, powerWindow()).first;
            last.power = window->second.push(m_arbiter.fresh(slot, ble::SensorField::power_w, at));
        }
        if (kind != ble::SensorKind::heart_rate)
            last.cadence = roundedOrNone(m_arbiter.fresh(slot, ble::SensorField::cadence_rpm, at));
        else
            last.hr = roundedOrNone(m_arbiter.fresh(slot, ble::SensorField::hr_bpm, at));
        m_srcLast[slot] = last;
    }
}

// Gives a command as plain text with its arguments, for example "setPower(200)" or
// "setResistance(40.0)". Whatever matches none of the tests falls through to "requestControl", so
// a new kind of command needs its own branch here and in words().
std::string SessionCore::describe(const ble::TrainerCommand &command)
{
    using C = ble::TrainerCommand;
    if (const auto *c = command.as<C::SetPower>())
        return "setPower(" + std::to_string(c->watts) + ")";
    if (const auto *c = command.as<C::SetResistance>())
        return "setResistance(" + number(c->percent) + ")";
    if (const auto *c = command.as<C::SetSimulation>())
        return "setSimulation(grade: " + number(c->parameters.grade_pct) + ", wind: " + number(c->parameters.wind_ms) +
               ", crr: " + number(c->parameters.crr) + ", cw: " + number(c->parameters.cw) + ")";
    if (command.is<C::Stop>())
        return "stop";
    if (command.is<C::SpinDown>())
        return "spinDown";
    return "requestControl";
}

// The Spanish wording of a command for the rider, such as "ERG 200 W"; publish() uses it for the
// control in force.
std::string SessionCore::words(const ble::TrainerCommand &command)
{
    using C = ble::TrainerCommand;
    if (const auto *c = command.as<C::SetPower>())
        return "ERG " + std::to_string(c->watts) + " W";
    if (const auto *c = command.as<C::SetResistance>())
        return "Resistencia " + core::text::fixed1Comma(c->percent) + " %";
    if (const auto *c = command.as<C::SetSimulation>())
        return "Pendiente " + core::text::fixed1Comma(c->parameters.grade_pct) + " %";
    if (command.is<C::Stop>())
        return "Detenido";
    if (command.is<C::SpinDown>())
        return "Calibración";
    return "Control solicitado";
}

std::uint32_t SessionCore::serial(const core::Uuid &rideId)
{
    // Reads the id's first four bytes with the highest first: 00 00 01 02 gives 258. The same ride
    // thus gets the same serial each time. Zero becomes 1 because FIT treats a zero serial number
    // as invalid.
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | rideId.bytes[i];
    return value == 0 ? 1 : value;
}

} // namespace taldo::session
