/*
 * Builds the device manager on first use and gets sensors connected at startup. When a separate
 * home is asked for, the manager lives on its own thread, and calls to it go through
 * runtime::callOn. A simulated set gets its rider started and its sensors assigned; otherwise the
 * devices remembered in the settings are reconnected. Both jobs run detached, holding a ticket
 * from m_deviceWork whose token can stop them.
 */
#include "app/models/AppModel.h"

#include "app/models/RememberedDevicesStore.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevices.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QThread>

namespace taldo::app {

namespace {

constexpr std::string_view rememberedDevicesKey = "devices.remembered";

} // namespace

QObject *AppModel::devicesHome()
{
    if (m_devicesHome)
        return m_devicesHome;
    // Created without a parent, because Qt refuses to move an object that has one to another
    // thread.
    m_devicesHome = new QObject;
    if (m_env.separateHomes) {
        m_devicesThread = std::make_unique<QThread>();
        m_devicesThread->setObjectName(QStringLiteral("devices"));
        m_devicesHome->moveToThread(m_devicesThread.get());
        // Qt still carries out deferred deletes once finished is emitted, so the object is
        // destroyed along with its thread's work.
        connect(m_devicesThread.get(), &QThread::finished, m_devicesHome, &QObject::deleteLater);
        m_devicesThread->start();
    }
    return m_devicesHome;
}

ble::DeviceManager *AppModel::devices()
{
    if (m_deviceManager)
        return m_deviceManager;
    QObject *home = devicesHome();
    std::shared_ptr<ble::CentralLink> central;
    // A simulated set wins over a real radio when both are present.
    if (m_simulated)
        central = m_simulated->central;
    else if (m_env.radio)
        central = m_env.radio(home->thread(), clock());
    else // no radio at all: nothing is ever in reach
        central = std::make_shared<ble::SimulatedCentral>(clock());
    // The manager starts nothing when it is made, so it can be made here and
    // handed to its thread before anything runs on it.
    m_deviceManager = new ble::DeviceManager(std::move(central), ble::DeviceManager::Timing{}, clock());
    if (m_devicesThread) {
        m_deviceManager->moveHome(m_devicesThread.get());
        connect(m_devicesThread.get(), &QThread::finished, m_deviceManager, &QObject::deleteLater);
    }
    // m_deviceManager is already set here, so a call to devices() from the store or from a
    // devicesBuilt handler returns this manager instead of building a second one.
    RememberedDevicesStore::shared().start(*this);
    emit devicesBuilt();
    return m_deviceManager;
}

QCoro::Task<void> AppModel::startDevices()
{
    if (!m_simulated)
        co_return;
    // A rider from an earlier start is told to stop before the new one replaces its handle.
    if (m_riderTask)
        m_riderTask->request_stop();
    auto starting = runtime::callOn(devicesHome(), [set = *m_simulated, clock = m_env.clock] {
        return set.startRider(*clock);
    });
    m_riderTask = co_await std::move(starting);
    // The model is going away: the rider is stopped with it, and no device
    // is assigned.
    if (m_deviceWork.token().stop_requested())
        co_return;

    ble::DeviceManager *manager = devices();
    // A coroutine lambda keeps its captures in the lambda object, not in the coroutine frame, so
    // that object must outlive the last resume.
    runtime::detach(
        [manager, set = *m_simulated, ticket = std::shared_ptr(m_deviceWork.enter())]() -> QCoro::Task<void> {
            // With cadence the list holds six sensors, without it four, as both power meters drop
            // out. The second heart rate and power sensors take index 2 of their kind.
            std::vector<std::pair<core::Uuid, ble::SensorSlot>> gatt{
                {set.trainer->id(), ble::SensorSlot::trainer},
                {set.heartRate->id(), ble::SensorSlot::heart_rate},
                {set.heartRate2->id(), ble::SensorSlot(ble::SensorKind::heart_rate, 2)}};
            // Without cadence from the meters the trainer's own has to be found.
            if (!set.noCadence) {
                gatt.emplace_back(set.powerMeter->id(), ble::SensorSlot::power);
                gatt.emplace_back(set.powerMeter2->id(), ble::SensorSlot(ble::SensorKind::power, 2));
            }
            gatt.emplace_back(set.core->id(), ble::SensorSlot::core_temp);
            // Each assignment is awaited before the next begins, so sensors are assigned in list
            // order.
            for (const auto &[id, slot] : gatt) {
                auto assigning =
                    runtime::callOn(manager, [manager, id, slot] { return manager->assign(id, slot); }, ticket->token());
                co_await std::move(assigning);
            }
            // Kept out of the list because it is assigned with the broadcast transport, which the
            // loop's call does not pass.
            const core::Uuid room = set.govee->id();
            auto listening = runtime::callOn(
                manager,
                [manager, room] { return manager->assign(room, ble::SensorSlot::room_temp, ble::Transport::broadcast); },
                ticket->token());
            co_await std::move(listening);
        },
        "simulated devices", runtime::lcDevices);
}

QCoro::Task<void> AppModel::reconnectRemembered(store::SettingsRepository settings)
{
    if (m_simulated)
        co_return;
    std::vector<ble::RememberedDevice> remembered;
    try {
        // A missing key reads as an empty array and ends at the empty check below.
        auto reading = settings.get<core::json::Json>(std::string(rememberedDevicesKey), core::json::Json::array());
        remembered = ble::RememberedDevices::decodeList(co_await std::move(reading)).devices;
    } catch (const std::exception &) {
        // Settings that can't be read or decoded mean no reconnect; the error does not reach the
        // caller.
        co_return;
    }
    // Returning before devices() means an empty list does not cause the manager to be built.
    if (remembered.empty())
        co_return;
    ble::DeviceManager *manager = devices();
    // The wait for the radio lasts as long as the partition that started it.
    if (m_rememberedTask)
        m_rememberedTask->request_stop();
    // A stop source stays stopped once stop is requested, so each run needs a fresh one.
    m_rememberedTask.emplace();
    runtime::detach(
        [manager, remembered,
         ticket = std::shared_ptr(m_deviceWork.enter(m_rememberedTask->get_token()))]() -> QCoro::Task<void> {
            auto reconnecting = runtime::callOn(
                manager,
                [manager, remembered](std::stop_token stop) { return manager->reconnectRemembered(remembered, stop); },
                ticket->token());
            co_await std::move(reconnecting);
        },
        "reconnect remembered devices", runtime::lcDevices);
}

} // namespace taldo::app
