#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "api/Problem.h"
#include "api/models/ActivityFuelOut.h"
#include "api/models/CalibEvaluationOut.h"
#include "api/models/CalibRegisteredOut.h"
#include "api/models/MetabolicFitIn.h"
#include "api/models/MetabolicOut.h"
#include "api/models/MetabolicProfileOut.h"
#include "api/models/TrainerRideDetailOut.h"
#include "app/models/UploadState.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::app {

class AppModel;

// The model of the results screen: one finished ride (its record, summary,
// upload state and what the platform says of it) or, without a selected
// ride, the history of finished rides. While an upload runs it re-reads the
// ride and its outbox item every 2 s. Main thread.
//
// Every observable change emits changed(); a write of an equal value emits
// nothing, except `message`, which notifies on every write.
class ResultsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    struct Message {
        std::string text;
        bool isError = false;
        friend bool operator==(const Message &, const Message &) = default;
    };

    static constexpr std::chrono::seconds pollInterval{2};

    explicit ResultsModel(QObject *parent = nullptr);
    ~ResultsModel() override;

    // ---- observable state ---------------------------------------------------
    const std::optional<store::RideRecord> &record() const { return m_record; }
    const std::optional<store::RideSummary> &summary() const { return m_summary; }
    const std::vector<store::RideRecord> &history() const { return m_history; }
    bool loaded() const { return m_loaded; }
    const std::optional<api::TrainerRideDetailOut> &remote() const { return m_remote; }
    const std::optional<api::ActivityFuelOut> &fuel() const { return m_fuel; }
    const std::optional<api::CalibEvaluationOut> &evaluation() const { return m_evaluation; }
    const std::optional<api::CalibRegisteredOut> &registered() const { return m_registered; }
    const std::optional<api::MetabolicOut> &metabolic() const { return m_metabolic; }
    const std::optional<api::MetabolicProfileOut> &preview() const { return m_preview; }
    const std::optional<api::MetabolicProfileOut> &savedProfile() const { return m_savedProfile; }
    const std::map<std::string, std::string> &remoteProblems() const { return m_remoteProblems; }
    const std::optional<std::string> &busy() const { return m_busy; }
    const std::optional<Message> &message() const { return m_message; }
    bool confirmDiscard() const { return m_confirmDiscard; }
    bool uploadBusy() const { return m_uploadBusy; }
    const UploadState &uploadState() const { return m_uploadState; }
    bool isMetabolicVisit() const { return m_isMetabolicVisit; }
    // A threshold-test ride: kind "test" with a protocol.
    bool isTest() const;

    void setMessage(std::optional<Message> message);
    void setConfirmDiscard(bool confirm);

    // ---- loading and upload tracking ----------------------------------------
    // Shows the selected ride, or the history without one. A stop ends it
    // at its next wait, leaving what it had set.
    QCoro::Task<void> load(AppModel &app, std::stop_token stop = {});
    QCoro::Task<void> refreshUploadState(AppModel &app);
    void startLivePolling(AppModel &app);
    // The platform's detail, fuelling and, for tests and QV-7 visits, the
    // evaluation or the metabolic state; nothing offline or signed out.
    QCoro::Task<void> fetchRemote(AppModel &app, std::stop_token stop = {});
    // The screen went away: polling ends and starts again only with load().
    void stopLivePolling();
    bool isPolling() const { return m_poll.has_value(); }

    static UploadState uploadState(const store::RideRecord &record, const std::optional<store::OutboxItem> &item,
                                   bool signedIn)
    {
        return UploadState::of(record, item, signedIn);
    }

    // ---- commands ------------------------------------------------------------
    // Queues the upload, or retries it when it failed.
    QCoro::Task<void> save(AppModel &app);
    // Sends a blocked or failed upload again now.
    QCoro::Task<void> retry(AppModel &app);
    // Deletes the ride on this machine after the confirmation.
    QCoro::Task<void> discard(AppModel &app);
    // Registers the ride's threshold test and refreshes the thresholds.
    QCoro::Task<void> registerTest(AppModel &app);
    QCoro::Task<void> previewProfile(AppModel &app);
    QCoro::Task<void> saveProfile(AppModel &app);

    // The trials of the recalculated profile, else of the current one.
    std::vector<api::MetabolicTrialOut> trials() const;
    std::vector<api::MetabolicTrialOut> acceptedTrials() const;
    std::optional<api::MetabolicTrialOut> rideTrial() const;
    // The body of a profile fit: the accepted trials and the state's sport.
    api::MetabolicFitIn fitInput() const;

signals:
    void changed();
    void messageChanged();

private:
    template <class T>
    void set(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }
    void setBusy(std::optional<std::string> key) { set(m_busy, std::move(key)); }
    void note(const std::string &key, const api::Problem &problem);
    void resetRemote();
    bool keepsPolling() const { return m_uploadState.keepsPolling(m_retrying); }
    void cancelPolling();
    QCoro::Task<std::optional<store::RideRecord>> reread(AppModel &app, const core::Uuid &id) const;
    static QCoro::Task<void> pollLoop(QPointer<ResultsModel> self, QPointer<AppModel> app, core::Uuid rideId,
                                      std::stop_token stop);

    std::optional<store::RideRecord> m_record;
    std::optional<store::RideSummary> m_summary;
    std::vector<store::RideRecord> m_history;
    bool m_loaded = false;
    std::optional<api::TrainerRideDetailOut> m_remote;
    std::optional<api::ActivityFuelOut> m_fuel;
    std::optional<api::CalibEvaluationOut> m_evaluation;
    std::optional<api::CalibRegisteredOut> m_registered;
    std::optional<api::MetabolicOut> m_metabolic;
    std::optional<api::MetabolicProfileOut> m_preview;
    std::optional<api::MetabolicProfileOut> m_savedProfile;
    std::map<std::string, std::string> m_remoteProblems;
    std::optional<std::string> m_busy;
    std::optional<Message> m_message;
    bool m_confirmDiscard = false;
    bool m_uploadBusy = false;
    UploadState m_uploadState;
    bool m_isMetabolicVisit = false;

    std::optional<store::OutboxItem> m_uploadItem;
    std::optional<std::stop_source> m_poll;
    bool m_isGone = false;
    bool m_retrying = false;
};

} // namespace taldo::app
