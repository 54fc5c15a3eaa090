#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/DevicesModel.h"
#include "app/screens/devices/RoomTempCommitter.h"
#include "runtime/Clock.h"

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::app {

// The state of the devices screen: it owns the screen's devices model and
// keeps it fed (restarting the feed when the athlete changes), counts the
// seconds the value lines are read at, holds which sheet is open, and puts
// the screen's rules into what the view binds to. Every action starts a
// main-thread task and returns. Main thread.
class DevicesViewState : public QObject, public RoomTempCommitter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::DevicesModel *devices READ devices CONSTANT)
    // One map per listed slot; see rowFor().
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // The listed slots' ids in order: what the screen repeats over, so that a
    // change of a row keeps its controls, their typing and their focus.
    Q_PROPERTY(QStringList rowSlots READ rowSlots NOTIFY rowsChanged)
    Q_PROPERTY(bool simulated READ simulated NOTIFY appChanged)
    Q_PROPERTY(QString bluetoothText READ bluetoothText NOTIFY bluetoothChanged)
    Q_PROPERTY(bool bluetoothButton READ bluetoothButton NOTIFY bluetoothChanged)
    // { slot, label } for each offered primary source; empty below two.
    Q_PROPERTY(QVariantList powerGroup READ powerGroup NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList hrGroup READ hrGroup NOTIFY rowsChanged)
    // The slot id in effect, or "" for automatic.
    Q_PROPERTY(QString primaryPower READ primaryPower NOTIFY rowsChanged)
    Q_PROPERTY(QString primaryHR READ primaryHR NOTIFY rowsChanged)
    Q_PROPERTY(QString powerExplanation READ powerExplanation NOTIFY powerSourceChanged)
    // The slot the scan sheet is open for, or "".
    Q_PROPERTY(QString scanTarget READ scanTarget WRITE setScanTarget NOTIFY scanTargetChanged)
    Q_PROPERTY(bool showSpinDown READ showSpinDown WRITE setShowSpinDown NOTIFY showSpinDownChanged)
    // The screen's words: heading, simulated, subtitle, sensors, addAnother,
    // settings, close, broadcast, forget, spinDown, spinDownNote, values, priorityTitle, pickerTitle, meter, trainer,
    // primaryTitle, automatic, closing, powerTitle, hrTitle, powerRule, hrRule.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // Changes once a second while the screen is shown.
    Q_PROPERTY(qint64 tick READ tick NOTIFY tickChanged)

public:
    // Opens the system's Bluetooth settings; none hides the button.
    using SettingsOpener = std::function<void()>;

    explicit DevicesViewState(QObject *parent = nullptr);
    ~DevicesViewState() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    DevicesModel *devices() const { return m_devices.get(); }
    const std::shared_ptr<DevicesModel> &model() const { return m_devices; }
    QVariantList rows() const;
    QStringList rowSlots() const;
    // The map of one slot, as in `rows`.
    Q_INVOKABLE QVariantMap row(const QString &slot) const;
    bool simulated() const { return m_app && m_app->isSimulated(); }
    QString bluetoothText() const;
    bool bluetoothButton() const;
    QVariantList powerGroup() const;
    QVariantList hrGroup() const;
    QString primaryPower() const;
    QString primaryHR() const;
    QString powerExplanation() const;
    QString scanTarget() const { return m_scanTarget; }
    void setScanTarget(const QString &slot);
    bool showSpinDown() const { return m_showSpinDown; }
    void setShowSpinDown(bool show);
    qint64 tick() const { return m_tick; }
    static QVariantMap texts();
    void setSettingsOpener(std::optional<SettingsOpener> opener);

    // The slot's fresh values now.
    Q_INVOKABLE QString valuesLine(const QString &slot) const;
    Q_INVOKABLE void forget(const QString &slot);
    Q_INVOKABLE void setPrimary(const QString &metric, const QString &slot);
    Q_INVOKABLE void setPowerSource(const QString &setting);
    // { chainring, cog } or undefined, for the named trainer.
    Q_INVOKABLE void saveGear(const QString &trainer, const QVariant &gear);
    Q_INVOKABLE void openBluetoothSettings();

    QCoro::Task<bool> commitRoomTemp(std::string text) override;

signals:
    void appChanged();
    void rowsChanged();
    void bluetoothChanged();
    void powerSourceChanged();
    void scanTargetChanged();
    void showSpinDownChanged();
    void tickChanged();

private:
    QVariantMap rowFor(ble::SensorSlot slot, const std::vector<ble::SensorSlot> &rows) const;
    QVariantList groupOf(session::Metric metric) const;
    void restartFeed();
    void stopTasks();
    // Starts `body` with the model and the app model kept for as long as it runs.
    void perform(std::function<QCoro::Task<void>(DevicesModel &, AppModel &)> body, std::string_view name);

    QPointer<AppModel> m_app;
    std::shared_ptr<DevicesModel> m_devices;
    QString m_scanTarget;
    bool m_showSpinDown = false;
    qint64 m_tick = 0;
    std::optional<SettingsOpener> m_opener;
    std::optional<std::stop_source> m_feed;
    std::optional<std::stop_source> m_clock;
    QMetaObject::Connection m_athleteConnection;
};

} // namespace taldo::app
