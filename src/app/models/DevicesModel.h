#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/models/RoleState.h"
#include "app/support/PowerSourceSetting.h"
#include "ble/Capabilities.h"
#include "ble/CentralState.h"
#include "ble/DeviceEvent.h"
#include "ble/DiscoveredPeripheral.h"
#include "ble/RememberedDevice.h"
#include "ble/SensorSlot.h"
#include "core/blecodec/FTMS.h"
#include "core/support/Uuid.h"
#include "design/ChipTone.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"
#include "session/DevicePanel.h"
#include "session/Metric.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble {
class DeviceManager;
}

namespace taldo::app {

class AppModel;

// The model behind the devices screen: per sensor slot what the device
// manager says, the remembered devices, the Bluetooth state, the athlete's
// device preferences, whether a ride is active, the current scan, the
// spin-down procedure, the newest value of every slot and field, and one
// message line. Main thread only; the device manager is reached with
// runtime::callOn, wherever it lives.
//
// Every observed field notifies its signal only when a write changes it.
class DevicesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the devices screen")

    // Slot id → { status, detail, name, rssi, battery, transport } (absent fields left out).
    Q_PROPERTY(QVariantMap states READ statesForView NOTIFY statesChanged)
    Q_PROPERTY(QStringList remembered READ rememberedForView NOTIFY rememberedChanged)
    Q_PROPERTY(QString central READ centralName NOTIFY centralChanged)
    Q_PROPERTY(QString powerSource READ powerSourceName NOTIFY powerSourceChanged)
    Q_PROPERTY(QString primaryPower READ primaryPowerForView NOTIFY primaryChanged)
    Q_PROPERTY(QString primaryHR READ primaryHRForView NOTIFY primaryChanged)
    // Undefined without a manual value.
    Q_PROPERTY(QVariant roomTempC READ roomTempForView NOTIFY roomTempCChanged)
    Q_PROPERTY(bool rideActive READ rideActive NOTIFY rideActiveChanged)
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(int noticeTone READ noticeTone NOTIFY noticeChanged)
    Q_PROPERTY(QString scanRole READ scanRoleForView NOTIFY scanRoleChanged)
    // { id, name, rssi } in the order first seen.
    Q_PROPERTY(QVariantList scanResults READ scanResultsForView NOTIFY scanResultsChanged)
    Q_PROPERTY(bool spinDownSending READ spinDownSending NOTIFY spinDownChanged)
    Q_PROPERTY(bool spinDownSent READ spinDownSent NOTIFY spinDownChanged)
    // The raw names; undefined when none.
    Q_PROPERTY(QVariant spinDownResult READ spinDownResultForView NOTIFY spinDownChanged)
    Q_PROPERTY(QVariant spinDownStatus READ spinDownStatusForView NOTIFY spinDownChanged)
    Q_PROPERTY(bool canSpinDown READ canSpinDown NOTIFY canSpinDownChanged)

public:
    using TimedValue = session::DevicePanel::TimedValue;
    struct Notice {
        std::string text;
        design::ChipTone tone = design::ChipTone::neutral;
        friend bool operator==(const Notice &, const Notice &) = default;
    };
    // A text and its tone (the spin-down answer).
    using Label = Notice;

    explicit DevicesModel(QObject *parent = nullptr);
    ~DevicesModel() override;

    // ---- fields -------------------------------------------------------------
    const std::map<ble::SensorSlot, RoleState> &states() const { return m_states; }
    const std::vector<ble::RememberedDevice> &remembered() const { return m_remembered; }
    ble::CentralState central() const { return m_central; }
    PowerSourceSetting powerSource() const { return m_powerSource; }
    const std::optional<std::string> &primaryPower() const { return m_primaryPower; }
    const std::optional<std::string> &primaryHR() const { return m_primaryHR; }
    std::optional<double> roomTempC() const { return m_roomTempC; }
    bool rideActive() const { return m_rideActive; }
    // Not observed: telemetry alone refreshes nothing.
    const std::map<std::string, TimedValue> &latestValues() const { return m_latestValues; }
    const std::optional<Notice> &notice() const { return m_notice; }
    // The screen clears it when the athlete dismisses it.
    void setNotice(std::optional<Notice> notice);
    const std::optional<ble::SensorSlot> &scanRole() const { return m_scanRole; }
    const std::vector<ble::DiscoveredPeripheral> &scanResults() const { return m_scanResults; }
    bool spinDownSending() const { return m_spinDownSending; }
    bool spinDownSent() const { return m_spinDownSent; }
    std::optional<core::blecodec::ControlResult> spinDownResult() const { return m_spinDownResult; }
    std::optional<core::blecodec::SpinDownStatus> spinDownStatus() const { return m_spinDownStatus; }

    // ---- queries --------------------------------------------------------------
    RoleState state(ble::SensorSlot slot) const;
    bool isRemembered(ble::SensorSlot slot) const;
    // The slots that have a device, in slot order.
    std::vector<ble::SensorSlot> withDevice() const;
    // The slots the screen lists: the first of every kind, and the others
    // while they hold or remember a device.
    std::vector<ble::SensorSlot> rows() const;
    // The preferred slot of a metric in effect; none is automatic.
    std::optional<ble::SensorSlot> primary(session::Metric metric) const;
    // The slot's fresh values at `now`, or "—".
    std::string valuesLine(ble::SensorSlot slot, runtime::MonotonicTime now) const;
    bool canSpinDown() const;

    // ---- running (DevicesModelEvents.cpp) ------------------------------------
    // Keeps the model current until `stop` is requested or the manager's
    // event stream ends: loads the stored preferences, seeds the slots,
    // follows the Bluetooth state, asks every 5 s whether a ride is active,
    // and applies every device event.
    QCoro::Task<void> run(AppModel &app, std::stop_token stop);
    // Applies an event's own data. True when the slot just connected and its
    // name, transport and capabilities should be pulled from the manager.
    bool apply(const ble::DeviceEvent &event);

    // ---- scanning and assignment (DevicesModelScan.cpp) -----------------------
    // Starts a scan for the slot's kind; the id ends it or picks from it.
    core::Uuid beginScan(ble::SensorSlot slot, AppModel &app);
    // Returns once the manager's scan has stopped (after the stop that was
    // pending, for an id that is no longer current).
    QCoro::Task<void> endScan(core::Uuid scan, AppModel &app);
    QCoro::Task<void> pick(ble::DiscoveredPeripheral peripheral, ble::SensorSlot slot, core::Uuid scan, AppModel &app);
    QCoro::Task<void> forget(ble::SensorSlot slot, AppModel &app);
    // Merges one scan report into the results: a new peripheral at the end,
    // a known one refreshed in place.
    void upsert(ble::DiscoveredPeripheral peripheral);

    // ---- preferences and spin-down (DevicesModelSources.cpp) --------------------
    QCoro::Task<void> setPowerSource(PowerSourceSetting setting, AppModel &app);
    QCoro::Task<void> setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot, AppModel &app);
    // False when the text is no room temperature; a failed save still answers true.
    QCoro::Task<bool> setRoomTemp(std::string text, AppModel &app);
    void resetSpinDown();
    QCoro::Task<void> startSpinDown(AppModel &app);

    // ---- wording (DevicesModelWording.cpp) -------------------------------------
    static std::vector<std::string> capabilityChips(const ble::Capabilities &capabilities);
    static std::optional<std::string> goveeLine(const ble::DiscoveredPeripheral &peripheral);
    static Label controlResultLabel(std::optional<core::blecodec::ControlResult> result);
    // The advertised names of the room thermometers: "GVH5", "GV5" or "Govee_" first.
    static bool isGoveeName(std::string_view name);

    // ---- for QML ----------------------------------------------------------------
    QVariantMap statesForView() const;
    QStringList rememberedForView() const;
    QString centralName() const;
    QString powerSourceName() const;
    QString primaryPowerForView() const;
    QString primaryHRForView() const;
    QVariant roomTempForView() const;
    bool hasNotice() const { return m_notice.has_value(); }
    QString noticeText() const;
    int noticeTone() const;
    QString scanRoleForView() const;
    QVariantList scanResultsForView() const;
    QVariant spinDownResultForView() const;
    QVariant spinDownStatusForView() const;
    Q_INVOKABLE void dismissNotice() { setNotice(std::nullopt); }

signals:
    void statesChanged();
    void rememberedChanged();
    void centralChanged();
    void powerSourceChanged();
    void primaryChanged();
    void roomTempCChanged();
    void rideActiveChanged();
    void noticeChanged();
    void scanRoleChanged();
    void scanResultsChanged();
    void spinDownChanged();
    void canSpinDownChanged();

private:
    // Field writers: each notifies only on change.
    void setStates(std::map<ble::SensorSlot, RoleState> states);
    void setState(ble::SensorSlot slot, RoleState state);
    void setRemembered(std::vector<ble::RememberedDevice> remembered);
    void setCentral(ble::CentralState central);
    void setPowerSourceValue(PowerSourceSetting setting);
    void setPrimaryValues(std::optional<std::string> power, std::optional<std::string> hr);
    void setRoomTempValue(std::optional<double> celsius);
    void setRideActive(bool active);
    void setScanRole(std::optional<ble::SensorSlot> slot);
    void setScanResults(std::vector<ble::DiscoveredPeripheral> results);
    void setSpinDown(bool sending, bool sent, std::optional<core::blecodec::ControlResult> result,
                     std::optional<core::blecodec::SpinDownStatus> status);
    void notifyCanSpinDown();

    void clearValues(ble::SensorSlot slot);

    QCoro::Task<void> seed(ble::DeviceManager &manager);
    QCoro::Task<void> handle(ble::DeviceEvent event, AppModel &app);
    QCoro::Task<void> connected(ble::SensorSlot slot, AppModel &app);
    QCoro::Task<void> releasePrimary(ble::SensorSlot slot, AppModel &app);
    QCoro::Task<void> persist(AppModel &app,
                              std::function<std::vector<ble::RememberedDevice>(std::vector<ble::RememberedDevice>)>
                                  transform);
    void startFollowers(AppModel &app, std::stop_token stop);

    std::map<ble::SensorSlot, RoleState> m_states;
    std::vector<ble::RememberedDevice> m_remembered;
    ble::CentralState m_central = ble::CentralState::unknown;
    PowerSourceSetting m_powerSource = PowerSourceSetting::trainer;
    std::optional<std::string> m_primaryPower;
    std::optional<std::string> m_primaryHR;
    std::optional<double> m_roomTempC;
    bool m_rideActive = false;
    std::map<std::string, TimedValue> m_latestValues;
    std::optional<Notice> m_notice;
    std::optional<ble::SensorSlot> m_scanRole;
    std::vector<ble::DiscoveredPeripheral> m_scanResults;
    bool m_spinDownSending = false;
    bool m_spinDownSent = false;
    std::optional<core::blecodec::ControlResult> m_spinDownResult;
    std::optional<core::blecodec::SpinDownStatus> m_spinDownStatus;
    bool m_lastCanSpinDown = false;

    // The task that collects the current scan's results, and its id.
    std::optional<std::stop_source> m_scanTask;
    // Ends when the current scan's collector has ended.
    std::optional<runtime::Completion<void>> m_scanDone;
    std::optional<core::Uuid> m_scanID;
    // Ends when the most recently ended scan has been stopped.
    std::optional<runtime::Completion<void>> m_stopTask;
};

} // namespace taldo::app
