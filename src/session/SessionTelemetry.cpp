/*
 * Takes device events from the ring and applies them to the session. drainTelemetry() is the
 * regular pass: it drains, lets the drop policy pause or resume the ride, reapplies trainer
 * control if a lost connection or lost control calls for it, and publishes. drain() itself neither
 * publishes nor sends commands; it leaves flags such as m_forceControl and m_trainerDropSeen for
 * the pass to act on. A device that connects also starts a lookup of device names, which runs
 * later and comes back through rememberDevices().
 */
#include "session/SessionCore.h"

#include "runtime/Errors.h"
#include "runtime/Tasks.h"
#include "session/TelemetryRing.h"

namespace taldo::session {

namespace {

// Joins several lambdas into one visitor by inheriting the call operator of each. std::visit needs
// a handler for every alternative of the event, which is why some handlers in drain() are empty.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

SensorView &SessionCore::viewOf(ble::SensorSlot slot, ble::DeviceStatus status)
{
    // The given status is used only when the view is created. An existing view keeps its own, so
    // callers that bring a new status must assign it themselves.
    auto it = m_sensors.find(slot);
    if (it == m_sensors.end())
        it = m_sensors.emplace(slot, SensorView{slot, {}, status}).first;
    return it->second;
}

std::vector<runtime::MonotonicTime> SessionCore::drain()
{
    auto [events, dropped] = m_ring->drain();
    // Losses are counted before the early return, so they are not missed when the ring reports
    // drops but no events.
    if (dropped > 0) {
        m_telemetryDropped += static_cast<std::uint64_t>(dropped);
        m_meter->add(LatencyMeter::Stage::droppedSamples, dropped);
    }
    std::vector<runtime::MonotonicTime> instants;
    if (events.empty())
        return instants;
    m_appliedEvents += events.size();
    // Device stamps are on the system's monotonic clock; values are kept on the session's.
    const auto realNow = m_clock->system().now();
    const auto sessionNow = m_clock->now();
    // After a reconnection or loss of control the trainer may hold nothing of ours. Clearing the
    // gate's last command keeps it from being taken as still in effect, and m_forceControl has the
    // next drainTelemetry() step apply control anew. Before the ride starts there is nothing to
    // force.
    const auto forgetLastSent = [this] {
        m_gate.lastSent.reset();
        m_inForce.reset();
        if (m_rideState != store::RideState::ready)
            m_forceControl = true;
    };
    const auto journalStatus = [this](ble::SensorSlot slot, std::string status) {
        journal(store::journal::DeviceStatus{slot.id(), std::move(status), monotonicNs()});
    };
    for (const auto &event : events) {
        std::visit(
            Overloaded{
                [&](const ble::DeviceEvent::Telemetry &e) {
                    // The age is measured on the system's clock and then taken off the session's
                    // time: a value stamped 2 s before realNow is stored at sessionNow minus 2 s.
                    // A stamp later than realNow counts as age zero, so no value lands in the
                    // session's future.
                    const auto age = std::max(runtime::Duration::zero(), realNow - e.at);
                    m_arbiter.update(e.slot, e.field, e.value, sessionNow - age);
                    // Power above zero after a pause caused by a drop is the sign that the rider
                    // is pedalling again; applyDropPolicy() uses it to resume.
                    if (m_trainerDropPaused && e.slot == ble::SensorSlot::trainer &&
                        e.field == ble::SensorField::power_w && e.value > 0)
                        m_trainerPowerSeen = true;
                    ++m_telemetryReceived;
                    instants.push_back(e.at);
                },
                [&](const ble::DeviceEvent::Status &e) {
                    m_arbiter.setStatus(e.slot, e.status);
                    auto &view = viewOf(e.slot, e.status);
                    view.status = e.status;
                    view.detail = e.detail;
                    journalStatus(e.slot, std::string(core::toString(e.status)));
                    // A lost trainer holds no command of ours from here on. The drop is flagged
                    // only while the ride is running, so one during a pause does not lead to an
                    // automatic pause later.
                    if (e.slot == ble::SensorSlot::trainer &&
                        (e.status == ble::DeviceStatus::reconnecting || e.status == ble::DeviceStatus::lost)) {
                        m_inForce.reset();
                        if (m_player.state().status == core::PlayerStatus::running)
                            m_trainerDropSeen = true;
                        return;
                    }
                    if (e.status == ble::DeviceStatus::connected) {
                        if (e.slot == ble::SensorSlot::trainer)
                            forgetLastSent();
                        refreshDeviceNames();
                    }
                },
                [&](const ble::DeviceEvent::MachineStatus &e) {
                    using S = core::blecodec::MachineStatus;
                    if (e.status.is<S::ControlLost>() || e.status.is<S::Reset>())
                        forgetLastSent();
                },
                [&](const ble::DeviceEvent::Capabilities &e) {
                    // Capabilities can create the trainer's view, but for other slots the model is
                    // stored only if a view already exists.
                    if (e.slot == ble::SensorSlot::trainer) {
                        auto &view = viewOf(e.slot, ble::DeviceStatus::connected);
                        view.controllable = e.capabilities.erg || e.capabilities.resistance ||
                                            e.capabilities.simulation;
                        view.cadenceRoute = e.capabilities.cadenceRoute;
                    }
                    if (const auto it = m_sensors.find(e.slot); it != m_sensors.end())
                        it->second.model = e.capabilities.model;
                },
                [&](const ble::DeviceEvent::Rssi &e) {
                    if (const auto it = m_sensors.find(e.slot); it != m_sensors.end())
                        it->second.rssi = e.dBm;
                },
                [&](const ble::DeviceEvent::Battery &e) {
                    // A battery level may arrive before any status. The new view then takes the
                    // arbiter's status, or connected when there is none.
                    viewOf(e.slot, m_arbiter.status(e.slot).value_or(ble::DeviceStatus::connected)).battery =
                        e.percent;
                },
                [&](const ble::DeviceEvent::CommandResult &) {},
                [&](const ble::DeviceEvent::Unassigned &e) {
                    // An unassigned slot is cleared everywhere the session keeps it, the rider's
                    // primary choices included, so neither the tiles nor the source order keep
                    // pointing at it.
                    m_arbiter.remove(e.slot);
                    m_sensors.erase(e.slot);
                    if (e.slot == ble::SensorSlot::trainer)
                        m_inForce.reset();
                    if (m_primary.power == e.slot)
                        m_primary.power.reset();
                    if (m_primary.hr == e.slot)
                        m_primary.hr.reset();
                    m_srcPower3.erase(e.slot);
                    m_srcLast.erase(e.slot);
                    journalStatus(e.slot, "unassigned");
                },
                [&](const ble::DeviceEvent::Replaced &) {},
                [&](const ble::DeviceEvent::Dropped &e) {
                    // Lost on the link before the device layer read them:
                    // counted with the ring's own losses.
                    m_telemetryDropped += e.count;
                    m_meter->add(LatencyMeter::Stage::droppedSamples, static_cast<std::int64_t>(e.count));
                },
            },
            event.value);
    }
    return instants;
}

void SessionCore::drainTelemetry()
{
    if (m_closing || m_ended)
        return;
    // If no event was applied and the version has not moved, there is nothing new to show and the
    // pass ends without a snapshot. Losses reported alone therefore wait for the next one.
    const auto version = m_version;
    const auto applied = m_appliedEvents;
    const auto instants = drain();
    if (m_version == version && m_appliedEvents == applied)
        return;
    const auto notices = isLive() ? applyDropPolicy() : std::vector<core::Notice>{};
    // A notice means the policy paused or resumed the ride, so the ride state is synced before
    // control is applied.
    if (!notices.empty()) {
        m_notices = notices;
        journalNotices(m_clock->wallMs());
        m_committedStep = m_player.state().step;
        syncRideState();
        // Both branches lower the flag before applying control, so one reconnection forces it
        // once. If the session is not live, the flag stays up.
        m_forceControl = false;
        applyControl(true, true, m_clock->system().now());
    } else if (m_forceControl && isLive()) {
        m_forceControl = false;
        applyControl(true, false, m_clock->system().now());
    }
    publish(instants);
}

// Runs in two stages over separate passes: a drop while running pauses the ride and sets
// m_trainerDropPaused, and later power from the trainer resumes it. The two seen flags are cleared
// on every way out, so each counts for one pass only. The result is the notice to show, or
// nothing.
std::vector<core::Notice> SessionCore::applyDropPolicy()
{
    const auto forget = [this] {
        m_trainerDropSeen = false;
        m_trainerPowerSeen = false;
    };
    if (m_dropPolicy != DropPolicy::autopause || !isLive()) {
        forget();
        return {};
    }
    if (m_trainerDropSeen && m_player.state().status == core::PlayerStatus::running) {
        m_player.pause(m_clock->wallMs());
        m_trainerDropPaused = true;
        forget();
        return {core::Notice::trainerLost()};
    }
    if (m_trainerDropPaused && m_trainerPowerSeen) {
        m_trainerDropPaused = false;
        forget();
        // The ride may have left the pause by other means in the meantime; then it is not resumed
        // again and no notice is given.
        if (m_player.state().status == core::PlayerStatus::paused) {
            m_player.resume(m_clock->wallMs());
            return {core::Notice::resume()};
        }
        return {};
    }
    forget();
    return {};
}

void SessionCore::refreshDeviceNames()
{
    auto *manager = m_devices.data();
    if (!manager)
        return;
    // Later, so that the drain in progress finishes first even when the
    // device layer shares this thread.
    later([manager = QPointer<ble::DeviceManager>(manager)](SessionCore &self) {
        runtime::detach(
            [weak = self.weak_from_this(), manager]() -> QCoro::Task<> {
                if (!manager)
                    co_return;
                auto *devices = manager.data();
                std::vector<ble::RememberedDevice> connected;
                try {
                    // connected() is run through callOn() on the manager's side, and the session
                    // waits for the list. If the promise is broken, the lookup ends and the names
                    // stay as they were.
                    auto ask = runtime::callOn(devices, [devices] { return devices->connected(); });
                    connected = co_await std::move(ask);
                } catch (const runtime::BrokenPromiseError &) {
                    co_return;
                }
                // The session may have gone during the wait, so it has to be locked again before
                // use.
                if (auto session = weak.lock())
                    session->rememberDevices(connected);
            },
            "device names", runtime::lcSession);
    });
}

void SessionCore::rememberDevices(const std::vector<ble::RememberedDevice> &devices)
{
    for (const auto &device : devices) {
        const auto slotId = device.slot.id();
        const auto &capabilities = device.capabilities;
        if (const auto it = m_sensors.find(device.slot); it != m_sensors.end()) {
            it->second.name = device.name;
            if (capabilities && capabilities->model)
                it->second.model = capabilities->model;
        }
        auto &list = m_record.devices;
        // Entries are matched by slot and name together. A second strap used in the same slot
        // during the ride gets its own entry, and both reach the FIT file through
        // m_record.devices.
        const auto found = std::find_if(list.begin(), list.end(), [&](const core::FitDevice &d) {
            return d.kind == slotId && d.name == device.name;
        });
        const auto manufacturer = capabilities ? capabilities->manufacturer : std::nullopt;
        const auto model = capabilities ? capabilities->model : std::nullopt;
        if (found == list.end()) {
            list.push_back(core::FitDevice{device.name, slotId, manufacturer, model});
            continue;
        }
        // Gaps are filled but known values are kept, so a later report without a model, or with
        // another one, does not overwrite the first.
        if (!found->manufacturer)
            found->manufacturer = manufacturer;
        if (!found->model)
            found->model = model;
    }
}

} // namespace taldo::session
