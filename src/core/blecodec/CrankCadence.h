#pragma once

// Cadence from successive cumulative crank counts and crank event times.

#include <cstdint>
#include <optional>

namespace taldo::core::blecodec {

// Its owner keeps one per stream of crank data. A stopped crank yields no
// values; deciding that cadence has fallen to zero is the caller's business.
class CrankCadence {
public:
    // Above this a figure comes from counters that restarted, not from a rider.
    static constexpr double maxRpm = 250.0;

    struct Point {
        std::uint16_t revolutions = 0;
        std::uint16_t time = 0;
        friend bool operator==(const Point &, const Point &) = default;
    };

    // The cadence since the reference sample, in rpm, or nothing. A repeated
    // count or event time yields nothing and keeps the reference; otherwise
    // the sample becomes the new reference, including when the figure is
    // above maxRpm and is withheld.
    std::optional<double> update(std::uint16_t revolutions, std::uint16_t eventTime1024);

    const std::optional<Point> &last() const { return m_last; }

private:
    std::optional<Point> m_last;
};

} // namespace taldo::core::blecodec
