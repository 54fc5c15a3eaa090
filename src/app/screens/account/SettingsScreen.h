#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/support/TrainingPreferences.h"

#include <optional>
#include <stop_token>
#include <string>

namespace taldo::app {

// The settings screen's state and actions, for its view (in the main window
// and in the settings window alike): the account, the theme, the training
// preferences of the open partition (each change saved at once, only its
// rows), the endpoint overrides and the masked public key. Main thread.
//
// Preferences are saved only to the partition they were loaded from, and
// only for the athlete's own edits: a load writes nothing, neither rows nor
// endpoint overrides.
class SettingsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    // A ride holds the account: it records, or it is attached or starting
    // and not yet running (a sign-out then would wait for its end). Null
    // follows the ride host; a test may set it.
    Q_PROPERTY(QVariant recording READ recordingValue WRITE setRecording NOTIFY viewChanged)
    Q_PROPERTY(QString accountText READ accountText NOTIFY viewChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY viewChanged)
    // {shown, text, tone}: "Bloqueada" for a locked account.
    Q_PROPERTY(QVariantMap lockedChip READ lockedChip NOTIFY viewChanged)
    Q_PROPERTY(bool signedOut READ signedOut NOTIFY viewChanged)
    Q_PROPERTY(QString accountNote READ accountNote NOTIFY viewChanged)
    Q_PROPERTY(bool accountNoteShown READ accountNoteShown NOTIFY viewChanged)
    // "Iniciar sesión" or "Cerrar sesión", whichever is shown.
    Q_PROPERTY(bool accountEnabled READ accountEnabled NOTIFY viewChanged)
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY viewChanged)
    Q_PROPERTY(QStringList themeLabels READ themeLabels CONSTANT)
    Q_PROPERTY(QStringList pauseLabels READ pauseLabels CONSTANT)
    Q_PROPERTY(QStringList modeLabels READ modeLabels CONSTANT)
    Q_PROPERTY(QStringList powerSourceLabels READ powerSourceLabels CONSTANT)
    Q_PROPERTY(QStringList powerMatchLabels READ powerMatchLabels CONSTANT)
    Q_PROPERTY(QStringList dropLabels READ dropLabels CONSTANT)
    Q_PROPERTY(int pausePolicy READ pausePolicy WRITE setPausePolicy NOTIFY viewChanged)
    Q_PROPERTY(int maxEffortMode READ maxEffortMode WRITE setMaxEffortMode NOTIFY viewChanged)
    Q_PROPERTY(double maxEffortValue READ maxEffortValue NOTIFY viewChanged)
    Q_PROPERTY(QString maxEffortText READ maxEffortText NOTIFY viewChanged)
    Q_PROPERTY(int powerSource READ powerSource WRITE setPowerSource NOTIFY viewChanged)
    Q_PROPERTY(int powerMatch READ powerMatch WRITE setPowerMatch NOTIFY viewChanged)
    Q_PROPERTY(int dropPolicy READ dropPolicy WRITE setDropPolicy NOTIFY viewChanged)
    Q_PROPERTY(bool audio READ audio WRITE setAudio NOTIFY viewChanged)
    Q_PROPERTY(int retentionDays READ retentionDays NOTIFY viewChanged)
    Q_PROPERTY(QString retentionText READ retentionText NOTIFY viewChanged)
    // {action, label, placeholder, text} per keyboard action.
    Q_PROPERTY(QVariantList shortcutRows READ shortcutRows NOTIFY viewChanged)
    Q_PROPERTY(QString apiBase READ apiBase NOTIFY viewChanged)
    Q_PROPERTY(QString supabaseURL READ supabaseURL NOTIFY viewChanged)
    Q_PROPERTY(QString apiBasePlaceholder READ apiBasePlaceholder NOTIFY appChanged)
    Q_PROPERTY(QString supabasePlaceholder READ supabasePlaceholder NOTIFY appChanged)
    Q_PROPERTY(QString anonKeyMask READ anonKeyMask NOTIFY appChanged)
    Q_PROPERTY(bool restartNeeded READ restartNeeded NOTIFY viewChanged)
    // {shown, text, tone}: "Requiere reiniciar" while restartNeeded.
    Q_PROPERTY(QVariantMap restartChip READ restartChip NOTIFY viewChanged)

public:
    explicit SettingsScreen(QObject *parent = nullptr);
    ~SettingsScreen() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    bool recording() const;
    QVariant recordingValue() const { return m_recording ? QVariant(*m_recording) : QVariant(); }
    void setRecording(const QVariant &recording);
    const TrainingPreferences &prefs() const { return m_prefs; }
    bool loaded() const { return m_loadedFor.has_value(); }

    QString accountText() const;
    bool locked() const;
    QVariantMap lockedChip() const;
    bool signedOut() const;
    QString accountNote() const;
    bool accountNoteShown() const { return !accountNote().isEmpty(); }
    bool accountEnabled() const;
    int themeIndex() const;
    QStringList themeLabels() const;
    QStringList pauseLabels() const;
    QStringList modeLabels() const;
    QStringList powerSourceLabels() const;
    QStringList powerMatchLabels() const;
    QStringList dropLabels() const;
    int pausePolicy() const;
    void setPausePolicy(int index);
    int maxEffortMode() const;
    void setMaxEffortMode(int index);
    double maxEffortValue() const { return m_prefs.maxEffort.value; }
    QString maxEffortText() const;
    int powerSource() const;
    void setPowerSource(int index);
    int powerMatch() const { return m_prefs.powerMatch ? 0 : 1; }
    void setPowerMatch(int index);
    int dropPolicy() const;
    void setDropPolicy(int index);
    bool audio() const { return m_prefs.audio; }
    void setAudio(bool audio);
    int retentionDays() const { return static_cast<int>(m_prefs.retentionDays); }
    QString retentionText() const;
    // One row per ride action; its key texts as the athlete reads them ("Ctrl+" for the held modifier).
    QVariantList shortcutRows() const;
    QString apiBase() const { return QString::fromStdString(m_apiBase); }
    QString supabaseURL() const { return QString::fromStdString(m_supabaseURL); }
    QString apiBasePlaceholder() const;
    QString supabasePlaceholder() const;
    QString anonKeyMask() const;
    bool restartNeeded() const;
    QVariantMap restartChip() const;

    // One step of a stepper: +1 up, -1 down; stops at the bounds.
    Q_INVOKABLE void stepMaxEffort(int direction);
    Q_INVOKABLE void stepRetention(int direction);
    // A typed key text, a leading "Ctrl+" stored as the modifier mark.
    Q_INVOKABLE void setShortcut(const QString &action, const QString &text);
    Q_INVOKABLE void resetShortcuts();
    // An edit of an endpoint field by the athlete: shown and stored.
    Q_INVOKABLE void editApiBase(const QString &text);
    Q_INVOKABLE void editSupabaseURL(const QString &text);
    Q_INVOKABLE void chooseTheme(int index);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();
    // (Re)loads for the current athlete; the view calls it when shown.
    Q_INVOKABLE void load();

signals:
    void appChanged();
    void viewChanged();

private:
    void change(TrainingPreferences next);

    QPointer<AppModel> m_app;
    std::optional<bool> m_recording;
    TrainingPreferences m_prefs;
    std::optional<std::string> m_loadedFor;
    std::string m_apiBase;
    std::string m_supabaseURL;
    std::optional<std::stop_source> m_load;
};

} // namespace taldo::app
