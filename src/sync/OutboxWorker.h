#pragma once

#include "api/Problem.h"
#include "api/TaldoClient.h"
#include "api/models/PlanSession.h"
#include "api/models/PlanSessionIn.h"
#include "core/support/Instant.h"
#include "runtime/Channel.h"
#include "runtime/Clock.h"
#include "store/CacheRepository.h"
#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "sync/CreatePlannedPayload.h"
#include "sync/FileThread.h"
#include "sync/UploadRidePayload.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {

class AuthSession;
class Reachability;

// Sends the athlete's queued changes (ride uploads, planned-session
// creations, edits and deletions) to the training platform, one item at a
// time, in the order they were queued (never by the clock), with backoff,
// blocking on account problems and the retention of finished rides. One per
// open partition.
//
// A success answered about something else (an upload answered with the
// activity of another ride of the partition, or with one that does not start
// when the ride does or that the server does not serve; an edit answered with
// another session) is a failure to retry. A ride sent again after its answer
// was lost is linked to the server's first copy of it, not to the duplicate
// the server made of the second, when that copy is served and starts when the
// ride does. A 429 or 503 with Retry-After holds the item at least that long,
// up to the longest backoff.
//
// An edit or a deletion of a planned session waits while an earlier one of
// the same session waits (backing off, blocked, or in flight): sent ahead of
// it, it would be overwritten when the earlier one goes through, and the
// server would keep the athlete's older change. A deletion behind a deletion
// does not wait, and other items keep their turn.
//
// Home: the thread it is created on (the main thread in the application);
// every member is called there and every operation runs there, re-entrant at
// each co_await. Made by create() and owned by std::shared_ptr: an operation
// keeps the worker alive until it ends, and the run loop holds it weakly, so
// releasing the worker ends the loop and its pause.
//
// - start() runs a loop: a pass as soon as it starts and one interval after
//   each pass ends while online, a pass each time the network comes back, and
//   the ride retention every hour. stop() ends it; kick() asks for a pass now.
//   At most one pass runs; requests during a pass make it run one more cycle.
// - close() is the end of the worker's sending: the loop and the running
//   pass, whoever started it, are stopped and no pass starts after it. The
//   pass ends at its next step; passRunning() tells when it has.
// - A stop of the pass (stop(), or the token given to runOnce) ends it before
//   its next item; an item whose request it cut short is written back as it
//   was. Store writes are never cut short.
// - The two callbacks run on this thread and are awaited: onRideUploaded
//   after an upload item was saved as done, onAuthProblem after an item was
//   blocked or ended with an expired session.
// - Logs in "outbox": the per-item lines keep identifiers and error texts
//   private; the retention lines show them.
//
// The client, reachability, auth session and clock must outlive the worker.
class OutboxWorker : public QObject, public std::enable_shared_from_this<OutboxWorker> {
public:
    // A done item is removed once it is this old.
    static constexpr double doneRetention = 86400;
    static constexpr double maxBackoff = 300;
    static constexpr std::string_view retentionDaysKey = "retention.days";
    static constexpr std::int64_t defaultRetentionDays = 30;
    // An aborted ride without its own discard time is deleted this long after its last update.
    static constexpr double abortedRetention = 86400;
    static constexpr std::chrono::seconds retentionPeriod{3600};

    static constexpr std::string_view sessionExpired = "Sesión expirada; inicia sesión de nuevo";
    // A success answered for something else than what was sent: sent again.
    static constexpr std::string_view otherActivityAnswer = "El servidor respondió con otra actividad; se reintentará";
    static constexpr std::string_view otherSessionAnswer = "El servidor respondió con otra sesión; se reintentará";
    // A success naming an activity the server could not be seen to hold.
    static constexpr std::string_view unconfirmedAnswer =
        "No se pudo comprobar la sesión subida en TALDO; se reintentará";

    // "planned.created." + the creation's local key: the server id made for it.
    static std::string createdKey(std::string_view localKey);
    // "planned.session." + a server id: the planned session in full.
    static std::string sessionKey(std::string_view serverId);

    // Why one request did not go through.
    class SendError : public std::exception {
    public:
        enum class Kind { problem, local, retry };

        // Refused by the server or the transport; its status decides.
        static SendError problem(api::Problem problem);
        // A local condition no later attempt mends; the text is shown.
        static SendError local(std::string message);
        // A local condition worth another attempt; the text is shown.
        static SendError retry(std::string message);

        Kind kind() const { return m_kind; }
        const api::Problem &problemValue() const { return m_problem; }
        const std::string &message() const { return m_message; }
        const char *what() const noexcept override { return m_message.c_str(); }

    private:
        SendError(Kind kind, api::Problem problem, std::string message);
        Kind m_kind;
        api::Problem m_problem;
        std::string m_message;
    };

    // The verdict on one attempt.
    struct Outcome {
        enum class Kind { retry, blocked, failed, done, cancelled };
        Kind kind = Kind::done;
        std::int64_t status = 0; // of a block
        std::string message;
        // Of a retry: the server's Retry-After, as it sent it.
        std::optional<std::string> retryAfter;

        static Outcome retry(std::string message) { return {Kind::retry, 0, std::move(message), {}}; }
        static Outcome blocked(std::int64_t status, std::string message) { return {Kind::blocked, status, std::move(message), {}}; }
        static Outcome failed(std::string message) { return {Kind::failed, 0, std::move(message), {}}; }
        static Outcome done() { return {Kind::done, 0, {}, {}}; }
        static Outcome cancelled() { return {Kind::cancelled, 0, {}, {}}; }
        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    // The outcome and Spanish text of a refusal, by its status and the item's kind.
    static Outcome classify(const api::Problem &problem, store::OutboxKind kind);
    // The seconds from `now` a Retry-After asks for: whole seconds, or an
    // HTTP date; nothing when it is neither.
    static std::optional<double> retryAfterSeconds(std::string_view value, core::Instant now);

    using AuthProblemCallback = std::function<QCoro::Task<void>()>;
    using RideUploadedCallback = std::function<QCoro::Task<void>(UploadRidePayload)>;

    // Does no I/O and starts nothing. `interval` is the pause after a timed
    // pass (15 s in the application).
    static std::shared_ptr<OutboxWorker> create(api::TaldoClient client, store::OutboxRepository outbox,
                                                store::RideRepository rides, store::CacheRepository cache,
                                                Reachability &reachability, AuthSession *auth,
                                                std::optional<store::SettingsRepository> settings,
                                                std::optional<std::filesystem::path> ridesDirectory,
                                                AuthProblemCallback onAuthProblem, runtime::Clock &clock,
                                                runtime::Duration interval, RideUploadedCallback onRideUploaded);
    ~OutboxWorker() override;

    // Queues the upload unless an upload of the ride is queued and not done;
    // a queued ride that was saved locally becomes "syncPending". Fails with
    // the store's or the encoder's error.
    QCoro::Task<void> enqueueUpload(UploadRidePayload payload);
    // Queues the item; a creation whose session was made or whose creation
    // is still on its way is dropped. Fails with the store's error.
    QCoro::Task<void> enqueue(store::OutboxKind kind, std::vector<std::uint8_t> payload);
    // One pass; the number of items whose outcome was recorded, 0 at once
    // when a pass is running already. Never fails.
    QCoro::Task<std::int64_t> runOnce(std::stop_token stop = {});
    void start();
    void stop();
    void close();
    bool passRunning() const { return m_running; }
    // Returns at once, unless the loop was never started: then it runs a
    // pass and returns when it ends.
    QCoro::Task<void> kick();
    // Makes a pending, blocked or failed item due now, keeping its count of
    // failed attempts, and runs a pass.
    QCoro::Task<void> retryNow(core::Uuid id);
    // Returns every blocked item to the queue; runs no pass.
    QCoro::Task<void> resumeBlocked();
    // Purges synced rides past their discard time and deletes aborted ones.
    // Never fails.
    QCoro::Task<void> housekeeping(std::optional<core::Instant> now = std::nullopt);

private:
    OutboxWorker(api::TaldoClient client, store::OutboxRepository outbox, store::RideRepository rides,
                 store::CacheRepository cache, Reachability &reachability, AuthSession *auth,
                 std::optional<store::SettingsRepository> settings,
                 std::optional<std::filesystem::path> ridesDirectory, AuthProblemCallback onAuthProblem,
                 runtime::Clock &clock, runtime::Duration interval, RideUploadedCallback onRideUploaded);

    static QCoro::Task<void> onlineLoop(std::weak_ptr<OutboxWorker> weak, runtime::Channel<bool> changes,
                                        std::stop_token stop);
    static QCoro::Task<void> timerLoop(std::weak_ptr<OutboxWorker> weak, std::stop_token stop);
    static QCoro::Task<void> retentionLoop(std::weak_ptr<OutboxWorker> weak, runtime::Clock *clock,
                                           std::stop_token stop);
    static QCoro::Task<void> sleepUntilNextPass(std::weak_ptr<OutboxWorker> weak, std::stop_token stop);
    QCoro::Task<void> outboxHousekeeping();

    // Whether the item is an edit or deletion of a planned session behind an
    // earlier one of the same session that still waits.
    QCoro::Task<bool> waitsForEarlierChange(store::OutboxItem item);
    QCoro::Task<bool> process(store::OutboxItem item, std::stop_token stop);
    QCoro::Task<Outcome> perform(store::OutboxItem item, std::stop_token stop);
    QCoro::Task<void> send(store::OutboxItem item, std::stop_token stop);
    QCoro::Task<void> upload(UploadRidePayload payload, bool sentBefore, std::stop_token stop);
    // The server's ride of that id; a 401 takes one token refresh and one
    // more request. Fails with the problem, or SendError::retry when the
    // session cannot be refreshed.
    QCoro::Task<api::TrainerRideDetailOut> servedRide(std::string activityId, std::stop_token stop);
    // One forced refresh of the session's tokens after a 401: none when it
    // went through, else the status it failed with (0 without a connection).
    QCoro::Task<std::optional<std::int64_t>> refreshTokens(std::stop_token stop);
    // Whether a ride of the partition other than `rideId` (and other than the
    // mirror's copy of it) is linked to the activity.
    QCoro::Task<bool> standsForAnotherRide(core::Uuid rideId, std::string activityId);
    QCoro::Task<void> markPlannedDone(UploadRidePayload payload, std::string activityId,
                                      std::optional<store::RideRecord> ride);
    QCoro::Task<void> create(CreatePlannedPayload payload, std::stop_token stop);
    QCoro::Task<std::optional<std::string>> createdId(std::string localKey);
    QCoro::Task<std::optional<std::string>> findCreated(api::PlanSessionIn body, std::string marker,
                                                        std::stop_token stop);
    QCoro::Task<std::optional<std::string>> findCreatedInCache(api::PlanSessionIn body, std::string marker);
    QCoro::Task<void> cacheSession(api::PlanSession session);
    QCoro::Task<void> recordCreated(std::string localKey, std::string id);
    QCoro::Task<void> removeFile(std::optional<std::filesystem::path> file);
    QCoro::Task<void> save(store::OutboxItem item);

    api::TaldoClient m_client;
    store::OutboxRepository m_outbox;
    store::RideRepository m_rides;
    store::CacheRepository m_cache;
    Reachability *m_reachability;
    AuthSession *m_auth;
    std::optional<store::SettingsRepository> m_settings;
    std::optional<std::filesystem::path> m_ridesDirectory;
    AuthProblemCallback m_onAuthProblem;
    runtime::Clock *m_clock;
    runtime::Duration m_interval;
    RideUploadedCallback m_onRideUploaded;
    std::shared_ptr<FileThread> m_files = std::make_shared<FileThread>();

    bool m_running = false;
    bool m_rerun = false;
    std::optional<std::stop_source> m_loop;
    std::shared_ptr<std::stop_source> m_sleeper;
    bool m_wakePending = false;
    bool m_stopped = false;
    bool m_closed = false;
    // The running pass's own stop, fed by the token it was given.
    std::shared_ptr<std::stop_source> m_pass;
};

} // namespace taldo::sync
