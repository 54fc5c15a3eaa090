#pragma once

#include "core/player/RoadParams.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace taldo::core {

// Where a ride's speed came from.
enum class RoadSource { device, virtual_, mixed };
constexpr auto enumNames(RoadSource)
{
    return std::array{std::pair{RoadSource::device, std::string_view("device")},
                      std::pair{RoadSource::virtual_, std::string_view("virtual")},
                      std::pair{RoadSource::mixed, std::string_view("mixed")}};
}

// A bike moved by each second's power along a flat road without wind. The
// device's speed fills in only for seconds without power.
class VirtualRoad {
public:
    static constexpr double g = 9.80665;

    explicit VirtualRoad(const RoadParams &road) : m_road(road) {}

    // Advances the road by one second.
    void push(std::optional<double> power, std::optional<double> deviceSpeed);

    double speed_ms() const { return m_speed; }
    double distance_m() const { return m_distance; }
    std::optional<RoadSource> source() const;

    const RoadParams &road() const { return m_road; }
    std::int64_t deviceSeconds() const { return m_deviceSeconds; }
    std::int64_t virtualSeconds() const { return m_virtualSeconds; }

    // The speed one second later, from speed v under the given power.
    static double nextSpeed(double v, std::optional<double> power, const RoadParams &road);

    friend bool operator==(const VirtualRoad &, const VirtualRoad &) = default;

private:
    RoadParams m_road;
    double m_speed = 0;
    double m_distance = 0;
    std::int64_t m_deviceSeconds = 0;
    std::int64_t m_virtualSeconds = 0;
};

} // namespace taldo::core
