/*
 * Keeps the rider's device preferences in the settings of the open partition and passes some of
 * them on to the running session. The reading methods give a default when the partition is absent
 * or a read fails; the writing ones throw without a partition and let a failed write through to
 * the caller. Primary sensor and room temperature are stored first and then given to m_host, so a
 * failed write leaves the session as it was. Fixed gears go through memory, store and device
 * manager in that order, and isRideActive combines the current route with the ride repository.
 */
#include "app/models/AppModel.h"

#include "app/support/TrainingPreferences.h"
#include "ble/DeviceManager.h"
#include "ble/RememberedDevices.h"
#include "core/support/RecordCoding.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/DevicePanel.h"

namespace taldo::app {

namespace {

constexpr std::string_view rememberedKey = "devices.remembered";

// Power and heart rate have a key of their own. Cadence and speed yield nullopt, which
// primarySetting answers with no value and setPrimarySetting with an exception.
std::optional<std::string_view> primaryKey(session::Metric metric)
{
    switch (metric) {
    case session::Metric::power: return SettingsKeys::primaryPower;
    case session::Metric::hr: return SettingsKeys::primaryHR;
    case session::Metric::cadence:
    case session::Metric::speed: break;
    }
    return std::nullopt;
}

// The repository comes by value so that the coroutine frame owns a copy: m_settings may be reset
// by a closing partition while the read is suspended. The fallback serves twice, for a key with no
// value and for a read that throws.
template <class T>
QCoro::Task<T> readOr(store::SettingsRepository settings, std::string_view key, T fallback)
{
    try {
        auto reading = settings.get<T>(std::string(key), fallback);
        co_return co_await std::move(reading);
    } catch (const std::exception &) {
        co_return fallback;
    }
}

} // namespace

AppModel::DeviceSettingsError AppModel::DeviceSettingsError::noPartition() { return DeviceSettingsError(); }

// ---- remembered devices ---------------------------------------------------------

QCoro::Task<std::vector<ble::RememberedDevice>> AppModel::readRememberedDevices()
{
    if (!m_settings)
        co_return std::vector<ble::RememberedDevice>{};
    // Copied before the wait, because closePartitionNow can reset m_settings meanwhile.
    const store::SettingsRepository settings = *m_settings;
    core::json::Json stored;
    try {
        auto reading = settings.get<core::json::Json>(std::string(rememberedKey), core::json::Json::array());
        stored = co_await std::move(reading);
    } catch (const core::json::DecodeError &) {
        // Not JSON at all: nothing in it can be kept.
        co_return std::vector<ble::RememberedDevice>{};
    }
    // A bad entry costs just itself: it lands in skipped, is logged, and the others are returned.
    // A DecodeError thrown here concerns the list as a whole and gives an empty result.
    try {
        auto decoded = ble::RememberedDevices::decodeList(stored);
        for (const auto &skipped : decoded.skipped)
            qCWarning(runtime::lcDevices, "remembered device skipped: %s", skipped.what());
        co_return std::move(decoded.devices);
    } catch (const core::json::DecodeError &) {
        co_return std::vector<ble::RememberedDevice>{};
    }
}

// Decoding errors have already become an empty list in readRememberedDevices. This layer does the
// same for other failures, such as a read that throws, so an empty result does not prove that
// nothing is stored.
QCoro::Task<std::vector<ble::RememberedDevice>> AppModel::rememberedDevices()
{
    try {
        auto reading = readRememberedDevices();
        co_return co_await std::move(reading);
    } catch (const std::exception &) {
        co_return std::vector<ble::RememberedDevice>{};
    }
}

QCoro::Task<void> AppModel::saveRememberedDevices(std::vector<ble::RememberedDevice> devices)
{
    if (!m_settings)
        throw DeviceSettingsError::noPartition();
    const store::SettingsRepository settings = *m_settings;
    auto writing = settings.set(std::string(rememberedKey), devices);
    co_await std::move(writing);
}

// ---- preferences ----------------------------------------------------------------

QCoro::Task<PowerSourceSetting> AppModel::powerSourceSetting()
{
    if (!m_settings)
        co_return PowerSourceSetting::trainer;
    const std::string text = co_await readOr<std::string>(*m_settings, SettingsKeys::powerSource, "trainer");
    // Any text other than exactly "meter" means trainer, so an unknown stored word behaves like a
    // missing one.
    co_return text == "meter" ? PowerSourceSetting::meter : PowerSourceSetting::trainer;
}

QCoro::Task<void> AppModel::setPowerSourceSetting(PowerSourceSetting setting)
{
    if (!m_settings)
        throw DeviceSettingsError::noPartition();
    const store::SettingsRepository settings = *m_settings;
    auto writing = settings.set(std::string(SettingsKeys::powerSource), std::string(core::toString(setting)));
    co_await std::move(writing);
}

QCoro::Task<std::optional<std::string>> AppModel::primarySetting(session::Metric metric)
{
    const auto key = primaryKey(metric);
    if (!m_settings || !key)
        co_return std::nullopt;
    co_return co_await readOr<std::optional<std::string>>(*m_settings, *key, std::nullopt);
}

QCoro::Task<void> AppModel::setPrimarySetting(session::Metric metric, std::optional<ble::SensorSlot> slot)
{
    const auto key = primaryKey(metric);
    if (!m_settings || !key)
        throw DeviceSettingsError::noPartition();
    const store::SettingsRepository settings = *m_settings;
    // Clearing the choice writes an empty optional under the key instead of skipping the write, so
    // the earlier id does not stay behind.
    const std::optional<std::string> id = slot ? std::optional<std::string>(slot->id()) : std::nullopt;
    auto writing = settings.set(std::string(*key), id);
    co_await std::move(writing);
    // Reached once the write has succeeded, since an exception from the wait above leaves the
    // method first.
    m_host.setPrimary(metric, slot);
}

QCoro::Task<std::optional<double>> AppModel::roomTempSetting()
{
    if (!m_settings)
        co_return std::nullopt;
    const auto stored = co_await readOr<std::optional<double>>(*m_settings, SettingsKeys::roomTempC, std::nullopt);
    if (!stored)
        co_return std::nullopt;
    // Rounded on reading as well as on writing, so a value stored unrounded still comes out in the
    // form the panel uses.
    co_return session::DevicePanel::roundRoomTemp(*stored);
}

QCoro::Task<void> AppModel::setRoomTempSetting(std::optional<double> celsius)
{
    if (!m_settings)
        throw DeviceSettingsError::noPartition();
    const store::SettingsRepository settings = *m_settings;
    const std::optional<double> rounded =
        celsius ? std::optional<double>(session::DevicePanel::roundRoomTemp(*celsius)) : std::nullopt;
    auto writing = settings.set(std::string(SettingsKeys::roomTempC), rounded);
    co_await std::move(writing);
    m_host.setRoomTemp(rounded);
}

// ---- fixed gears and rides -------------------------------------------------------

QCoro::Task<void> AppModel::setFixedGear(std::optional<core::blecodec::FixedGear> gear, std::string trainer)
{
    // The change is made on a copy so that the comparison below can tell whether anything differs.
    // Erasing a trainer that has no entry leaves the maps equal, and no signal is sent.
    FixedGears gears = m_fixedGears;
    if (gear)
        gears.insert_or_assign(trainer, *gear);
    else
        gears.erase(trainer);
    if (gears != m_fixedGears) {
        m_fixedGears = std::move(gears);
        emit fixedGearsChanged();
    }
    if (m_gearStore)
        m_gearStore->set(gear, trainer);
    ble::DeviceManager *manager = devices();
    // The manager receives the gear without the trainer's id, and receives it even when the map
    // did not change.
    auto handing = runtime::callOn(manager, [manager, gear] { return manager->setFixedGear(gear); });
    co_await std::move(handing);
}

// The workout route answers yes before any storage is asked, so that answer needs no open
// partition. Away from that route, a missing ride repository means no ride.
QCoro::Task<bool> AppModel::isRideActive()
{
    if (m_route == Route::workout)
        co_return true;
    if (!m_rides)
        co_return false;
    const store::RideRepository rides = *m_rides;
    try {
        auto reading = rides.active();
        co_return (co_await std::move(reading)).has_value();
    } catch (const std::exception &) {
        // Unknown counts as riding: a spin-down must never start under a ride.
        co_return true;
    }
}

} // namespace taldo::app
