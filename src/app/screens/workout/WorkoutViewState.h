#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/screens/cockpit/Cockpit.h"
#include "app/screens/cockpit/ZoneBand.h"
#include "app/screens/workout/BannerItem.h"
#include "app/screens/workout/ConfirmBar.h"
#include "app/screens/workout/ControlsBar.h"
#include "app/screens/workout/KeyMonitor.h"
#include "app/screens/workout/LowBattery.h"
#include "app/screens/workout/RideHeader.h"
#include "app/screens/workout/TileChoices.h"
#include "app/session/SessionModel.h"
#include "app/support/TrainingPreferences.h"
#include "design/WorkoutLayout.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWindow;

namespace taldo::app {

// The ride screen's state and operations: which content shows (the set-up
// screen, the start-up indicator or the cockpit), the athlete's ride
// preferences as loaded and changed here, the finish question, the chosen
// tile sources, the low-battery announcements, the queued launch, the keys,
// and every face of the cockpit for the displayed snapshot. The cockpit
// reports the measured heights of its banner column, confirm bar and header;
// the layout is computed from the frame without padding and those heights
// (the header's beyond its one line), and each face notifies only when it
// really changed. Main thread.
class WorkoutViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::SessionModel *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(int content READ contentIndex NOTIFY contentChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen WRITE setFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(int confirm READ confirmIndex NOTIFY confirmChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(bool cadenceInfoOpen READ cadenceInfoOpen WRITE setCadenceInfoOpen NOTIFY cadenceInfoOpenChanged)
    Q_PROPERTY(QSizeF frameSize READ frameSize WRITE setFrameSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal bannersHeight READ bannersHeight WRITE setBannersHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal confirmHeight READ confirmHeight WRITE setConfirmHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal headerHeight READ headerHeight WRITE setHeaderHeight NOTIFY layoutChanged)
    Q_PROPERTY(qreal padding READ padding NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap layout READ layoutMap NOTIFY layoutChanged)
    Q_PROPERTY(taldo::app::Cockpit *cockpit READ cockpit CONSTANT)
    Q_PROPERTY(QVariantMap header READ headerMap NOTIFY headerChanged)
    Q_PROPERTY(QVariantList banners READ bannersList NOTIFY bannersChanged)
    Q_PROPERTY(QVariantMap controls READ controlsMap NOTIFY controlsChanged)
    Q_PROPERTY(QVariantMap confirmBar READ confirmBarMap NOTIFY confirmBarChanged)
    Q_PROPERTY(taldo::app::ZoneBand hrBand READ hrBand NOTIFY hrBandChanged)
    Q_PROPERTY(QString legend READ legend NOTIFY legendChanged)

public:
    enum class Content { setup, starting, cockpit };

    explicit WorkoutViewState(QObject *parent = nullptr);
    ~WorkoutViewState() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    SessionModel *session() const { return m_session; }
    void setSession(SessionModel *session);

    Content content() const { return m_content; }
    int contentIndex() const { return static_cast<int>(m_content); }
    const TrainingPreferences &prefs() const { return m_prefs; }
    bool isFullScreen() const { return m_isFullScreen; }
    void setFullScreen(bool fullScreen);
    Confirm confirm() const { return m_confirm; }
    int confirmIndex() const { return static_cast<int>(m_confirm); }
    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);
    bool cadenceInfoOpen() const { return m_cadenceInfoOpen; }
    void setCadenceInfoOpen(bool open);
    QSizeF frameSize() const { return m_frameSize; }
    void setFrameSize(QSizeF size);
    qreal bannersHeight() const { return m_bannersHeight; }
    void setBannersHeight(qreal height);
    qreal confirmHeight() const { return m_confirmHeight; }
    void setConfirmHeight(qreal height);
    qreal headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(qreal height);
    qreal padding() const { return m_isFullScreen ? 28 : 20; }
    const design::WorkoutLayout &layout() const { return m_layout; }
    const TileChoices::Map &choices() const { return m_choices; }
    Cockpit *cockpit() { return &m_cockpit; }
    const std::optional<RideHeader> &header() const { return m_header; }
    const std::vector<BannerItem> &banners() const { return m_banners; }
    const std::optional<ControlsBar> &controls() const { return m_controls; }
    const KeyMonitor &keys() const { return m_keys; }
    const RideWindowBox &rideWindow() const { return *m_rideWindow; }

    QVariantMap layoutMap() const;
    QVariantMap headerMap() const;
    QVariantList bannersList() const;
    QVariantMap controlsMap() const;
    QVariantMap confirmBarMap() const;
    ZoneBand hrBand() const { return m_hrBand; }
    QString legend() const { return m_legend; }

    // ---- operations ---------------------------------------------------------
    void perform(ShortcutAction action);
    void seedChoices();
    void cycle(session::Channel channel);
    // Applies a change to the preferences and saves the rows it changed in
    // the background; a failed save is only logged.
    void updatePrefs(const std::function<void(TrainingPreferences &)> &change);
    // The settings sheet's change: the preferences become `next`, and the power
    // source, power match and sound that differ reach the ride at once.
    void changePrefs(TrainingPreferences next);
    void toggleSound();
    void togglePowerMatch(bool on);
    void announceLowBattery(const session::Snapshot &snapshot);
    // The preferences become `prefs`, stored by the caller.
    void setPrefs(TrainingPreferences prefs);
    // Loads the stored preferences when a partition is open, then seeds the choices.
    void loadPrefs();
    // Takes a queued launch once: starts it, or refuses it while a ride is attached.
    void takeLaunch();

    // ---- from the view --------------------------------------------------------
    Q_INVOKABLE void press(int command);
    Q_INVOKABLE void pick(int option);
    Q_INVOKABLE void confirmPress(int command);
    Q_INVOKABLE void bannerAction(int index);
    Q_INVOKABLE void powerMatchPressed();
    Q_INVOKABLE void tileTapped(int channel);
    // The cockpit's own key handler, the second path to the same decision;
    // an Escape left over answers the finish question "Seguir" ("Cancelar").
    Q_INVOKABLE bool keyPressed(int key, const QString &text, int modifiers, bool autoRepeat);
    // The window the cockpit is shown in, as its window accessor reports it.
    Q_INVOKABLE void setRideWindow(QWindow *window);

signals:
    void appChanged();
    void sessionChanged();
    void contentChanged();
    void prefsChanged();
    void isFullScreenChanged();
    void confirmChanged();
    void showSettingsChanged();
    void cadenceInfoOpenChanged();
    void layoutChanged();
    void headerChanged();
    void bannersChanged();
    void controlsChanged();
    void confirmBarChanged();
    void hrBandChanged();
    void legendChanged();

private:
    void setConfirm(Confirm confirm);
    void save(const TrainingPreferences &previous);
    void refresh();
    void refreshCockpit();
    void relayout();
    // Takes a measured height into `slot`, laying out again when it changed.
    void setMeasured(qreal &slot, qreal height);
    // The content the ride host calls for; true when it changed (notified by the caller).
    bool updateContent();
    void updateConfirmBar();

    QPointer<AppModel> m_app;
    QPointer<SessionModel> m_session;
    std::vector<QMetaObject::Connection> m_appLinks;
    std::vector<QMetaObject::Connection> m_sessionLinks;

    Content m_content = Content::setup;
    TrainingPreferences m_prefs;
    bool m_isFullScreen = false;
    Confirm m_confirm = Confirm::none;
    bool m_showSettings = false;
    bool m_cadenceInfoOpen = false;
    QSizeF m_frameSize;
    qreal m_bannersHeight = 0;
    qreal m_confirmHeight = 0;
    qreal m_headerHeight = 0;
    design::WorkoutLayout m_layout;
    TileChoices::Map m_choices;
    LowBattery m_lowBattery;
    std::optional<std::vector<session::SensorView>> m_announcedSensors;

    Cockpit m_cockpit;
    std::optional<core::TrainerProgram> m_program;
    core::LiveRules m_rules = core::LiveRules::defaults();
    std::optional<RideHeader> m_header;
    std::vector<BannerItem> m_banners;
    std::optional<ControlsBar> m_controls;
    std::optional<ConfirmBar> m_confirmBar;
    ZoneBand m_hrBand;
    QString m_legend;

    std::shared_ptr<RideWindowBox> m_rideWindow = std::make_shared<RideWindowBox>();
    KeyMonitor m_keys;
};

} // namespace taldo::app
