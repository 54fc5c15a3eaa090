/*
 * Changes the power source, the primary sensors and the room temperature, and sends the trainer's
 * spin-down command. The setters update the model, wait for the app to save, and on an exception
 * log it, put the earlier value back and raise a notice. The spin-down goes through the device
 * manager instead and keeps its progress in the model through setSpinDown.
 */
#include "app/models/DevicesModel.h"

#include "app/models/AppModel.h"
#include "app/models/ManagerCall.h"
#include "runtime/LogCategories.h"

namespace taldo::app {

// Each preference is shown at once and saved afterwards; a failed save puts
// back only the value this call replaced.

QCoro::Task<void> DevicesModel::setPowerSource(PowerSourceSetting setting, AppModel &app)
{
    const PowerSourceSetting previous = m_powerSource;
    setPowerSourceValue(setting);
    try {
        co_await app.setPowerSourceSetting(setting);
        co_return;
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "power source not saved: %s", e.what());
    }
    setPowerSourceValue(previous);
    setNotice(Notice{"No se pudo guardar la prioridad de potencia.", design::ChipTone::bad});
}

QCoro::Task<void> DevicesModel::setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot, AppModel &app)
{
    const auto previousPower = m_primaryPower;
    const auto previousHR = m_primaryHR;
    // No slot means no primary: the empty id clears the choice for that metric.
    const std::optional<std::string> id = slot ? std::optional<std::string>(slot->id()) : std::nullopt;
    // setPrimaryValues takes both ids, so the metric that is not being changed is passed its
    // present value.
    if (metric == session::Metric::power)
        setPrimaryValues(id, m_primaryHR);
    else
        setPrimaryValues(m_primaryPower, id);
    try {
        co_await app.setPrimarySetting(metric, slot);
        co_return;
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "principal not saved: %s", e.what());
    }
    setPrimaryValues(previousPower, previousHR);
    setNotice(Notice{"No se pudo guardar el principal.", design::ChipTone::bad});
}

// False means only that the text could not be read, and then nothing has changed. A failed save
// still gives true and is reported by the notice.
QCoro::Task<bool> DevicesModel::setRoomTemp(std::string text, AppModel &app)
{
    const auto input = session::DevicePanel::parseRoomTemp(text);
    if (input.kind == session::DevicePanel::RoomTempInput::Kind::invalid)
        co_return false;
    const std::optional<double> value = input.celsius;
    const std::optional<double> previous = m_roomTempC;
    setRoomTempValue(value);
    // Compares with the stored setting rather than the model's value, and skips the write when
    // they agree: 21.5 entered over a stored 21.5 saves nothing.
    const std::optional<double> stored = co_await app.roomTempSetting();
    if (stored == value)
        co_return true;
    try {
        co_await app.setRoomTempSetting(value);
        co_return true;
    } catch (const std::exception &e) {
        qCCritical(runtime::lcDevices, "room temperature not saved: %s", e.what());
    }
    setRoomTempValue(previous);
    setNotice(Notice{"No se pudo guardar la temperatura de la sala.", design::ChipTone::bad});
    co_return true;
}

void DevicesModel::resetSpinDown() { setSpinDown(false, false, std::nullopt, std::nullopt); }

QCoro::Task<void> DevicesModel::startSpinDown(AppModel &app)
{
    // The ride state is read afresh before canSpinDown is asked, so the decision does not rest on
    // an older value.
    setRideActive(co_await app.isRideActive());
    if (!canSpinDown()) {
        setNotice(Notice{"El spin-down no está disponible durante un entrenamiento.", design::ChipTone::warn});
        co_return;
    }
    // The last result stays while the new command is under way; only the status is cleared.
    setSpinDown(true, m_spinDownSent, m_spinDownResult, std::nullopt);
    // The trainer's answer can take long: it gives way to the app model going away.
    auto sending = onManager(
        app.devices(), [](ble::DeviceManager &m) { return m.send(ble::TrainerCommand::spinDown()); },
        app.deviceWork().token());
    const auto answer = co_await std::move(sending);
    // Passes on the current m_spinDownStatus, so one set while the answer was awaited is kept. An
    // empty answer is stored as well, and controlResultLabel has its own wording for it.
    setSpinDown(false, true, answer, m_spinDownStatus);
    qCInfo(runtime::lcDevices, "spin-down sent: %s",
           answer ? std::string(core::toString(*answer)).c_str() : "no control point");
}

} // namespace taldo::app
