#pragma once

#include <QObject>

#include "app/support/BannerLine.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"
#include "store/RideRepository.h"
#include "sync/SyncStatusSnapshot.h"

#include <QCoro/QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

class AppModel;

// What the sync screen shows: the last sync status read, the time relative
// texts count from, a running sync cycle, the items whose retry runs and the
// screen's one message line. Main thread.
//
// Every observable change emits changed(); a write of an equal snapshot,
// time or flag emits nothing, while each write of the message or of the busy
// set does. The operations may outlive the model: they stop touching it once
// it is gone.
class SyncModel : public QObject {
    Q_OBJECT

public:
    explicit SyncModel(core::Instant createdAt, QObject *parent = nullptr);

    const std::optional<sync::SyncStatusSnapshot> &snapshot() const { return m_snapshot; }
    core::Instant now() const { return m_now; }
    bool syncing() const { return m_syncing; }
    const std::set<core::Uuid> &busy() const { return m_busy; }
    const std::optional<BannerLine> &message() const { return m_message; }
    void setMessage(std::optional<BannerLine> message);

    // The snapshot's items not done, and those done, in its order (oldest first).
    std::vector<store::OutboxItem> active() const;
    std::vector<store::OutboxItem> done() const;
    bool hasBlocked() const;
    // The ride a ride upload of the snapshot sends, as read with it; none
    // for other items, or for a ride not held here.
    const store::RideRecord *uploadedRide(const core::Uuid &item) const;

    // Refreshes at once and then 5 s after each refresh, until stopped.
    QCoro::Task<void> run(AppModel &app, std::stop_token stop);
    QCoro::Task<void> refresh(AppModel &app);
    QCoro::Task<void> retry(store::OutboxItem item, AppModel &app);
    // One cycle at a time; its line becomes the message.
    QCoro::Task<void> syncNow(AppModel &app);

    // "ahora", "en 4 min", "hace 3 d": whole units, truncated.
    static std::string relative(core::Instant date, core::Instant now);
    static std::string timingLine(const store::OutboxItem &item, core::Instant now);
    static std::string resourceLabel(std::string_view name);

signals:
    void changed();

private:
    void setSnapshot(std::optional<sync::SyncStatusSnapshot> snapshot);
    // The rides the uploads among `items` send, by item; those of `known`
    // are taken from there.
    static QCoro::Task<std::map<core::Uuid, store::RideRecord>>
    uploadedRides(std::optional<store::RideRepository> rides, std::vector<store::OutboxItem> items,
                  std::map<core::Uuid, store::RideRecord> known);
    void setNow(core::Instant now);
    void setSyncing(bool syncing);

    std::optional<sync::SyncStatusSnapshot> m_snapshot;
    std::map<core::Uuid, store::RideRecord> m_uploadedRides;
    core::Instant m_now;
    bool m_syncing = false;
    std::set<core::Uuid> m_busy;
    std::optional<BannerLine> m_message;
};

} // namespace taldo::app
