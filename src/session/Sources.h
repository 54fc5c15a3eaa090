#pragma once

#include "ble/SensorField.h"
#include "ble/SensorSlot.h"
#include "session/Metric.h"
#include "session/PowerSource.h"
#include "session/Primary.h"

#include <optional>
#include <vector>

namespace taldo::session {

// How the slots of a ride rank as sources of each metric. Every list these
// rules return is in slot order unless it says otherwise.
struct Sources {
    Sources() = delete;

    static ble::SensorField field(Metric metric);
    // The trainer and the power meters (so the trainer comes first).
    static std::vector<ble::SensorSlot> powerSlots(const std::vector<ble::SensorSlot> &slotList);
    static std::vector<ble::SensorSlot> slotsOf(ble::SensorKind kind, const std::vector<ble::SensorSlot> &slotList);

    // The preferred slot of a metric.
    static std::optional<ble::SensorSlot> primaryOf(Metric metric, const std::vector<ble::SensorSlot> &slotList,
                                                    const Primary &primary, PowerSource rule);
    // The ranked sources of a metric, the preferred first.
    static std::vector<ble::SensorSlot> sourceOrder(Metric metric, const std::vector<ble::SensorSlot> &slotList,
                                                    const Primary &primary, PowerSource rule);
};

} // namespace taldo::session
