#pragma once

#include "ble/Capabilities.h"
#include "ble/DeviceStatus.h"
#include "ble/SensorField.h"
#include "ble/SensorSlot.h"
#include "core/blecodec/FTMS.h"
#include "core/support/Uuid.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace taldo::ble {

// The one event type that leaves the device layer. A value: every subscriber
// gets its own copy.
struct DeviceEvent {
    // One measured value; `at` is when the data carrying it was received.
    struct Telemetry {
        SensorSlot slot;
        SensorField field = SensorField::power_w;
        double value = 0;
        runtime::MonotonicTime at;
        friend bool operator==(const Telemetry &, const Telemetry &) = default;
    };
    struct Status {
        SensorSlot slot;
        DeviceStatus status = DeviceStatus::connecting;
        std::optional<std::string> detail;
        friend bool operator==(const Status &, const Status &) = default;
    };
    // Always the trainer's.
    struct MachineStatus {
        core::blecodec::MachineStatus status;
        friend bool operator==(const MachineStatus &, const MachineStatus &) = default;
    };
    // The complete current capabilities of the device in the slot.
    struct Capabilities {
        SensorSlot slot;
        ble::Capabilities capabilities;
        friend bool operator==(const Capabilities &, const Capabilities &) = default;
    };
    struct Rssi {
        SensorSlot slot;
        std::int64_t dBm = 0;
        friend bool operator==(const Rssi &, const Rssi &) = default;
    };
    struct Battery {
        SensorSlot slot;
        std::int64_t percent = 0;
        friend bool operator==(const Battery &, const Battery &) = default;
    };
    // One control-point transaction: the command written, the trainer's
    // answer, and the time from its first attempt to the end of its last.
    struct CommandResult {
        core::blecodec::FTMSCommand command;
        core::blecodec::ControlResult result = core::blecodec::ControlResult::unknown;
        runtime::Duration latency{};
        friend bool operator==(const CommandResult &, const CommandResult &) = default;
    };
    struct Unassigned {
        SensorSlot slot;
        friend bool operator==(const Unassigned &, const Unassigned &) = default;
    };
    // Values of the slot's device that were received and then lost before
    // they were read: a link that keeps only the newest notifications for a
    // slow reader dropped `count` of them.
    struct Dropped {
        SensorSlot slot;
        std::uint64_t count = 0;
        friend bool operator==(const Dropped &, const Dropped &) = default;
    };
    // The slot is now served by another peripheral.
    struct Replaced {
        SensorSlot slot;
        core::Uuid id;
        std::string name;
        friend bool operator==(const Replaced &, const Replaced &) = default;
    };

    using Value = std::variant<Telemetry, Status, MachineStatus, Capabilities, Rssi, Battery, CommandResult,
                               Unassigned, Replaced, Dropped>;
    Value value;

    static DeviceEvent telemetry(SensorSlot slot, SensorField field, double value, runtime::MonotonicTime at)
    {
        return {Telemetry{slot, field, value, at}};
    }
    static DeviceEvent status(SensorSlot slot, DeviceStatus status, std::optional<std::string> detail = std::nullopt)
    {
        return {Status{slot, status, std::move(detail)}};
    }
    static DeviceEvent machineStatus(core::blecodec::MachineStatus status) { return {MachineStatus{std::move(status)}}; }
    static DeviceEvent capabilities(SensorSlot slot, ble::Capabilities capabilities)
    {
        return {Capabilities{slot, std::move(capabilities)}};
    }
    static DeviceEvent rssi(SensorSlot slot, std::int64_t dBm) { return {Rssi{slot, dBm}}; }
    static DeviceEvent battery(SensorSlot slot, std::int64_t percent) { return {Battery{slot, percent}}; }
    static DeviceEvent commandResult(core::blecodec::FTMSCommand command, core::blecodec::ControlResult result,
                                     runtime::Duration latency)
    {
        return {CommandResult{std::move(command), result, latency}};
    }
    static DeviceEvent unassigned(SensorSlot slot) { return {Unassigned{slot}}; }
    static DeviceEvent dropped(SensorSlot slot, std::uint64_t count) { return {Dropped{slot, count}}; }
    static DeviceEvent replaced(SensorSlot slot, core::Uuid id, std::string name)
    {
        return {Replaced{slot, id, std::move(name)}};
    }

    template <class Case>
    bool is() const { return std::holds_alternative<Case>(value); }
    template <class Case>
    const Case *as() const { return std::get_if<Case>(&value); }
};

} // namespace taldo::ble
