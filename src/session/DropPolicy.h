#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::session {

// What a ride does when the trainer drops out: keep the workout clock
// running, or pause until the trainer sends power again.
enum class DropPolicy { keepTimeline, autopause };

constexpr auto enumNames(DropPolicy)
{
    return std::array{std::pair{DropPolicy::keepTimeline, std::string_view("keepTimeline")},
                      std::pair{DropPolicy::autopause, std::string_view("autopause")}};
}

} // namespace taldo::session
