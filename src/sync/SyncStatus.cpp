#include "sync/SyncStatus.h"

#include "core/support/RecordCoding.h"
#include "runtime/Tasks.h"
#include "sync/AuthSession.h"
#include "sync/PullWorker.h"
#include "sync/Reachability.h"

#include <QPointer>

namespace taldo::sync {

SyncStatus::SyncStatus(store::OutboxRepository outbox, store::SettingsRepository settings,
                       const Reachability &reachability, AuthSession *auth)
    : m_outbox(std::move(outbox)), m_settings(std::move(settings)), m_reachability(&reachability), m_auth(auth)
{
}

QCoro::Task<SyncStatusSnapshot> SyncStatus::snapshot() const
{
    const SyncStatus self = *this;
    SyncStatusSnapshot out;
    // Taken before the first wait: the reachability and the auth session
    // belong to the app model, which may be gone by the time the reads
    // come back.
    out.isOnline = self.m_reachability->isOnline();
    const QPointer<AuthSession> auth = self.m_auth;
    for (auto resource : PullWorker::resources) {
        auto reading = self.m_settings.get<std::optional<core::Instant>>(PullWorker::stampKey(resource), std::nullopt);
        if (const auto stamped = co_await std::move(reading))
            out.lastPull.emplace(resource, *stamped);
    }
    out.pending = co_await self.m_outbox.all();
    if (auth) {
        auto reading = runtime::callOn(auth.data(), [auth] { return auth ? auth->state() : AuthState(SignedOut{}); });
        out.auth = co_await std::move(reading);
    } else {
        out.auth = SignedOut{};
    }
    co_return out;
}

} // namespace taldo::sync
