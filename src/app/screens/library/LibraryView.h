#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"
#include "app/models/LaunchCheck.h"
#include "app/models/LibraryModel.h"
#include "app/screens/library/ScheduleSheet.h"
#include "app/screens/library/ExportSheet.h"
#include "app/screens/library/OperationCounter.h"
#include "core/structure/LibraryWorkout.h"
#include "core/support/Uuid.h"
#include "design/ChipTone.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {
class FileThread;
}

namespace taldo::app {

class WorkoutListModel;

// The library screen: the list column (search, folders, workout rows) and
// the detail column (the editor of an open draft, the detail of the
// selected workout, or a hint), with the state both share: the schedule
// sheet's workout, the workout awaiting a delete confirmation, the launch
// check of the selection, the notice of the last import or export (its
// failure, in the alert tone, or what a written file left out, in the
// neutral tone), and the action held back while the open draft has unsaved
// changes.
//
// Home: the main thread; one per shown screen. The library loads keyed by
// the athlete, and the launch check keyed by launchKey(); both stop with
// the screen. Saves, deletes, imports, exports and the refresh after a new
// search text run to their end on their own; what the screen must show of
// them is dropped when it has gone.
class LibraryView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LibraryViewModel)

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::LibraryModel *library READ library NOTIFY appChanged)
    Q_PROPERTY(QAbstractItemModel *rows READ rows NOTIFY appChanged)
    // Each: { title, folder (null for all), chosen, icon }.
    Q_PROPERTY(QVariantList folderRows READ folderRows NOTIFY folderRowsChanged)
    Q_PROPERTY(QString messageLine READ messageLineText NOTIFY messageLineChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageLineChanged)
    // The message line's tone (Design.Tone): a failure's alert, or a notice's neutral.
    Q_PROPERTY(int messageTone READ messageToneValue NOTIFY messageLineChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY listChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedDescription READ selectedDescription NOTIFY selectionChanged)
    // Each: { text, tone }.
    Q_PROPERTY(QVariantList selectedChips READ selectedChips NOTIFY selectionChanged)
    Q_PROPERTY(QString revisionLabel READ revisionLabelText NOTIFY selectionChanged)
    Q_PROPERTY(QVariant selectedStructure READ selectedStructure NOTIFY selectionChanged)
    Q_PROPERTY(QString stepsText READ stepsTextValue NOTIFY selectionChanged)
    Q_PROPERTY(bool showsSteps READ showsSteps NOTIFY selectionChanged)
    Q_PROPERTY(QString ftpText READ ftpTextValue NOTIFY selectionChanged)
    Q_PROPERTY(bool canTrain READ canTrain NOTIFY launchChanged)
    Q_PROPERTY(QString launchText READ launchText NOTIFY launchChanged)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(bool isDeleting READ isDeleting NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteTitleText READ deleteTitleText NOTIFY deletingChanged)
    Q_PROPERTY(taldo::app::ScheduleSheet *scheduleSheet READ scheduleSheet NOTIFY schedulingChanged)

public:
    struct Chip {
        std::string text;
        design::ChipTone tone;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

    // The actions that would drop an open draft.
    struct PendingAction {
        enum class Kind { select, newWorkout, importFile, cancel };
        Kind kind;
        std::optional<core::Uuid> id; // of `select`
        friend bool operator==(const PendingAction &, const PendingAction &) = default;
    };

    static constexpr std::string_view emptyHint = "Elige un entrenamiento o crea uno nuevo.";
    static constexpr std::string_view deleteMessage = "Las sesiones ya grabadas conservan su programa.";

    explicit LibraryView(QObject *parent = nullptr);
    ~LibraryView() override;

    // ---- rules -------------------------------------------------------------
    // The chip text of a workout's origin: "incluido" for a built-in seed,
    // else "propio", "zwo", "mrc", "erg", "fit" or "taldo".
    static std::string originLabel(const core::LibraryWorkout &workout);
    // The identity of the launch check: empty without a selection, else the
    // id, the revision and the FTP (0 without one) as "<ID>-<rev>-<ftp>",
    // the FTP always with a fraction or an exponent ("250.0").
    static std::string launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp);
    // The model's error wins over the screen's notice, even when empty.
    static std::optional<std::string> messageLine(const std::optional<std::string> &error,
                                                  const std::optional<std::string> &notice);
    // The tone of that line: the model's error is a failure; else the notice's own.
    static design::ChipTone messageTone(const std::optional<std::string> &error, design::ChipTone noticeTone);
    // Shown under an empty list once the first load has finished.
    static std::optional<std::string> emptyListText(bool loaded, bool listEmpty, std::string_view query);
    // No row is highlighted while a draft is open.
    static bool highlighted(const std::optional<core::Uuid> &selectedId, const core::Uuid &id, bool draftOpen);
    // The origin, then the first two tags.
    static std::vector<Chip> rowChips(const core::LibraryWorkout &workout);
    // A row as the screen reader says it: its name, its estimate line and
    // its chips, in that order.
    static std::string spokenRow(std::string_view name, std::string_view estimate, const std::vector<Chip> &chips);
    // The origin, the folder when there is one, then every tag.
    static std::vector<Chip> detailChips(const core::LibraryWorkout &workout);
    static QVariantList chipsValue(const std::vector<Chip> &chips);
    static std::string revisionLabel(std::int64_t revision) { return "Revisión " + std::to_string(revision); }
    static std::string ftpText(std::optional<double> ftp);
    // The steps in the workout text language; none when the text cannot hold them.
    static std::optional<std::string> stepsText(const core::LocalStructure &structure);
    static std::string deleteTitle(std::string_view name);

    // ---- state -------------------------------------------------------------
    AppModel *app() const { return m_app; }
    // Builds the library model on the first app model given.
    void setApp(AppModel *app);
    LibraryModel *library() const { return m_library.get(); }
    QAbstractItemModel *rows() const;
    const std::optional<core::LibraryWorkout> &deleting() const { return m_deleting; }
    ScheduleSheet *scheduleSheet() const { return m_scheduling.get(); }
    const std::optional<LaunchCheck> &launch() const { return m_launch; }
    const std::optional<std::string> &notice() const { return m_notice; }
    design::ChipTone noticeTone() const { return m_noticeTone; }
    const std::optional<PendingAction> &pending() const { return m_pending; }
    std::string launchKey() const;

    // How many operations this screen started are still running, also after
    // it has gone (the count outlives it).
    std::shared_ptr<const int> runningOperations() const { return m_running.count(); }

    // Runs the action, or holds it back while the draft has unsaved changes.
    void guarded(PendingAction action);
    void perform(PendingAction action);

    // ---- for QML -----------------------------------------------------------
    QVariantList folderRows() const;
    QString messageLineText() const;
    bool hasMessage() const;
    int messageToneValue() const;
    QString emptyText() const;
    bool hasSelection() const;
    QString selectedName() const;
    QString selectedDescription() const;
    QVariantList selectedChips() const;
    QString revisionLabelText() const;
    QVariant selectedStructure() const;
    QString stepsTextValue() const;
    bool showsSteps() const;
    QString ftpTextValue() const;
    bool canTrain() const;
    QString launchText() const;
    bool hasPending() const { return m_pending.has_value(); }
    bool isDeleting() const { return m_deleting.has_value(); }
    QString deleteTitleText() const;

    // Starts loading and checking: the screen is shown.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void select(const QString &workoutId);
    Q_INVOKABLE void newWorkout();
    Q_INVOKABLE void importWorkout();
    Q_INVOKABLE void chooseFolder(const QVariant &folder);
    // The editor's two actions.
    Q_INVOKABLE void saveDraft();
    Q_INVOKABLE void cancelEditing();
    // The unsaved-changes card: "Volver", "Descartar", "Guardar".
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void discard();
    Q_INVOKABLE void saveAndContinue();
    // The detail pane's actions on the selected workout.
    Q_INVOKABLE void train();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void requestSchedule();
    Q_INVOKABLE void closeSchedule();
    Q_INVOKABLE void requestDelete();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void dismissDelete();
    // 0: ZWO, 1: JSON.
    Q_INVOKABLE void exportAs(int format);

signals:
    void appChanged();
    void folderRowsChanged();
    void messageLineChanged();
    void listChanged();
    void selectionChanged();
    void launchChanged();
    void pendingChanged();
    void deletingChanged();
    void schedulingChanged();
    void noticeChanged();

private:
    void setLaunch(std::optional<LaunchCheck> launch);
    void setNotice(std::optional<std::string> notice, design::ChipTone tone = design::ChipTone::bad);
    void setPending(std::optional<PendingAction> pending);
    void setDeleting(std::optional<core::LibraryWorkout> workout);
    void startLoad();
    void restartLaunchCheck();
    void importFile();
    void refreshAfterSearch();
    void selectionMayHaveChanged();

    OperationCounter m_running;
    QPointer<AppModel> m_app;
    std::shared_ptr<LibraryModel> m_library;
    std::unique_ptr<WorkoutListModel> m_rows;
    std::shared_ptr<sync::FileThread> m_files;
    std::unique_ptr<ScheduleSheet> m_scheduling;
    std::optional<core::LibraryWorkout> m_deleting;
    std::optional<LaunchCheck> m_launch;
    std::optional<std::string> m_notice;
    design::ChipTone m_noticeTone = design::ChipTone::bad;
    std::optional<PendingAction> m_pending;
    bool m_appeared = false;
    std::stop_source m_loadStop;
    std::stop_source m_launchStop;
    std::string m_launchKey;
    // The detail shown, to notify only when it changes.
    std::optional<core::LibraryWorkout> m_shown;
};

} // namespace taldo::app
