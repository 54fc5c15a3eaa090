#pragma once

#include "core/blecodec/BLEIdentifiers.h"

#include <cstdint>
#include <variant>

namespace taldo::ble {

// What a simulated peripheral observed, for tests and the set-up to inspect.
struct TraceEvent
{
    // A notification stream was opened.
    struct Subscribed
    {
        core::blecodec::BLEUUID characteristic;
        friend bool operator==(const Subscribed &, const Subscribed &) = default;
    };
    // The trainer indicated its answer to a control-point command.
    struct ControlResponse
    {
        std::uint8_t op = 0;
        std::uint8_t result = 0;
        friend bool operator==(const ControlResponse &, const ControlResponse &) = default;
    };

    using Value = std::variant<Subscribed, ControlResponse>;
    Value value;

    static TraceEvent subscribed(core::blecodec::BLEUUID characteristic)
    {
        return {Subscribed{std::move(characteristic)}};
    }
    static TraceEvent controlResponse(std::uint8_t op, std::uint8_t result)
    {
        return {ControlResponse{op, result}};
    }

    friend bool operator==(const TraceEvent &, const TraceEvent &) = default;
};

} // namespace taldo::ble
