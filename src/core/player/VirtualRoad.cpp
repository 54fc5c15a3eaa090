/*
 * Moves a virtual bike second by second. push() takes a positive device speed as it is when there
 * is no positive power, and otherwise gets the new speed from the energy balance in nextSpeed().
 * Both paths write the same speed, so a powered second carries on from the last device speed, and
 * their separate counters give source() its answer.
 */
#include "core/player/VirtualRoad.h"

#include "core/support/RecordCoding.h"

#include <cmath>

namespace taldo::core {

double VirtualRoad::nextSpeed(double v, std::optional<double> power, const RoadParams &road)
{
    const double p = power && std::isfinite(*power) && *power >= 0 ? *power : 0.0;
    const double speed = v >= 0 ? v : 0.0; // NaN fails the comparison too
    const double force = 0.5 * road.rho * road.cda_m2 * speed * speed + road.mass_kg * road.crr * g;
    // Pedalling energy plus kinetic energy, less the losses over one second. From rest, 200 W at
    // eta 1 and 80 kg gives sqrt(400 / 80), about 2.24 m/s.
    const double energy = (road.eta * p * 1.0 + 0.5 * road.mass_kg * speed * speed) - force * speed * 1.0;
    if (energy > 0)
        return std::sqrt(2.0 * energy / road.mass_kg);
    return 0;
}

void VirtualRoad::push(std::optional<double> power, std::optional<double> deviceSpeed)
{
    const bool powered = power && std::isfinite(*power) && *power > 0;
    const bool deviceUsable = deviceSpeed && std::isfinite(*deviceSpeed) && *deviceSpeed > 0;
    if (deviceUsable && !powered) {
        m_distance += *deviceSpeed * 1.0;
        m_speed = *deviceSpeed;
        ++m_deviceSeconds;
        return;
    }
    const double before = m_speed;
    const double after = nextSpeed(before, power, m_road);
    // The mean of both speeds covers the change within the second.
    m_distance += (before + after) * 0.5 * 1.0;
    m_speed = after;
    ++m_virtualSeconds;
}

std::optional<RoadSource> VirtualRoad::source() const
{
    if (m_deviceSeconds > 0 && m_virtualSeconds > 0)
        return RoadSource::mixed;
    if (m_deviceSeconds > 0)
        return RoadSource::device;
    if (m_virtualSeconds > 0)
        return RoadSource::virtual_;
    return std::nullopt;
}

} // namespace taldo::core
