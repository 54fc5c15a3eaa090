#include "app/models/RememberedDevicesStore.h"

#include "app/models/AppModel.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevices.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::app {

namespace {

using List = RememberedDevicesStore::List;

QCoro::Task<List> connectedOf(QPointer<ble::DeviceManager> manager)
{
    if (!manager)
        co_return List{};
    ble::DeviceManager *target = manager.data();
    auto asking = runtime::callOn(target, [target] { return target->connected(); });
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
    m_reader = reader ? std::move(*reader) : Reader([](AppModel &app) { return app.readRememberedDevices(); });
}

void RememberedDevicesStore::start(AppModel &app)
{
    ble::DeviceManager *manager = app.devices();
    // A manager that is gone reads as none, so a new one at the same
    // address is still a new one.
    if (m_tracking && m_trackedManager == manager)
        return;
    m_trackedManager = manager;
    m_tracking = true;
    if (m_tracker)
        m_tracker->request_stop();
    std::stop_source tracker;
    m_tracker = tracker;
    runtime::detach(follow(QPointer<AppModel>(&app), QPointer<ble::DeviceManager>(manager), tracker.get_token()),
                    "remembered devices", runtime::lcDevices);
}

QCoro::Task<void> RememberedDevicesStore::follow(QPointer<AppModel> app, QPointer<ble::DeviceManager> manager,
                                                 std::stop_token stop)
{
    if (!manager)
        co_return;
    // Subscribed before the catch-up, so that nothing falls in between.
    ble::DeviceManager *target = manager.data();
    auto subscribing = runtime::callOn(target, [target] { return target->subscribe(); });
    auto events = co_await std::move(subscribing);
    co_await refresh(app, manager);
    co_await handFixedGear(app, manager);

    using core::blecodec::FTMSCommand;
    while (auto event = co_await events.next(stop)) {
        if (const auto *status = event->as<ble::DeviceEvent::Status>()) {
            if (status->status == ble::DeviceStatus::connected) {
                // The trainer gets its gear before its entry is refreshed.
                if (status->slot == ble::SensorSlot::trainer)
                    co_await handFixedGear(app, manager);
                co_await refresh(app, manager);
            }
        } else if (event->is<ble::DeviceEvent::Capabilities>()) {
            co_await refresh(app, manager);
        } else if (const auto *result = event->as<ble::DeviceEvent::CommandResult>()) {
            if (std::holds_alternative<FTMSCommand::SetTargetResistance>(result->command.value))
                co_await refresh(app, manager);
        } else if (const auto *replaced = event->as<ble::DeviceEvent::Replaced>()) {
            if (app)
                co_await replace(app, replaced->slot, replaced->id, replaced->name);
        }
    }
}

QCoro::Task<void> RememberedDevicesStore::refresh(QPointer<AppModel> app, QPointer<ble::DeviceManager> manager)
{
    if (!app)
        co_return;
    const List connected = co_await connectedOf(manager);
    if (connected.empty() || !app)
        co_return;
    try {
        auto updating = shared().update(
            *app, [connected](List stored) { return ble::RememberedDevices::refresh(stored, connected); });
        co_await std::move(updating);
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "remembered devices not refreshed: %s", e.what());
    }
}

QCoro::Task<void> RememberedDevicesStore::handFixedGear(QPointer<AppModel> app, QPointer<ble::DeviceManager> manager)
{
    const List connected = co_await connectedOf(manager);
    const auto trainer = std::find_if(connected.begin(), connected.end(), [](const ble::RememberedDevice &d) {
        return d.slot == ble::SensorSlot::trainer;
    });
    if (trainer == connected.end() || !manager)
        co_return;
    std::optional<core::blecodec::FixedGear> gear;
    if (app) {
        const auto &gears = app->fixedGears();
        if (const auto it = gears.find(trainer->name); it != gears.end())
            gear = it->second;
    }
    ble::DeviceManager *target = manager.data();
    auto handing = runtime::callOn(target, [target, gear] { return target->setFixedGear(gear); });
    co_await std::move(handing);
}

QCoro::Task<void> RememberedDevicesStore::replace(QPointer<AppModel> app, ble::SensorSlot slot, core::Uuid id,
                                                  std::string name)
{
    if (!app)
        co_return;
    const core::Instant now = app->clock().wall();
    try {
        auto updating = shared().update(*app, [slot, id, name, now](List stored) {
            const auto found = std::find_if(stored.begin(), stored.end(),
                                            [slot](const ble::RememberedDevice &d) { return d.slot == slot; });
            if (found == stored.end())
                return stored;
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
    done.complete();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<List> RememberedDevicesStore::perform(AppModel &app, Transform transform,
                                                  std::optional<runtime::Completion<void>> previous)
{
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
