#pragma once

// One event of a ride journal. Its JSON is an object with exactly one key,
// the case name, whose value holds the payload fields; unlabelled payloads
// use the key "_0".

#include "core/fit/FitSample.h"
#include "core/support/Record.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace taldo::store {

namespace journal {

struct Transition {
    RideState from = RideState::idle;
    RideState to = RideState::idle;
    std::uint64_t monotonicNs = 0;
    std::int64_t wallMs = 0;
    static constexpr std::string_view name = "transition";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("from", &Transition::from), field("to", &Transition::to),
                          field("monotonicNs", &Transition::monotonicNs), field("wallMs", &Transition::wallMs)};
    }
    friend bool operator==(const Transition &, const Transition &) = default;
};

struct Command {
    std::string _0; // the session's description of the command
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "command";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("_0", &Command::_0), field("monotonicNs", &Command::monotonicNs)};
    }
    friend bool operator==(const Command &, const Command &) = default;
};

struct Chunk {
    std::int64_t seq = 0;
    std::vector<core::FitSample> samples;
    static constexpr std::string_view name = "chunk";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("seq", &Chunk::seq), field("samples", &Chunk::samples)};
    }
    friend bool operator==(const Chunk &, const Chunk &) = default;
};

struct Overlay {
    OverlayEvent _0;
    static constexpr std::string_view name = "overlay";
    static auto fields() { return std::tuple{core::json::field("_0", &Overlay::_0)}; }
    friend bool operator==(const Overlay &, const Overlay &) = default;
};

struct ClockJump {
    std::int64_t deltaMs = 0;
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "clockJump";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("deltaMs", &ClockJump::deltaMs), field("monotonicNs", &ClockJump::monotonicNs)};
    }
    friend bool operator==(const ClockJump &, const ClockJump &) = default;
};

struct DeviceStatus {
    std::string role;
    std::string status;
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "deviceStatus";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("role", &DeviceStatus::role), field("status", &DeviceStatus::status),
                          field("monotonicNs", &DeviceStatus::monotonicNs)};
    }
    friend bool operator==(const DeviceStatus &, const DeviceStatus &) = default;
};

struct Notice {
    std::string _0; // the notice word ("autopause", "resume", ...)
    std::int64_t wallMs = 0;
    static constexpr std::string_view name = "notice";
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("_0", &Notice::_0), field("wallMs", &Notice::wallMs)};
    }
    friend bool operator==(const Notice &, const Notice &) = default;
};

} // namespace journal

using JournalEvent = std::variant<journal::Transition, journal::Command, journal::Chunk, journal::Overlay,
                                  journal::ClockJump, journal::DeviceStatus, journal::Notice>;

// The JSON of an event; throws core::json::EncodeError for a non-finite number.
core::json::Json encodeJournalEvent(const JournalEvent &event);
// The event of a JSON value, or nothing when it is not exactly one known case
// with every payload field of the right type.
std::optional<JournalEvent> decodeJournalEvent(const core::json::Json &json);

} // namespace taldo::store
