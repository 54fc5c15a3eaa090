#pragma once

#include "app/models/DeviceWork.h"
#include "ble/RememberedDevice.h"
#include "ble/SensorSlot.h"
#include "core/support/Uuid.h"
#include "runtime/Completion.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble {
class DeviceManager;
}

namespace taldo::app {

class AppModel;

// Keeps the athlete's remembered devices ("devices.remembered") in step with
// what the device manager reports, and hands the trainer its fixed gear
// whenever it connects. It never adds a device of its own: it refreshes the
// entries already remembered, and swaps the entry of a slot whose device was
// re-adopted under a new identity. One object for the process; main thread.
class RememberedDevicesStore {
public:
    using List = std::vector<ble::RememberedDevice>;
    using Transform = std::function<List(List)>;
    // Reads the stored list for an update; throws when the database cannot be read.
    using Reader = std::function<QCoro::Task<List>(AppModel &app)>;

    static RememberedDevicesStore &shared();

    // Follows the app model's device manager; nothing more for the one
    // already followed.
    void start(AppModel &app);

    // The one serialised way to change the remembered list: applies the
    // transform to the stored list and saves the result when it differs.
    // Updates run one after another in call order, each on the list the one
    // before left; a failed one does not stop the next. A list that cannot be
    // read fails the update, which then writes nothing.
    QCoro::Task<List> update(AppModel &app, Transform transform);

    // Replaces how the stored list is read (tests make the read fail); none
    // goes back to the app model's own reading.
    void setReader(std::optional<Reader> reader);

private:
    RememberedDevicesStore();

    static QCoro::Task<void> follow(QPointer<AppModel> app, ble::DeviceManager *manager,
                                    std::shared_ptr<DeviceWork::Ticket> ticket);
    static QCoro::Task<void> refresh(QPointer<AppModel> app, ble::DeviceManager *manager, std::stop_token stop);
    static QCoro::Task<void> handFixedGear(QPointer<AppModel> app, ble::DeviceManager *manager, std::stop_token stop);
    static QCoro::Task<void> replace(QPointer<AppModel> app, ble::SensorSlot slot, core::Uuid id, std::string name);
    QCoro::Task<List> perform(AppModel &app, Transform transform, std::optional<runtime::Completion<void>> previous);

    ble::DeviceManager *m_trackedManager = nullptr;
    // Held by the running follower.
    std::weak_ptr<DeviceWork::Ticket> m_following;
    std::optional<std::stop_source> m_tracker;
    // Ends when the most recently queued update has ended.
    std::optional<runtime::Completion<void>> m_tail;
    Reader m_reader;
};

} // namespace taldo::app
