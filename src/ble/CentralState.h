#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::ble {

// The power state of the radio. Only `unknown` means "wait and see".
enum class CentralState { unknown, poweredOff, unauthorized, unsupported, poweredOn };

// Names for log lines and error texts.
constexpr auto enumNames(CentralState)
{
    using S = CentralState;
    return std::array{std::pair{S::unknown, std::string_view("unknown")},
                      std::pair{S::poweredOff, std::string_view("poweredOff")},
                      std::pair{S::unauthorized, std::string_view("unauthorized")},
                      std::pair{S::unsupported, std::string_view("unsupported")},
                      std::pair{S::poweredOn, std::string_view("poweredOn")}};
}

} // namespace taldo::ble
