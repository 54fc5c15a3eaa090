#pragma once

#include "ble/BleTrace.h"
#include "ble/SensorSlot.h"
#include "runtime/Clock.h"
#include "session/DevicePanel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace taldo::app {

// The Bluetooth diagnostics block of the devices screen: what every slot's
// device sent (one raw line per traced characteristic) and what was decoded
// from it (one line per latest value). These are the texts of its live view.
struct DiagnosticsPanel {
    DiagnosticsPanel() = delete;

    using Names = std::function<std::optional<std::string>(ble::SensorSlot)>;
    using Values = std::map<std::string, session::DevicePanel::TimedValue>;

    static std::string text(const std::vector<ble::BleTrace> &trace, const Values &values,
                            runtime::MonotonicTime now, const Names &names);
    // Label, characteristic, count, length and bytes (or, for an
    // advertisement, bytes, name and the decoded model) and the rate.
    static std::string rawLine(const ble::BleTrace &entry, const std::optional<std::string> &name);
    // "trainer.cadence_rpm = 90,0 (hace 2,3 s)".
    static std::string readLine(const std::string &key, double value, runtime::MonotonicTime at,
                                runtime::MonotonicTime now);
    // Trainer values first, then heart rate 1 and 2, power, cadence, core and
    // room temperature; keys of no slot last. Then by field name.
    static std::pair<std::int64_t, std::string> order(const std::string &key);

    static constexpr std::string_view waiting = "Esperando datos…";
};

} // namespace taldo::app
