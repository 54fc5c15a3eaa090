#pragma once

#include "ble/CadenceRoute.h"
#include "ble/DeviceStatus.h"
#include "ble/SensorField.h"
#include "ble/SensorSlot.h"
#include "core/player/Reading.h"
#include "runtime/Clock.h"
#include "session/Candidate.h"
#include "session/Metric.h"
#include "session/PowerSource.h"
#include "session/Primary.h"

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace taldo::session {

// The source failover made active for each metric; a missing key or an
// absent slot means the metric has no source.
using ActiveSources = std::map<Metric, std::optional<ble::SensorSlot>>;

// The ride's memory of what every sensor last said: the newest value of each
// slot and field with the instant it was measured, and each slot's last
// status. A plain value owned by the session; every instant is handed in, in
// the session clock's time base. Nothing expires: a stale value stays stored.
class SourceArbiter {
public:
    static constexpr runtime::Duration tempStale = std::chrono::seconds(30);
    static constexpr runtime::Duration roomStale = std::chrono::seconds(600);
    static constexpr runtime::Duration hrStaleFloor = std::chrono::seconds(5);

    // `stale_s` becomes whole milliseconds. A window that is not finite or is
    // negative counts as 3 s, one above a day as a day.
    SourceArbiter(double stale_s, runtime::MonotonicTime origin);

    // The default freshness window.
    runtime::Duration stale;
    // Seconds since origin are measured from here.
    runtime::MonotonicTime origin;

    // Stores a value unless a newer one (measured after `at`) is stored.
    void update(ble::SensorSlot slot, ble::SensorField field, double value, runtime::MonotonicTime at);
    void setStatus(ble::SensorSlot slot, ble::DeviceStatus status);
    // Forgets the slot's status and every value of it.
    void remove(ble::SensorSlot slot);

    std::optional<ble::DeviceStatus> status(ble::SensorSlot slot) const;
    // The stored value whatever its age and the slot's status.
    std::optional<double> last(ble::SensorSlot slot, ble::SensorField field) const;
    // Negative for a value measured after `at`.
    std::optional<runtime::Duration> age(ble::SensorSlot slot, ble::SensorField field, runtime::MonotonicTime at) const;
    // The stored value when it is within its window at `at` and the slot's
    // status lets it count (connected; also lost for room values).
    std::optional<double> fresh(ble::SensorSlot slot, ble::SensorField field, runtime::MonotonicTime at) const;
    // The fields with a stored value, by their raw text.
    std::vector<ble::SensorField> fields(ble::SensorSlot slot) const;
    // Every slot with a stored status, in slot order.
    std::vector<ble::SensorSlot> knownSlots() const;
    double seconds(runtime::MonotonicTime at) const;
    runtime::Duration staleness(ble::SensorField field) const;

    // The ranked candidates of every metric (an entry for each, maybe empty).
    Candidates candidates(runtime::MonotonicTime at, const std::vector<ble::SensorSlot> &slotList, const Primary &primary,
                          PowerSource rule, std::optional<ble::CadenceRoute> trainerRoute) const;
    // The reading at `at` from the fresh values of the active sources.
    core::Reading reading(runtime::MonotonicTime at, const std::vector<ble::SensorSlot> &slotList, const Primary &primary,
                          PowerSource rule, const ActiveSources &active,
                          std::optional<ble::CadenceRoute> trainerRoute) const;
    // The same from the latest stored values, whatever their age or status.
    core::Reading lastReading(const std::vector<ble::SensorSlot> &slotList, const Primary &primary, PowerSource rule,
                              const ActiveSources &active) const;

private:
    struct Latest {
        double value = 0;
        runtime::MonotonicTime at;
    };
    static constexpr std::size_t fieldCount = 9;
    using Values = std::array<std::optional<Latest>, fieldCount>;

    const Latest *stored(ble::SensorSlot slot, ble::SensorField field) const;
    bool estimateOutrun() const;
    template <class Lookup>
    core::Reading read(const std::vector<ble::SensorSlot> &slotList, const ActiveSources &active, Lookup value) const;

    std::map<ble::SensorSlot, Values> m_latest;
    std::map<ble::SensorSlot, ble::DeviceStatus> m_statuses;
};

} // namespace taldo::session
