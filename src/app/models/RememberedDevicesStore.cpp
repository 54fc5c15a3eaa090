/*
 * Keeps the stored device list current from the device manager's events and gives a connected
 * trainer its fixed gear. Starting launches a follower coroutine that subscribes, catches up with
 * what is already connected, and then handles events one at a time. List changes go through one
 * update queue, chained by m_tail, so that a read, transform and save finish before the next
 * begin. The manager is asked on its own thread, and the app model is checked again after waits
 * because it may have gone.
 */
#include "app/models/RememberedDevicesStore.h"

#include "app/models/AppModel.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevices.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::app {

namespace {

using List = RememberedDevicesStore::List;

// Asks on the manager's own thread and brings the list back to the caller.
QCoro::Task<List> connectedOf(ble::DeviceManager *manager, std::stop_token stop)
{
    auto asking = runtime::callOn(manager, [manager] { return manager->connected(); }, std::move(stop));
    co_return co_await std::move(asking);
}

} // namespace

RememberedDevicesStore &RememberedDevicesStore::shared()
{
    static RememberedDevicesStore store;
    return store;
}

RememberedDevicesStore::RememberedDevicesStore() { setReader(std::nullopt); }

void RememberedDevicesStore::setReader(std::optional<Reader> reader)
{
    // The constructor passes none, so perform finds a reader in place from the start and calls it
    // unchecked.
    m_reader = reader ? std::move(*reader) : Reader([](AppModel &app) { return app.readRememberedDevices(); });
}

void RememberedDevicesStore::start(AppModel &app)
{
    ble::DeviceManager *manager = app.devices();
    // The follower of a model that went away has given its ticket back, so a
    // new manager at the same address is still a new one.
    if (!m_following.expired() && m_trackedManager == manager)
        return;
    m_trackedManager = manager;
    // The follower of the earlier manager is told to stop before the new one starts, so two do not
    // keep handling events side by side.
    if (m_tracker)
        m_tracker->request_stop();
    std::stop_source tracker;
    m_tracker = tracker;
    std::shared_ptr<DeviceWork::Ticket> ticket = app.deviceWork().enter(tracker.get_token());
    // Only a weak reference stays here while the ticket itself moves into the follower. It
    // therefore expires by itself when the follower ends, and a later start is not turned away.
    m_following = ticket;
    runtime::detach(follow(QPointer<AppModel>(&app), manager, std::move(ticket)), "remembered devices",
                    runtime::lcDevices);
}

QCoro::Task<void> RememberedDevicesStore::follow(QPointer<AppModel> app, ble::DeviceManager *manager,
                                                 std::shared_ptr<DeviceWork::Ticket> ticket)
{
    // The ticket keeps the app model and its manager until this returns.
    const std::stop_token stop = ticket->token();
    // Subscribed before the catch-up, so that nothing falls in between.
    auto subscribing = runtime::callOn(manager, [manager] { return manager->subscribe(); }, stop);
    auto events = co_await std::move(subscribing);
    // Catches up with devices connected before the subscription. One that connects in the meantime
    // may be handled here and again by its event, which only repeats the work.
    co_await refresh(app, manager, stop);
    co_await handFixedGear(app, manager, stop);

    using core::blecodec::FTMSCommand;
    // Each event is handled to its end before the next is taken, so list updates are queued in
    // event order. The loop ends when next yields nothing.
    while (auto event = co_await events.next(stop)) {
        if (const auto *status = event->as<ble::DeviceEvent::Status>()) {
            if (status->status == ble::DeviceStatus::connected) {
                // The trainer gets its gear before its entry is refreshed.
                if (status->slot == ble::SensorSlot::trainer)
                    co_await handFixedGear(app, manager, stop);
                co_await refresh(app, manager, stop);
            }
        } else if (event->is<ble::DeviceEvent::Capabilities>()) {
            co_await refresh(app, manager, stop);
        } else if (const auto *result = event->as<ble::DeviceEvent::CommandResult>()) {
            if (std::holds_alternative<FTMSCommand::SetTargetResistance>(result->command.value))
                co_await refresh(app, manager, stop);
        } else if (const auto *replaced = event->as<ble::DeviceEvent::Replaced>()) {
            if (app)
                co_await replace(app, replaced->slot, replaced->id, replaced->name);
        }
    }
}

QCoro::Task<void> RememberedDevicesStore::refresh(QPointer<AppModel> app, ble::DeviceManager *manager,
                                                  std::stop_token stop)
{
    if (!app)
        co_return;
    const List connected = co_await connectedOf(manager, stop);
    // With nothing connected there is nothing to refresh from, so the stored list is not even
    // read.
    if (connected.empty() || !app)
        co_return;
    // A failed update ends as a log line. If it escaped, it would end the follower, and later
    // events would go unhandled.
    try {
        auto updating = shared().update(
            *app, [connected](List stored) { return ble::RememberedDevices::refresh(stored, connected); });
        co_await std::move(updating);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "remembered devices not refreshed: %s", e.what());
    }
}

QCoro::Task<void> RememberedDevicesStore::handFixedGear(QPointer<AppModel> app, ble::DeviceManager *manager,
                                                        std::stop_token stop)
{
    const List connected = co_await connectedOf(manager, stop);
    const auto trainer = std::find_if(connected.begin(), connected.end(), [](const ble::RememberedDevice &d) {
        return d.slot == ble::SensorSlot::trainer;
    });
    if (trainer == connected.end())
        co_return;
    // Gears are looked up by the trainer's name, not its id, so a new identity under the same name
    // finds the same gear. Without a match the manager is still called, with none, rather than
    // skipped.
    std::optional<core::blecodec::FixedGear> gear;
    if (app) {
        const auto &gears = app->fixedGears();
        if (const auto it = gears.find(trainer->name); it != gears.end())
            gear = it->second;
    }
    auto handing = runtime::callOn(manager, [manager, gear] { return manager->setFixedGear(gear); }, std::move(stop));
    co_await std::move(handing);
}

QCoro::Task<void> RememberedDevicesStore::replace(QPointer<AppModel> app, ble::SensorSlot slot, core::Uuid id,
                                                  std::string name)
{
    if (!app)
        co_return;
    // Taken before the update is queued, so it marks when the replacement was handled, not when
    // its turn in the queue came.
    const core::Instant now = app->clock().wall();
    try {
        auto updating = shared().update(*app, [slot, id, name, now](List stored) {
            const auto found = std::find_if(stored.begin(), stored.end(),
                                            [slot](const ble::RememberedDevice &d) { return d.slot == slot; });
            // Nothing is remembered for this slot, so the list goes back unchanged; perform then
            // sees no difference and saves nothing.
            if (found == stored.end())
                return stored;
            // The capabilities carry over from the entry being replaced, while identity, name and
            // time are new.
            ble::RememberedDevice device{id, name, slot, now, found->capabilities, ble::Transport::gatt, std::nullopt};
            return ble::RememberedDevices::merge(stored, device);
        });
        co_await std::move(updating);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "remembered device not replaced: %s", e.what());
    }
}

QCoro::Task<List> RememberedDevicesStore::update(AppModel &app, Transform transform)
{
    // The tail moves before anything is awaited, so updates keep call order.
    std::optional<runtime::Completion<void>> previous = m_tail;
    runtime::Completion<void> done;
    m_tail = done;
    std::exception_ptr failure;
    List result;
    try {
        auto performing = perform(app, std::move(transform), std::move(previous));
        result = co_await std::move(performing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Completed after success and failure alike, and before the error is rethrown. Without this
    // the next update in the queue would wait forever.
    done.complete();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<List> RememberedDevicesStore::perform(AppModel &app, Transform transform,
                                                  std::optional<runtime::Completion<void>> previous)
{
    // The first update has no predecessor and starts at once. When A and B are queued in turn, B
    // waits here until A has ended and only then reads, so it builds on what A saved; reading
    // earlier would let B overwrite A's change.
    if (previous)
        co_await previous->wait();
    auto reading = m_reader(app);
    const List stored = co_await std::move(reading);
    List wanted = transform(stored);
    if (wanted == stored)
        co_return wanted;
    auto saving = app.saveRememberedDevices(wanted);
    co_await std::move(saving);
    co_return wanted;
}

} // namespace taldo::app
