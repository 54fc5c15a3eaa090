#pragma once

#include "ble/SensorSlot.h"
#include "core/support/Record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace taldo::session {

// The quantity a cockpit tile shows.
enum class Channel { power, cadence, hr };

constexpr auto enumNames(Channel)
{
    return std::array{std::pair{Channel::power, std::string_view("power")},
                      std::pair{Channel::cadence, std::string_view("cadence")},
                      std::pair{Channel::hr, std::string_view("hr")}};
}

constexpr std::array<Channel, 3> allChannels() { return {Channel::power, Channel::cadence, Channel::hr}; }

// One source of a channel with its display name and latest value (W, rpm or bpm).
struct SourceValue {
    ble::SensorSlot key;
    std::string name;
    std::optional<std::int64_t> value{};

    friend bool operator==(const SourceValue &, const SourceValue &) = default;
};

} // namespace taldo::session
