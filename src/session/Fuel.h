#pragma once

namespace taldo::session {

// Fat and carbohydrate use of a ride from the live metabolic model: rates
// over the last 30 recorded seconds (g/h) and totals since the start (g).
struct Fuel {
    double fat_g_h = 0;
    double cho_g_h = 0;
    double fat_g = 0;
    double cho_g = 0;

    friend bool operator==(const Fuel &, const Fuel &) = default;
};

} // namespace taldo::session
