/*
 * Feeds the devices model from the device manager and the app's stored preferences. The run task
 * subscribes first, loads the preferences, seeds every listed slot, starts two followers for the
 * Bluetooth state and the ride flag, and then applies events one at a time until the stream ends
 * or a stop comes. A slot that connects gets a second look at the manager for its name, transport
 * and capabilities. Each task holds a ticket, so the app model can wait for it before the manager
 * goes.
 */
#include "app/models/DevicesModel.h"

#include "app/models/AppModel.h"
#include "app/models/ManagerCall.h"
#include "app/models/RememberedDevicesStore.h"
#include "ble/DeviceManager.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <set>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;
using ble::SensorSlot;

// Points into the given list, so the result is valid only while that list lives and is not
// changed; null when the slot is absent.
const ble::RememberedDevice *rememberedIn(const std::vector<ble::RememberedDevice> &list, SensorSlot slot)
{
    const auto it = std::find_if(list.begin(), list.end(), [slot](const auto &d) { return d.slot == slot; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

QCoro::Task<void> DevicesModel::run(AppModel &app, std::stop_token own)
{
    // Also stopped by the app model going away, which waits for the ticket.
    const auto ticket = app.deviceWork().enter(std::move(own));
    // Taken from the ticket and not from `own`, so it also fires when all device work is stopped.
    const std::stop_token stop = ticket->token();
    RememberedDevicesStore::shared().start(app);
    ble::DeviceManager *manager = app.devices();
    // Subscribed before anything is read: what happens meanwhile waits in the stream.
    auto subscribing = onManager(manager, [](ble::DeviceManager &m) { return m.subscribe(); }, stop);
    auto events = co_await std::move(subscribing);

    setRemembered(co_await app.rememberedDevices());
    setPowerSourceValue(co_await app.powerSourceSetting());
    auto power = co_await app.primarySetting(session::Metric::power);
    // The preferences arrive one by one, so each write carries along the current value of the
    // other.
    setPrimaryValues(std::move(power), m_primaryHR);
    auto hr = co_await app.primarySetting(session::Metric::hr);
    setPrimaryValues(m_primaryPower, std::move(hr));
    setRoomTempValue(co_await app.roomTempSetting());
    setRideActive(co_await app.isRideActive());
    // A screen that went away while the preferences were read takes the
    // manager with it: nothing more is asked of it.
    if (stop.stop_requested())
        co_return;
    co_await seed(*manager);
    if (stop.stop_requested())
        co_return;

    // A source of their own lets the followers end when the event stream ends, even though nobody
    // asked this task to stop.
    std::stop_source followers;
    // The captured copy shares its stop state with `followers`, so a stop of this task reaches the
    // followers at once, not only after the loop.
    const std::stop_callback stopFollowers(stop, [followers]() mutable { followers.request_stop(); });
    startFollowers(app, followers.get_token());
    try {
        // Each event is handled to its end, including the questions to the manager, before the
        // next is taken, so events apply in the order they came.
        while (auto event = co_await events.next(stop))
            co_await handle(std::move(*event), app);
    } catch (...) {
        // Leaving by exception does not stop the followers by itself: destroying the callback only
        // unregisters it.
        followers.request_stop();
        throw;
    }
    followers.request_stop();
}

// Each follower takes its own ticket, since it may outlive the frame of run for a moment after
// being told to stop.
void DevicesModel::startFollowers(AppModel &app, std::stop_token stop)
{
    runtime::detach(
        [self = QPointer(this), manager = app.devices(),
         ticket = std::shared_ptr(app.deviceWork().enter(stop))]() -> QCoro::Task<void> {
            const std::stop_token stop = ticket->token();
            auto asking = onManager(manager, [](ble::DeviceManager &m) { return m.centralState(); }, stop);
            auto states = co_await std::move(asking);
            // The model can go before the stream does, so it is checked on every state.
            while (auto state = co_await states.next(stop))
                if (self)
                    self->setCentral(*state);
        },
        "bluetooth state follower", runtime::lcDevices);
    runtime::detach(
        [self = QPointer(this), app = QPointer(&app),
         ticket = std::shared_ptr(app.deviceWork().enter(stop))]() -> QCoro::Task<void> {
            const std::stop_token stop = ticket->token();
            while (app && !stop.stop_requested()) {
                // Sleeps first because run has already set the ride flag. The app is checked again
                // afterwards, as it may have gone during the 5 s.
                co_await app->clock().sleep(5s, stop);
                if (!app)
                    break;
                const bool active = co_await app->isRideActive();
                if (self)
                    self->setRideActive(active);
            }
        },
        "ride poll", runtime::lcDevices);
}

QCoro::Task<void> DevicesModel::seed(ble::DeviceManager &manager)
{
    auto listing = onManager(&manager, [](ble::DeviceManager &m) { return m.connected(); });
    const auto connected = co_await std::move(listing);
    auto assigning = onManager(&manager, [](ble::DeviceManager &m) { return m.assigned(); });
    const auto assigned = co_await std::move(assigning);

    // Assigned and remembered slots together decide which optional rows appear; DevicePanel::rows
    // works out the final list.
    std::set<SensorSlot> present(assigned.begin(), assigned.end());
    for (const auto &device : m_remembered)
        present.insert(device.slot);

    std::map<SensorSlot, RoleState> seeded;
    for (const SensorSlot slot : session::DevicePanel::rows(present)) {
        // Starts from the state already held, so detail and rssi, which the manager is not asked
        // for here, survive when the slot has a status.
        RoleState entry = state(slot);
        struct Answers {
            std::optional<ble::DeviceStatus> status;
            std::optional<ble::Capabilities> capabilities;
            std::optional<std::int64_t> battery;
        };
        // Asks for all three in one call, so each slot costs one trip to the manager instead of
        // three.
        auto asking = onManager(&manager, [slot](ble::DeviceManager &m) {
            return Answers{m.status(slot), m.capabilities(slot), m.battery(slot)};
        });
        const Answers answers = co_await std::move(asking);
        const ble::RememberedDevice *live = rememberedIn(connected, slot);
        const ble::RememberedDevice *kept = rememberedIn(m_remembered, slot);
        // Without a status everything held is dropped except a name, taken from the connected
        // record first and the remembered one second. With no status the slot does not count as
        // having a device.
        if (!answers.status) {
            entry = RoleState{};
            entry.name = live ? std::optional(live->name) : kept ? std::optional(kept->name) : std::nullopt;
        } else {
            entry.status = answers.status;
            entry.capabilities = answers.capabilities;
            entry.battery = answers.battery;
            // The connected record wins, then the name already held, and the remembered one only
            // fills a gap. Transport follows the same order.
            if (live)
                entry.name = live->name;
            else if (!entry.name && kept)
                entry.name = kept->name;
            if (live)
                entry.transport = live->transport;
            else if (!entry.transport && kept)
                entry.transport = kept->transport;
        }
        seeded[slot] = std::move(entry);
    }
    // One write for all slots gives at most one signal. It replaces the whole map, so slots that
    // are not listed disappear. Events that arrived meanwhile are still in the stream and are
    // applied on top.
    setStates(std::move(seeded));
}

bool DevicesModel::apply(const ble::DeviceEvent &event)
{
    using E = ble::DeviceEvent;
    if (const auto *t = event.as<E::Telemetry>()) {
        // Telemetry counts only for a slot with a status, so a late reading after Unassigned
        // cannot bring back a cleared value. It is stored without a signal.
        const auto it = m_states.find(t->slot);
        if (it != m_states.end() && it->second.status)
            m_latestValues[t->slot.id() + "." + std::string(core::toString(t->field))] = {t->value, t->at};
    } else if (const auto *s = event.as<E::Status>()) {
        // Works on a copy of the current state, so name, battery and capabilities outlast a status
        // change. The detail is always overwritten, which removes an old message when the new
        // event has none.
        RoleState entry = state(s->slot);
        entry.status = s->status;
        entry.detail = s->detail;
        if (!entry.transport)
            if (const auto *kept = rememberedIn(m_remembered, s->slot))
                entry.transport = kept->transport;
        setState(s->slot, std::move(entry));
        return s->status == ble::DeviceStatus::connected;
    } else if (const auto *m = event.as<E::MachineStatus>()) {
        // Only the spin-down status is new here; the other three values are passed back unchanged.
        // Other machine statuses are ignored.
        if (const auto *spin = std::get_if<core::blecodec::MachineStatus::SpinDown>(&m->status.value))
            setSpinDown(m_spinDownSending, m_spinDownSent, m_spinDownResult, spin->status);
    } else if (const auto *c = event.as<E::Capabilities>()) {
        RoleState entry = state(c->slot);
        entry.capabilities = c->capabilities;
        setState(c->slot, std::move(entry));
    } else if (const auto *r = event.as<E::Rssi>()) {
        RoleState entry = state(r->slot);
        entry.rssi = r->dBm;
        setState(r->slot, std::move(entry));
    } else if (const auto *b = event.as<E::Battery>()) {
        RoleState entry = state(b->slot);
        entry.battery = b->percent;
        setState(b->slot, std::move(entry));
    } else if (const auto *u = event.as<E::Unassigned>()) {
        // Resets the slot but keeps its entry in the map. The values are stored apart from the
        // state, so they need their own clearing.
        setState(u->slot, RoleState{});
        clearValues(u->slot);
    } else if (const auto *replaced = event.as<E::Replaced>()) {
        // Renames only a known slot; going through state() would create an entry for one that was
        // never listed.
        if (const auto it = m_states.find(replaced->slot); it != m_states.end()) {
            RoleState entry = it->second;
            entry.name = replaced->name;
            setState(replaced->slot, std::move(entry));
        }
    }
    return false;
}

QCoro::Task<void> DevicesModel::handle(ble::DeviceEvent event, AppModel &app)
{
    // Only the Status branch of apply returns true, so the pointer read on the next line cannot be
    // null.
    if (apply(event))
        co_await connected(event.as<ble::DeviceEvent::Status>()->slot, app);
}

QCoro::Task<void> DevicesModel::connected(SensorSlot slot, AppModel &app)
{
    auto listing = onManager(app.devices(), [](ble::DeviceManager &m) { return m.connected(); });
    const auto connected = co_await std::move(listing);
    // The device may already be gone from the list when the answer comes; then the slot's state is
    // left as it is.
    if (const auto *record = rememberedIn(connected, slot)) {
        // Read after the wait, so changes made in the meantime are not overwritten with older
        // data.
        RoleState entry = state(slot);
        entry.name = record->name;
        entry.transport = record->transport;
        // A record without capabilities must not erase those already received through an event.
        if (record->capabilities)
            entry.capabilities = record->capabilities;
        setState(slot, std::move(entry));
    }
    // Reloaded whether or not a record was found, so the list matches what the app has stored by
    // now.
    setRemembered(co_await app.rememberedDevices());
}

} // namespace taldo::app
