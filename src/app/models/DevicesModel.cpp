/*
 * Holds the state the devices screen shows and turns it into forms QML can read. Writes pass
 * through setters that compare first and emit only on a difference, so repeated device events
 * cause no needless refresh. Whether a spin-down is possible is derived from the trainer's state
 * and the ride flag, so the setters of both recheck it. Latest values sit in one sorted map keyed
 * by slot and field, which lets a slot's values be read or erased as one range.
 */
#include "app/models/DevicesModel.h"

#include "core/support/Record.h"

#include <set>

namespace taldo::app {

namespace {

// Passes the length explicitly because a string_view need not end in a null character.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The dot closes the slot id, so a prefix search for one id cannot pick up a longer id that starts
// with the same letters.
std::string prefixOf(ble::SensorSlot slot) { return slot.id() + "."; }

} // namespace

DevicesModel::DevicesModel(QObject *parent) : QObject(parent) {}

DevicesModel::~DevicesModel() = default;

// ---- field writers ------------------------------------------------------------

void DevicesModel::setNotice(std::optional<Notice> notice)
{
    if (notice == m_notice)
        return;
    m_notice = std::move(notice);
    emit noticeChanged();
}

void DevicesModel::setStates(std::map<ble::SensorSlot, RoleState> states)
{
    if (states == m_states)
        return;
    m_states = std::move(states);
    emit statesChanged();
    // Must follow the assignment, since canSpinDown reads m_states.
    notifyCanSpinDown();
}

void DevicesModel::setState(ble::SensorSlot slot, RoleState state)
{
    // Edits a copy so that setStates can still compare the old map with the new one; changing
    // m_states in place would hide the difference and no signal would go out.
    auto states = m_states;
    states[slot] = std::move(state);
    setStates(std::move(states));
}

void DevicesModel::setRemembered(std::vector<ble::RememberedDevice> remembered)
{
    if (remembered == m_remembered)
        return;
    m_remembered = std::move(remembered);
    emit rememberedChanged();
}

void DevicesModel::setCentral(ble::CentralState central)
{
    if (central == m_central)
        return;
    m_central = central;
    emit centralChanged();
}

void DevicesModel::setPowerSourceValue(PowerSourceSetting setting)
{
    if (setting == m_powerSource)
        return;
    m_powerSource = setting;
    emit powerSourceChanged();
}

// Both preferences share one signal, so a caller changing one passes the current value of the
// other.
void DevicesModel::setPrimaryValues(std::optional<std::string> power, std::optional<std::string> hr)
{
    if (power == m_primaryPower && hr == m_primaryHR)
        return;
    m_primaryPower = std::move(power);
    m_primaryHR = std::move(hr);
    emit primaryChanged();
}

void DevicesModel::setRoomTempValue(std::optional<double> celsius)
{
    if (celsius == m_roomTempC)
        return;
    m_roomTempC = celsius;
    emit roomTempCChanged();
}

void DevicesModel::setRideActive(bool active)
{
    if (active == m_rideActive)
        return;
    m_rideActive = active;
    emit rideActiveChanged();
    // An active ride rules out a spin-down, so this flag can change the answer while the trainer's
    // state stays the same.
    notifyCanSpinDown();
}

void DevicesModel::setScanRole(std::optional<ble::SensorSlot> slot)
{
    if (slot == m_scanRole)
        return;
    m_scanRole = slot;
    emit scanRoleChanged();
}

void DevicesModel::setScanResults(std::vector<ble::DiscoveredPeripheral> results)
{
    if (results == m_scanResults)
        return;
    m_scanResults = std::move(results);
    emit scanResultsChanged();
}

// The four values are written together and announced once. A caller that changes one must hand
// back the other three as they are, or it resets them.
void DevicesModel::setSpinDown(bool sending, bool sent, std::optional<core::blecodec::ControlResult> result,
                               std::optional<core::blecodec::SpinDownStatus> status)
{
    if (sending == m_spinDownSending && sent == m_spinDownSent && result == m_spinDownResult &&
        status == m_spinDownStatus)
        return;
    m_spinDownSending = sending;
    m_spinDownSent = sent;
    m_spinDownResult = result;
    m_spinDownStatus = status;
    emit spinDownChanged();
}

void DevicesModel::notifyCanSpinDown()
{
    // The answer is computed, not stored, so the last announced one is kept for comparison. It
    // starts as false, which agrees with an empty state map.
    const bool can = canSpinDown();
    if (can == m_lastCanSpinDown)
        return;
    m_lastCanSpinDown = can;
    emit canSpinDownChanged();
}

// ---- queries --------------------------------------------------------------------

RoleState DevicesModel::state(ble::SensorSlot slot) const
{
    const auto it = m_states.find(slot);
    // An unknown slot reads as an empty state, so callers can fill in one field and store the
    // result without checking that the slot exists.
    return it == m_states.end() ? RoleState{} : it->second;
}

bool DevicesModel::isRemembered(ble::SensorSlot slot) const
{
    return std::any_of(m_remembered.begin(), m_remembered.end(),
                       [slot](const ble::RememberedDevice &device) { return device.slot == slot; });
}

std::vector<ble::SensorSlot> DevicesModel::withDevice() const
{
    // A std::map is already in slot order.
    std::vector<ble::SensorSlot> out;
    // A status is what marks a slot as having a device. An entry with only a name, as seed leaves
    // for a remembered device without a status, is not counted.
    for (const auto &[slot, state] : m_states)
        if (state.status)
            out.push_back(slot);
    return out;
}

std::vector<ble::SensorSlot> DevicesModel::rows() const
{
    // The set merges both sources, so a slot that is both in use and remembered appears once.
    std::set<ble::SensorSlot> present;
    for (const auto slot : withDevice())
        present.insert(slot);
    for (const auto &device : m_remembered)
        present.insert(device.slot);
    return session::DevicePanel::rows(present);
}

std::optional<ble::SensorSlot> DevicesModel::primary(session::Metric metric) const
{
    // Any metric other than power reads the heart rate preference, so a new metric would need its
    // own case here. The stored id is only an input: the result also depends on which slots have a
    // device now.
    const auto &stored = metric == session::Metric::power ? m_primaryPower : m_primaryHR;
    return session::DevicePanel::effectivePrimary(metric, stored, withDevice());
}

std::string DevicesModel::valuesLine(ble::SensorSlot slot, runtime::MonotonicTime now) const
{
    const std::string prefix = prefixOf(slot);
    std::map<ble::SensorField, TimedValue> values;
    // Keys are sorted, so the slot's values form one run that starts at lower_bound and ends at
    // the first key without the prefix. The rest of the key is parsed as a field: with the prefix
    // "a.", the key "a.x" yields "x". Names that do not parse are skipped.
    for (auto it = m_latestValues.lower_bound(prefix); it != m_latestValues.end() && it->first.starts_with(prefix);
         ++it)
        if (auto field = core::parseEnum<ble::SensorField>(std::string_view(it->first).substr(prefix.size())))
            values[*field] = it->second;
    return session::DevicePanel::valuesLine(slot, values, now);
}

bool DevicesModel::canSpinDown() const
{
    // Needs a connected trainer whose capabilities have arrived and include spin-down. While they
    // are unknown the answer is no.
    const RoleState trainer = state(ble::SensorSlot::trainer);
    return trainer.status == ble::DeviceStatus::connected && trainer.capabilities && trainer.capabilities->spinDown &&
           !m_rideActive;
}

void DevicesModel::clearValues(ble::SensorSlot slot)
{
    const std::string prefix = prefixOf(slot);
    auto it = m_latestValues.lower_bound(prefix);
    // Walks the same sorted run as valuesLine. The iterator comes from erase because the erased
    // one is no longer valid. No signal follows, as these values are not observed.
    while (it != m_latestValues.end() && it->first.starts_with(prefix))
        it = m_latestValues.erase(it);
}

// ---- for QML ----------------------------------------------------------------------

QVariantMap DevicesModel::statesForView() const
{
    QVariantMap out;
    for (const auto &[slot, state] : m_states) {
        QVariantMap entry;
        // Each optional is inserted only when set, so QML sees a missing key as undefined and not
        // as a zero or a blank.
        if (state.status)
            entry.insert(QStringLiteral("status"), text(core::toString(*state.status)));
        if (state.detail)
            entry.insert(QStringLiteral("detail"), QString::fromStdString(*state.detail));
        if (state.name)
            entry.insert(QStringLiteral("name"), QString::fromStdString(*state.name));
        if (state.rssi)
            entry.insert(QStringLiteral("rssi"), QVariant::fromValue<qint64>(*state.rssi));
        if (state.battery)
            entry.insert(QStringLiteral("battery"), QVariant::fromValue<qint64>(*state.battery));
        if (state.transport)
            entry.insert(QStringLiteral("transport"), text(core::toString(*state.transport)));
        out.insert(QString::fromStdString(slot.id()), entry);
    }
    return out;
}

QStringList DevicesModel::rememberedForView() const
{
    QStringList out;
    for (const auto &device : m_remembered)
        out.append(QString::fromStdString(device.slot.id()));
    return out;
}

QString DevicesModel::centralName() const { return text(core::toString(m_central)); }

QString DevicesModel::powerSourceName() const { return text(core::toString(m_powerSource)); }

QString DevicesModel::primaryPowerForView() const { return QString::fromStdString(m_primaryPower.value_or("")); }

QString DevicesModel::primaryHRForView() const { return QString::fromStdString(m_primaryHR.value_or("")); }

// An invalid QVariant reaches QML as undefined, which keeps "no manual value" apart from a real 0
// degrees.
QVariant DevicesModel::roomTempForView() const { return m_roomTempC ? QVariant(*m_roomTempC) : QVariant(); }

QString DevicesModel::noticeText() const { return m_notice ? QString::fromStdString(m_notice->text) : QString(); }

// Passed as a number; without a notice it is the neutral tone, so hasNotice is what tells whether
// a message exists.
int DevicesModel::noticeTone() const { return static_cast<int>(m_notice ? m_notice->tone : design::ChipTone::neutral); }

QString DevicesModel::scanRoleForView() const
{
    return m_scanRole ? QString::fromStdString(m_scanRole->id()) : QString();
}

QVariantList DevicesModel::scanResultsForView() const
{
    QVariantList out;
    for (const auto &peripheral : m_scanResults) {
        QVariantMap entry;
        entry.insert(QStringLiteral("id"), QString::fromStdString(peripheral.id.toString()));
        // The name is left out when the peripheral has not given one; id and rssi are always
        // present.
        if (peripheral.name)
            entry.insert(QStringLiteral("name"), QString::fromStdString(*peripheral.name));
        entry.insert(QStringLiteral("rssi"), QVariant::fromValue<qint64>(peripheral.rssi));
        out.append(entry);
    }
    return out;
}

QVariant DevicesModel::spinDownResultForView() const
{
    return m_spinDownResult ? QVariant(text(core::toString(*m_spinDownResult))) : QVariant();
}

QVariant DevicesModel::spinDownStatusForView() const
{
    return m_spinDownStatus ? QVariant(text(core::toString(*m_spinDownStatus))) : QVariant();
}

} // namespace taldo::app
