#pragma once

#include "store/OutboxRepository.h"
#include "store/SettingsRepository.h"
#include "sync/SyncStatusSnapshot.h"

#include <QCoro/QCoroTask>

namespace taldo::sync {

class AuthSession;
class Reachability;

// Reads, in one call, what the screens show about synchronisation: the
// outbox, the last-pull stamps, the network flag and the auth state.
// A plain value holding no state; each snapshot is a fresh read in the
// calling task, and is not kept up to date. The reachability must outlive
// the value; a snapshot being read needs neither it nor the auth session
// once it has begun (an auth session gone by then reads as signed out).
class SyncStatus {
public:
    SyncStatus(store::OutboxRepository outbox, store::SettingsRepository settings, const Reachability &reachability,
               AuthSession *auth);

    // Fails with the first storage error (a stamp that is not a date too);
    // nothing partial is returned.
    QCoro::Task<SyncStatusSnapshot> snapshot() const;

private:
    store::OutboxRepository m_outbox;
    store::SettingsRepository m_settings;
    const Reachability *m_reachability;
    AuthSession *m_auth;
};

} // namespace taldo::sync
