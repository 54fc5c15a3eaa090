// The trainer driver's Indoor Bike Data and Machine Status loops, with the
// per-packet choice of where the cadence comes from.

#include "ble/drivers/TrainerDriver.h"

#include <algorithm>

namespace taldo::ble {

using core::blecodec::FTMS;
using core::blecodec::IndoorBikeData;
using core::blecodec::MachineStatus;
using State = CadenceRouting::State;

namespace {

// Above this an undeclared word is not read as a cadence.
constexpr double kMaxUndeclaredRpm = 200;

// What decide() hands out of the routing's mutex, so that publishing and starting a probe happen
// after it is released.
struct Decision {
    std::optional<double> cadence;
    bool routeChanged = false;
    bool probe = false;
};

std::optional<double> gearRatio(const State &s)
{
    return s.fixedGear ? std::optional(s.fixedGear->ratio()) : std::nullopt;
}

// An empty result means this packet publishes no cadence, which differs from publishing 0.
std::optional<double> chosenCadence(const State &s, std::span<const std::uint8_t> bytes, const IndoorBikeData &data,
                                    std::optional<double> power)
{
    const auto &declared = data.cadence_rpm;
    // Until a route is decided the declared value passes through unchanged, including 0 and
    // absent.
    if (!s.route || *s.route == CadenceRoute::ftms)
        return declared;
    switch (*s.route) {
    case CadenceRoute::none:
        // A declared 0 is dropped on this route, though it would pass on an undecided or `ftms`
        // one.
        return declared && *declared > 0 ? declared : std::nullopt;
    case CadenceRoute::gear:
        if (!s.fixedGear || !data.speed_kmh)
            return std::nullopt;
        // Converts km/h to m/s for the gear: 36 km/h becomes 10 m/s.
        return s.fixedGear->cadence(*data.speed_kmh / 3.6, power);
    case CadenceRoute::undeclared: {
        const auto rpm = s.field ? s.field->rpm(bytes) : std::nullopt;
        // The limit is inclusive: 200 rpm passes, 200.5 gives no cadence for this packet while the
        // route stays as it is.
        return rpm && *rpm <= kMaxUndeclaredRpm ? rpm : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Under the routing's mutex, once per packet: take-over by the declared
// cadence, the learner and its verdicts, the cadence to publish, the watch.
Decision decide(State &s, std::span<const std::uint8_t> bytes, const IndoorBikeData &data,
                std::optional<double> power, runtime::MonotonicTime at)
{
    Decision decision;
    // While a crank route is in force the cadence comes from its reader.
    if (s.closed || s.route == CadenceRoute::cps || s.route == CadenceRoute::csc)
        return decision;
    const auto &declared = data.cadence_rpm;
    // One packet with a positive declared cadence is enough to take over from an undecided,
    // `gear`, `none` or `undeclared` route. Dropping the learner ends learning here, and a running
    // probe sees `ftms` before its next candidate and stops.
    if (declared && *declared > 0 && s.route != CadenceRoute::ftms) {
        s.route = CadenceRoute::ftms;
        s.trying.reset();
        s.learner.reset();
        decision.routeChanged = true;
    }
    // The learner is fed while the route is still undecided too, so its evidence is already there
    // when the probe settles on `gear` or `none`.
    if (s.learner) {
        s.learner->push(bytes, power, data.speed_kmh, at.time_since_epoch());
        const auto pedalled = s.learner->pedalled();
        if (pedalled >= s.nextVerdict) {
            // `nextVerdict` moves only inside these two branches. If it is passed while no route
            // is decided, the verdict stays due and is taken on the first packet after the route
            // becomes `gear` or `none`.
            if (s.route == CadenceRoute::gear || s.route == CadenceRoute::none) {
                // Counted from the amount reached, not from the old threshold: with a step of 30,
                // a verdict due at 60 but taken at 61 puts the next one at 91.
                s.nextVerdict = pedalled + s.learnStep;
                if (const auto field = s.learner->verdict(gearRatio(s))) {
                    s.route = CadenceRoute::undeclared;
                    s.field = field;
                    s.forgotField = false;
                    decision.routeChanged = true;
                }
            } else if (s.route == CadenceRoute::undeclared) {
                s.nextVerdict = pedalled + s.learnStep;
                // A field in use stays under test, so one that stops fitting the packets is given
                // up again.
                if (s.field && !s.learner->keeps(*s.field)) {
                    s.drop();
                    decision.routeChanged = true;
                }
            }
        }
    }
    // Comes after the route changes above, so the packet that causes a switch is already read by
    // the new route.
    decision.cadence = chosenCadence(s, bytes, data, power);
    decision.probe = s.watch.push(power, declared, at);
    return decision;
}

} // namespace

void TrainerDriver::startBikeDataLoop(runtime::Channel<Notification> stream, std::shared_ptr<CadenceRouting> routing)
{
    auto loop = [self = QPointer(this), routing = std::move(routing), slot = m_slot,
                 sink = m_sink](runtime::Channel<Notification> packets, std::stop_token stop) {
        return consume(std::move(packets), std::move(stop), [self, routing, slot, sink](const Notification &n) {
            const auto data = FTMS::parseIndoorBikeData(n.data);
            if (!data)
                return;
            std::optional<double> power;
            if (data->power_w) {
                // Negative power counts as 0, so -5 W becomes 0 W. A packet without power leaves
                // `power` empty, which the learner and the watch receive as such.
                power = static_cast<double>(std::max<std::int64_t>(*data->power_w, 0));
                sink.publish(DeviceEvent::telemetry(slot, SensorField::power_w, *power, n.at));
            }
            // Only the decision runs under the routing's mutex; `n` and `data` may be captured by
            // reference because the call finishes before they go away.
            const auto decision =
                routing->withState([&](State &s) { return decide(s, n.data, *data, power, n.at); });
            if (decision.cadence)
                sink.publish(DeviceEvent::telemetry(slot, SensorField::cadence_rpm, *decision.cadence, n.at));
            if (data->speed_kmh)
                sink.publish(DeviceEvent::telemetry(slot, SensorField::speed_kmh, *data->speed_kmh, n.at));
            // A heart rate of 0 is taken as no reading and not published.
            if (data->hr_bpm && *data->hr_bpm > 0)
                sink.publish(
                    DeviceEvent::telemetry(slot, SensorField::hr_bpm, static_cast<double>(*data->hr_bpm), n.at));
            // Telemetry above goes out through the copied sink even when the driver is gone; a
            // route change or a probe needs the driver itself.
            if (decision.routeChanged && self)
                self->publishRoute(routing);
            if (decision.probe && self)
                self->startProbe(routing);
        });
    };
    m_tasks.run(std::move(stream), loop, "trainer data loop");
}

void TrainerDriver::startStatusLoop(runtime::Channel<Notification> stream)
{
    // Holds the queue weakly so the loop does not keep it alive after the driver lets go.
    // `m_queue` must be set before this runs, or there is nothing to disarm.
    auto loop = [queue = std::weak_ptr(m_queue), sink = m_sink](runtime::Channel<Notification> statuses,
                                                                 std::stop_token stop) {
        return consume(std::move(statuses), std::move(stop), [queue, sink](const Notification &n) {
            const auto status = FTMS::parseMachineStatus(n.data);
            if (!status)
                return;
            // The trainer no longer listens to us: the next command asks for control first.
            if (status->is<MachineStatus::ControlLost>() || status->is<MachineStatus::Reset>())
                if (const auto held = queue.lock())
                    held->disarm();
            // Sent for every status that parses, and for a loss of control only after the queue is
            // disarmed.
            sink.publish(DeviceEvent::machineStatus(*status));
        });
    };
    m_tasks.run(std::move(stream), loop, "trainer status loop");
}

} // namespace taldo::ble
