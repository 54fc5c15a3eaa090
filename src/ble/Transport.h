#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::ble {

// How a device is reached: a connected link, or only its advertisements.
enum class Transport { gatt, broadcast };

constexpr auto enumNames(Transport)
{
    return std::array{std::pair{Transport::gatt, std::string_view("gatt")},
                      std::pair{Transport::broadcast, std::string_view("broadcast")}};
}

} // namespace taldo::ble
