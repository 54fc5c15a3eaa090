/*
 * Pairs each connection state with its text in a table usable at compile time.
 */
#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::ble {

// The connection state of a slot.
enum class DeviceStatus { connecting, connected, reconnecting, lost };

// Only the argument's type matters, to pick this overload; a state added to the enum needs a pair
// here too.
constexpr auto enumNames(DeviceStatus)
{
    using S = DeviceStatus;
    return std::array{std::pair{S::connecting, std::string_view("connecting")},
                      std::pair{S::connected, std::string_view("connected")},
                      std::pair{S::reconnecting, std::string_view("reconnecting")},
                      std::pair{S::lost, std::string_view("lost")}};
}

} // namespace taldo::ble
