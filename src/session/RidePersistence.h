#pragma once

#include "runtime/Channel.h"
#include "session/PersistJob.h"
#include "store/JournalWriter.h"
#include "store/RideRepository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace taldo::session {

// The ride's persistence worker: carries out the session's PersistJobs one
// at a time, in order, against the ride's journal and its rows. A failed
// write never stops the ride: what failed is kept in memory, retried before
// every journal line and at every flush, barrier and close, and its text is
// reported through `onError` (once per change of text; nothing once all is
// written). Owned by the persistence task (run()), which alone touches it.
class RidePersistence {
public:
    // Called on the worker's thread with each change of the failure text.
    using ErrorCallback = std::function<void(const std::optional<std::string> &)>;

    RidePersistence(std::shared_ptr<store::JournalWriter> journal, store::RideRepository rides,
                    ErrorCallback onError);

    QCoro::Task<> handle(PersistJob job);
    // Writes one event behind any kept ones.
    QCoro::Task<> append(store::JournalEvent event);
    // Writes the kept events, oldest first, up to the first that fails again.
    QCoro::Task<> retryJournal();
    // One pass over everything kept; gives `outstanding()` after it.
    QCoro::Task<std::optional<std::string>> retry();

    // "journal", "chunks" or "ride": the first kind of data still kept.
    std::optional<std::string> outstanding() const;
    const std::optional<std::string> &reported() const { return m_reported; }
    bool storeClosed() const { return m_storeClosed; }
    const std::vector<store::JournalEvent> &failedJournal() const { return m_failedJournal; }

    // The persistence task: handles every job of `jobs` in order; when the
    // stream ends, retries once more, closes the journal (a failure to close
    // is not reported) and logs, as one "session" warning naming the ride,
    // whatever never reached storage.
    static QCoro::Task<> run(std::shared_ptr<store::JournalWriter> journal, store::RideRepository rides,
                             ErrorCallback onError, runtime::Channel<PersistJob> jobs, core::Uuid rideId);

private:
    struct KeptChunk {
        core::Uuid rideId;
        std::vector<core::FitSample> samples;
    };

    // The text of the first failure when both attempts fail.
    QCoro::Task<std::optional<std::string>> appendTwice(const store::JournalEvent &event);
    QCoro::Task<> flushJournal(bool sync);
    void report(const std::string &error);
    void reportNothing();
    void closeStore();
    void warnUnwritten(const core::Uuid &rideId, const std::vector<std::string> &unwrittenLines) const;

    std::shared_ptr<store::JournalWriter> m_journal;
    store::RideRepository m_rides;
    ErrorCallback m_onError;
    std::vector<store::JournalEvent> m_failedJournal;
    std::map<std::int64_t, KeptChunk> m_failedChunks;
    std::optional<store::RideRecord> m_failedUpsert;
    std::optional<std::string> m_reported;
    bool m_storeClosed = false;
};

} // namespace taldo::session
