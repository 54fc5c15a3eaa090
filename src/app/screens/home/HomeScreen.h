#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/HomeModel.h"
#include "app/screens/home/HomeView.h"

#include <memory>
#include <optional>
#include <stop_token>

namespace taldo::app {

// What the home screen shows and does, for its view: it owns the screen's
// home model, loads it when shown and 30 s after each load (at once again
// when the athlete changes, and as soon as a pull has stored what it
// fetched), and hands every text, tone and enabled state to the view as
// plain values. Main thread.
class HomeScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY viewChanged)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY viewChanged)
    // {text, tone}, or null.
    Q_PROPERTY(QVariant headerChip READ headerChip NOTIFY viewChanged)
    // ---- today card ----
    Q_PROPERTY(QString todayLabel READ todayLabel NOTIFY viewChanged)
    Q_PROPERTY(QVariant freshnessChip READ freshnessChip NOTIFY viewChanged)
    // "none", "planned" or "done".
    Q_PROPERTY(QString body READ body NOTIFY viewChanged)
    // Without a session: its text and "Iniciar libre".
    Q_PROPERTY(bool invitationShown READ invitationShown NOTIFY viewChanged)
    Q_PROPERTY(QString noSessionText READ noSessionText NOTIFY viewChanged)
    // With one: title, chips, tiles and the button row.
    Q_PROPERTY(bool sessionShown READ sessionShown NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY viewChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY viewChanged)
    // A std::vector<core::WorkoutBlock> for the block chart, or null without a program.
    Q_PROPERTY(QVariant blocks READ blocks NOTIFY viewChanged)
    Q_PROPERTY(bool blocksShown READ blocksShown NOTIFY viewChanged)
    Q_PROPERTY(QString programNote READ programNote NOTIFY viewChanged)
    Q_PROPERTY(bool programNoteShown READ programNoteShown NOTIFY viewChanged)
    // "Abrir en revavez".
    Q_PROPERTY(bool openShown READ openShown NOTIFY viewChanged)
    Q_PROPERTY(bool openEnabled READ openEnabled NOTIFY viewChanged)
    // "Ver resultados".
    Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY viewChanged)
    Q_PROPERTY(QString message READ message NOTIFY viewChanged)
    Q_PROPERTY(bool messageShown READ messageShown NOTIFY viewChanged)
    // ---- week card ----
    Q_PROPERTY(bool weekShown READ weekShown NOTIFY viewChanged)
    Q_PROPERTY(QVariant weekValue READ weekValue NOTIFY viewChanged)
    Q_PROPERTY(QString weekChip READ weekChip NOTIFY viewChanged)
    Q_PROPERTY(QString sessionsLine READ sessionsLine NOTIFY viewChanged)
    Q_PROPERTY(QString tssLine READ tssLine NOTIFY viewChanged)
    Q_PROPERTY(bool tssLineShown READ tssLineShown NOTIFY viewChanged)
    // "Cumplimiento faltante: sin calendario en caché."
    Q_PROPERTY(bool weekNoteShown READ weekNoteShown NOTIFY viewChanged)
    // ---- sync card ----
    Q_PROPERTY(QVariantMap onlineChip READ onlineChip NOTIFY viewChanged)
    Q_PROPERTY(QString pendingWrites READ pendingWrites NOTIFY viewChanged)
    Q_PROPERTY(QString blockedWrites READ blockedWrites NOTIFY viewChanged)
    Q_PROPERTY(bool blockedShown READ blockedShown NOTIFY viewChanged)
    Q_PROPERTY(QString lastPull READ lastPull NOTIFY viewChanged)
    Q_PROPERTY(bool guestNoteShown READ guestNoteShown NOTIFY viewChanged)
    // ---- devices card: {id, name, slot, battery (or null), batteryShown, chip} ----
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY viewChanged)
    // "Ninguno recordado todavía."
    Q_PROPERTY(bool devicesNoteShown READ devicesNoteShown NOTIFY viewChanged)
    // ---- metabolic card ----
    Q_PROPERTY(bool metabolicShown READ metabolicShown NOTIFY viewChanged)
    Q_PROPERTY(QString metabolicChip READ metabolicChip NOTIFY viewChanged)
    Q_PROPERTY(QVariantList metabolicTiles READ metabolicTiles NOTIFY viewChanged)
    Q_PROPERTY(QString archetype READ archetype NOTIFY viewChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY viewChanged)
    Q_PROPERTY(QString metabolicNote READ metabolicNote NOTIFY viewChanged)
    // The note's chip beside the archetype.
    Q_PROPERTY(bool metabolicNoteShown READ metabolicNoteShown NOTIFY viewChanged)
    Q_PROPERTY(QString metabolicEmpty READ metabolicEmpty NOTIFY viewChanged)
    // Without a profile: its note and "Ir a Tests".
    Q_PROPERTY(bool metabolicEmptyShown READ metabolicEmptyShown NOTIFY viewChanged)

public:
    explicit HomeScreen(QObject *parent = nullptr);
    ~HomeScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    HomeModel *model() const { return m_home.get(); }

    QString greeting() const;
    QString dateLine() const;
    QVariant headerChip() const;
    QString todayLabel() const;
    QVariant freshnessChip() const;
    QString body() const;
    bool invitationShown() const { return todayParts().invitation; }
    QString noSessionText() const;
    bool sessionShown() const { return todayParts().session; }
    QString title() const;
    QVariantList chips() const;
    QVariantList tiles() const;
    QVariant blocks() const;
    bool blocksShown() const { return todayParts().blocks; }
    QString programNote() const;
    bool programNoteShown() const { return todayParts().programNote; }
    bool openShown() const { return todayParts().open; }
    bool openEnabled() const;
    bool resultsShown() const { return todayParts().results; }
    QString message() const;
    bool messageShown() const { return !message().isEmpty(); }
    bool weekShown() const;
    QVariant weekValue() const;
    QString weekChip() const;
    QString sessionsLine() const;
    QString tssLine() const;
    bool tssLineShown() const { return !tssLine().isEmpty(); }
    bool weekNoteShown() const { return !weekShown(); }
    QVariantMap onlineChip() const;
    QString pendingWrites() const;
    QString blockedWrites() const;
    bool blockedShown() const;
    QString lastPull() const;
    bool guestNoteShown() const;
    QVariantList deviceRows() const;
    bool devicesNoteShown() const { return !m_home || m_home->devices().empty(); }
    bool metabolicShown() const;
    QString metabolicChip() const;
    QVariantList metabolicTiles() const;
    QString archetype() const;
    QString explanation() const;
    QString metabolicNote() const;
    bool metabolicNoteShown() const { return metabolicShown() && !metabolicNote().isEmpty(); }
    QString metabolicEmpty() const;
    bool metabolicEmptyShown() const { return !metabolicShown(); }

    Q_INVOKABLE void shown();
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void openInTrainer();
    Q_INVOKABLE void startFree();
    Q_INVOKABLE void showResults();
    Q_INVOKABLE void openSync();
    Q_INVOKABLE void openDevices();
    Q_INVOKABLE void openTests();
    // The colour of the week's compliance in a scheme.
    Q_INVOKABLE QColor weekColor(int scheme) const;

signals:
    void appChanged();
    void viewChanged();

private:
    void restart();
    void stopLoads();
    void pullFinished();
    bool signedOut() const;
    core::Instant now() const;
    HomeView::Body bodyKind() const;
    HomeView::TodayParts todayParts() const;

    QPointer<AppModel> m_app;
    std::unique_ptr<HomeModel> m_home;
    std::optional<std::stop_source> m_reload;
    // The loads' wait between two loads, while it runs: a pull that lands
    // cuts it short.
    std::optional<std::stop_source> m_wait;
    // A pull landed while a load ran: the next load starts as that one ends.
    bool m_loadAgain = false;
    bool m_shown = false;
};

} // namespace taldo::app
