#pragma once

#include "runtime/Clock.h"

#include <cstdint>
#include <vector>

namespace taldo::ble {

// One value a characteristic notified or indicated, stamped on arrival.
struct Notification {
    std::vector<std::uint8_t> data;
    runtime::MonotonicTime at;

    friend bool operator==(const Notification &, const Notification &) = default;
};

} // namespace taldo::ble
