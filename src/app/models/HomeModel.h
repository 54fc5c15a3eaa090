#pragma once

#include <QObject>

#include "api/models/MetabolicProfileOut.h"
#include "api/models/PlanWeek.h"
#include "api/models/TrainerSessionOut.h"
#include "app/support/ChipText.h"
#include "ble/RememberedDevice.h"
#include "core/program/TrainerProgram.h"
#include "core/support/Instant.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

class AppModel;

// One row of the home screen's devices card.
struct HomeDevice {
    ble::RememberedDevice device;
    bool connected = false;
    std::optional<std::int64_t> battery;
};

// What the home screen shows, from what this computer already holds: the
// session of the day (or the next one), its ride and upload, its program,
// the week against the plan, the outbox and the last pull, the devices and
// the metabolic profile; and the opening of the session in the trainer.
// Main thread.
//
// Every observable change emits changed(); a write of an equal value emits
// nothing, except the devices, which notify on every write. Operations may
// outlive the model: they stop touching it once it is gone.
class HomeModel : public QObject {
    Q_OBJECT

public:
    explicit HomeModel(core::Instant createdAt, QObject *parent = nullptr);

    const std::string &today() const { return m_today; }
    const std::optional<std::string> &name() const { return m_name; }
    const std::optional<api::TrainerSessionOut> &session() const { return m_session; }
    const std::map<std::string, store::RideRecord> &localDone() const { return m_localDone; }
    bool signedIn() const { return m_signedIn; }
    bool doneUploadFailed() const { return m_doneUploadFailed; }
    const std::optional<core::Instant> &sessionsFetchedAt() const { return m_sessionsFetchedAt; }
    const std::optional<core::TrainerProgram> &program() const { return m_program; }
    bool programMissing() const { return m_programMissing; }
    const std::optional<api::PlanWeek> &week() const { return m_week; }
    std::int64_t pendingWrites() const { return m_pendingWrites; }
    std::int64_t blockedWrites() const { return m_blockedWrites; }
    const std::optional<core::Instant> &lastPull() const { return m_lastPull; }
    bool online() const { return m_online; }
    const std::vector<HomeDevice> &devices() const { return m_devices; }
    const std::optional<api::MetabolicProfileOut> &metabolic() const { return m_metabolic; }
    const std::optional<std::string> &metabolicNote() const { return m_metabolicNote; }
    bool busy() const { return m_busy; }
    const std::optional<std::string> &message() const { return m_message; }

    std::optional<store::RideRecord> doneRide() const;
    std::optional<ChipText> uploadChip() const;
    bool isDone(const api::TrainerSessionOut &session) const;

    // Reads local data only; never fails.
    QCoro::Task<void> load(AppModel &app);
    QCoro::Task<void> loadProgram(AppModel &app, bool fetch);
    // Leaves a launch of the session and the ride route, or a message.
    QCoro::Task<void> openInTrainer(AppModel &app);

    // The first structured session of `today` not done (else the first of
    // today), else the first later one not done; dates in text order,
    // the cached order kept within a date.
    static std::optional<api::TrainerSessionOut>
    chooseSession(const std::vector<api::TrainerSessionOut> &items, const std::string &today,
                  const std::function<bool(const api::TrainerSessionOut &)> &isDone);
    // Connected devices first (slot order) with their battery, then the
    // remembered ones not connected.
    static std::vector<HomeDevice> mergeDevices(const std::vector<ble::RememberedDevice> &remembered,
                                                const std::vector<std::pair<ble::RememberedDevice, std::optional<std::int64_t>>> &connected);
    static std::optional<ChipText> uploadChipFor(bool uploadFailed, store::RideState state, bool signedIn);

signals:
    void changed();

private:
    QCoro::Task<void> loadDevices(AppModel &app);

    template <class T>
    void set(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

    std::string m_today;
    std::optional<std::string> m_name;
    std::optional<api::TrainerSessionOut> m_session;
    std::map<std::string, store::RideRecord> m_localDone;
    bool m_signedIn = false;
    bool m_doneUploadFailed = false;
    std::optional<core::Instant> m_sessionsFetchedAt;
    std::optional<core::TrainerProgram> m_program;
    bool m_programMissing = false;
    std::optional<api::PlanWeek> m_week;
    std::int64_t m_pendingWrites = 0;
    std::int64_t m_blockedWrites = 0;
    std::optional<core::Instant> m_lastPull;
    bool m_online = false;
    std::vector<HomeDevice> m_devices;
    std::optional<api::MetabolicProfileOut> m_metabolic;
    std::optional<std::string> m_metabolicNote;
    bool m_busy = false;
    std::optional<std::string> m_message;
};

} // namespace taldo::app
