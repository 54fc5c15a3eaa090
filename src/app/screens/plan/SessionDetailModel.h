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

#include <QCoro/QCoroTask>

#include "api/models/PlanCalendarPlanned.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionPatch.h"
#include "app/models/AppModel.h"
#include "app/models/PlanModel.h"
#include "app/support/ReachabilityWatch.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LocalStructure.h"

#include <optional>
#include <stop_token>
#include <string>

namespace taldo::app {

// The state of the detail pane of one planned session and its commands:
// the cached session and program shown at once, then the server's copy of
// the session; training it, saving its structure to the library, editing it
// and deleting it. Every text, enable and chart the pane shows is a
// property. Main thread.
//
// The pane's own load stops when the model goes; the commands run to their
// end, and write nothing once the model (or the partition) is gone.
class SessionDetailModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(taldo::app::PlanModel *plan READ plan WRITE setPlan NOTIFY planChanged)
    // The planned session shown; its calendar entry is looked up in the plan.
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemChanged)

    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString planLine READ planLine NOTIFY changed)
    // A std::vector<core::WorkoutBlock> for WorkoutBlocksCanvas, or null.
    Q_PROPERTY(QVariant blocks READ blocks NOTIFY changed)
    Q_PROPERTY(bool hasChart READ hasChart NOTIFY changed)
    Q_PROPERTY(QString blocksNote READ blocksNote NOTIFY changed)
    // Tile values: texts, or null for "—".
    Q_PROPERTY(QVariant duration READ duration NOTIFY changed)
    Q_PROPERTY(QVariant tss READ tss NOTIFY changed)
    Q_PROPERTY(QVariant intensity READ intensity NOTIFY changed)
    Q_PROPERTY(bool hasSession READ hasSession NOTIFY changed)
    Q_PROPERTY(QStringList estimateLines READ estimateLines NOTIFY changed)
    Q_PROPERTY(QStringList missingInputs READ missingInputs NOTIFY changed)
    // [{ metric, value, detail }]
    Q_PROPERTY(QVariantList thresholds READ thresholds NOTIFY changed)
    Q_PROPERTY(QString missingThreshold READ missingThreshold NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    // [{ index, title, label }]
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(bool trainEnabled READ trainEnabled NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY changed)
    Q_PROPERTY(QString message READ messageText NOTIFY changed)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY changed)

public:
    struct Message {
        std::string text;
        bool isError = false;
        friend bool operator==(const Message &, const Message &) = default;
    };

    explicit SessionDetailModel(QObject *parent = nullptr);
    ~SessionDetailModel() override;

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);
    PlanModel *plan() const { return m_plan; }
    void setPlan(PlanModel *plan);
    QString itemId() const { return QString::fromStdString(m_item.id); }
    void setItemId(const QString &id);

    // ---- state ------------------------------------------------------------
    const api::PlanCalendarPlanned &item() const { return m_item; }
    const std::optional<api::PlanSession> &session() const { return m_session; }
    const std::optional<core::TrainerProgram> &program() const { return m_program; }
    const std::optional<core::LocalStructure> &structure() const { return m_structure; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    const std::optional<Message> &message() const { return m_message; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing);
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm);

    // ---- operations (awaitable) -------------------------------------------
    // The cached session and program, then the server's copy of the session.
    QCoro::Task<void> load();
    QCoro::Task<void> train();
    QCoro::Task<void> saveToLibrary();
    QCoro::Task<void> remove();
    // Queues the edit unless it changes nothing, then reloads the plan.
    QCoro::Task<void> save(api::PlanSessionPatch patch);
    // Sets `structure` from the session's, when it has one.
    void decodeStructure();

    // ---- for QML ----------------------------------------------------------
    // The first load; later calls do nothing.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    Q_INVOKABLE void startTraining();
    Q_INVOKABLE void startSaving();
    Q_INVOKABLE void startRemoving();
    // The edit form as it opens: { name, day, notes, key }.
    Q_INVOKABLE QVariantMap editForm();
    // The form as saved: queues what changed.
    Q_INVOKABLE void saveForm(const QString &name, const QString &day, const QString &notes, bool key);

    QString dayLabel() const;
    QString title() const;
    QVariantList chips() const;
    QString planLine() const;
    QVariant blocks() const;
    bool hasChart() const;
    QString blocksNote() const;
    QVariant duration() const;
    QVariant tss() const;
    QVariant intensity() const;
    bool hasSession() const { return m_session.has_value(); }
    QStringList estimateLines() const;
    QStringList missingInputs() const;
    QVariantList thresholds() const;
    QString missingThreshold() const;
    QString notes() const;
    QVariantList steps() const;
    bool trainEnabled() const;
    bool saveEnabled() const;
    bool editable() const { return m_item.editable; }
    QString messageText() const;
    bool messageIsError() const { return m_message && m_message->isError; }

signals:
    void appChanged();
    void planChanged();
    void itemChanged();
    // Any state the pane shows.
    void changed();
    // An outcome was put in the pane's last line, the same text again too:
    // the view brings the line into view.
    void told();

private:
    void setSession(std::optional<api::PlanSession> session);
    void setProgram(std::optional<core::TrainerProgram> program);
    void setStructure(std::optional<core::LocalStructure> structure);
    void setLoading(bool loading);
    void setBusy(bool busy);
    void setMessage(std::optional<Message> message);
    void followItem();
    // Runs an operation to its end, past the model's own life if need be.
    void detached(QCoro::Task<void> (SessionDetailModel::*operation)(), const char *name);
    bool online() const;
    bool signedOut() const;
    std::string today() const;

    QPointer<AppModel> m_app;
    QPointer<PlanModel> m_plan;
    api::PlanCalendarPlanned m_item;
    std::optional<api::PlanSession> m_session;
    std::optional<core::TrainerProgram> m_program;
    std::optional<core::LocalStructure> m_structure;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<Message> m_message;
    bool m_editing = false;
    bool m_confirmDelete = false;
    bool m_started = false;
    // The day the edit form's picker opened on.
    std::string m_pickerStart;
    std::stop_source m_loadStop;
    ReachabilityWatch m_online;
};

} // namespace taldo::app
