#pragma once

#include <optional>

namespace taldo::session {

// Body and room temperatures of a ride, in °C (the heat strain index has no unit).
struct TempView {
    std::optional<double> core_c{};
    std::optional<double> skin_c{};
    std::optional<double> hsi{};
    // From the room sensor, or the athlete's typed value.
    std::optional<double> room_c{};
    // `room_c` is the typed value: no fresh room-sensor value stands behind it.
    bool roomManual = false;

    static const TempView none;

    friend bool operator==(const TempView &, const TempView &) = default;
};

inline constexpr TempView TempView::none{};

} // namespace taldo::session
