/*
 * Defines the payload types that a journal line can carry and joins them in one variant. Each type
 * supplies its JSON key as `name` and its labelled members through `fields()`, which the coders
 * use in both directions. These strings are the format on disk: changing one makes lines already
 * written under the old label unreadable as that event. The order of cases in the variant does not
 * reach the file, since decoding matches by name.
 */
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

// The one case after which JournalAppender::append syncs, so a change of state need not wait for
// the periodic pass. It carries both a monotonic and a wall time; the first is unsigned and the
// second signed.
struct Transition {
    RideState from = RideState::idle;
    RideState to = RideState::idle;
    std::uint64_t monotonicNs = 0;
    std::int64_t wallMs = 0;
    static constexpr std::string_view name = "transition";
    template <class Self = Transition>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("from", &Self::from), field("to", &Self::to),
                          field("monotonicNs", &Self::monotonicNs), field("wallMs", &Self::wallMs)};
    }
    friend bool operator==(const Transition &, const Transition &) = default;
};

// The text is stored under "_0", giving for example {"command":{"_0":"x","monotonicNs":5}}.
struct Command {
    std::string _0; // the session's description of the command
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "command";
    template <class Self = Command>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("_0", &Self::_0), field("monotonicNs", &Self::monotonicNs)};
    }
    friend bool operator==(const Command &, const Command &) = default;
};

// All the samples share one line and one CRC, so damage to a single byte of it costs the reader
// the whole chunk, counted as one damaged line.
struct Chunk {
    std::int64_t seq = 0;
    std::vector<core::FitSample> samples;
    static constexpr std::string_view name = "chunk";
    template <class Self = Chunk>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("seq", &Self::seq), field("samples", &Self::samples)};
    }
    friend bool operator==(const Chunk &, const Chunk &) = default;
};

// Adds no time or sequence number around the wrapped event, so its place among the other events
// comes from its position in the file.
struct Overlay {
    OverlayEvent _0;
    static constexpr std::string_view name = "overlay";
    template <class Self = Overlay>
    static auto fields() { return std::tuple{core::json::field("_0", &Self::_0)}; }
    friend bool operator==(const Overlay &, const Overlay &) = default;
};

// The difference is signed, so a jump in either direction fits: -1500 is stored as
// "deltaMs":-1500.
struct ClockJump {
    std::int64_t deltaMs = 0;
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "clockJump";
    template <class Self = ClockJump>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("deltaMs", &Self::deltaMs), field("monotonicNs", &Self::monotonicNs)};
    }
    friend bool operator==(const ClockJump &, const ClockJump &) = default;
};

// Role and status are free text rather than enums, so decoding accepts any string in them and code
// that reads them must cope with words it does not know.
struct DeviceStatus {
    std::string role;
    std::string status;
    std::uint64_t monotonicNs = 0;
    static constexpr std::string_view name = "deviceStatus";
    template <class Self = DeviceStatus>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("role", &Self::role), field("status", &Self::status),
                          field("monotonicNs", &Self::monotonicNs)};
    }
    friend bool operator==(const DeviceStatus &, const DeviceStatus &) = default;
};

// Has a wall time but no monotonic one, so it cannot be ordered against the other cases by
// monotonicNs; file order is what places it.
struct Notice {
    std::string _0; // the notice word ("autopause", "resume", ...)
    std::int64_t wallMs = 0;
    static constexpr std::string_view name = "notice";
    template <class Self = Notice>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("_0", &Self::_0), field("wallMs", &Self::wallMs)};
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

// Each case of the variant is listed here and again under TALDO_RECORD_CODER in JournalEvent.cpp;
// keep the two lists and the variant in step when adding one.
TALDO_COMPILED_RECORD(taldo::store::journal::Transition);
TALDO_COMPILED_RECORD(taldo::store::journal::Command);
TALDO_COMPILED_RECORD(taldo::store::journal::Chunk);
TALDO_COMPILED_RECORD(taldo::store::journal::Overlay);
TALDO_COMPILED_RECORD(taldo::store::journal::ClockJump);
TALDO_COMPILED_RECORD(taldo::store::journal::DeviceStatus);
TALDO_COMPILED_RECORD(taldo::store::journal::Notice);
