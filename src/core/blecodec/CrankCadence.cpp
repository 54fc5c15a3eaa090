/*
 * Turns successive crank counter samples into rpm, each measured against the stored reference
 * sample.
 */
#include "core/blecodec/CrankCadence.h"

namespace taldo::core::blecodec {

std::optional<double> CrankCadence::update(std::uint16_t revolutions, std::uint16_t eventTime1024)
{
    if (!m_last) {
        m_last = Point{revolutions, eventTime1024};
        return std::nullopt;
    }
    if (revolutions == m_last->revolutions || eventTime1024 == m_last->time)
        return std::nullopt;
    // Differences modulo 65536 carry the counters across their roll-over.
    const auto revs = static_cast<std::uint16_t>(revolutions - m_last->revolutions);
    const auto ticks = static_cast<std::uint16_t>(eventTime1024 - m_last->time);
    m_last = Point{revolutions, eventTime1024};
    // Ticks are 1/1024 s, so 61440 is 60 * 1024: 3 revolutions in 2048 ticks give 90 rpm.
    const double rpm = static_cast<double>(revs) * 61440.0 / static_cast<double>(ticks);
    if (rpm > maxRpm)
        return std::nullopt;
    return rpm;
}

} // namespace taldo::core::blecodec
