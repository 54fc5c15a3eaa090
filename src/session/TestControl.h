#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::session {

// How a threshold test drives the trainer: held in ERG, or left to the athlete.
enum class TestControl { erg, free };

constexpr auto enumNames(TestControl)
{
    return std::array{std::pair{TestControl::erg, std::string_view("erg")},
                      std::pair{TestControl::free, std::string_view("free")}};
}

} // namespace taldo::session
