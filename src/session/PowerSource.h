#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::session {

// The athlete's rule for the preferred power source when no primary power
// slot is stored.
enum class PowerSource { meter, trainer };

constexpr auto enumNames(PowerSource)
{
    return std::array{std::pair{PowerSource::meter, std::string_view("meter")},
                      std::pair{PowerSource::trainer, std::string_view("trainer")}};
}

} // namespace taldo::session
