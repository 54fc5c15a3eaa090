#include "sync/SyncStatus.h"

#include "core/support/RecordCoding.h"
#include "runtime/Tasks.h"
#include "sync/AuthSession.h"
#include "sync/PullWorker.h"
#include "sync/Reachability.h"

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
    for (auto resource : PullWorker::resources) {
        auto reading = self.m_settings.get<std::optional<core::Instant>>(PullWorker::stampKey(resource), std::nullopt);
        if (const auto stamped = co_await std::move(reading))
            out.lastPull.emplace(resource, *stamped);
    }
    out.pending = co_await self.m_outbox.all();
    out.isOnline = self.m_reachability->isOnline();
    if (self.m_auth) {
        auto reading = runtime::callOn(self.m_auth, [auth = self.m_auth] { return auth->state(); });
        out.auth = co_await std::move(reading);
    } else {
        out.auth = SignedOut{};
    }
    co_return out;
}

} // namespace taldo::sync
