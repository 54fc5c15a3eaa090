#pragma once

// The rider's fixed gear on a trainer that reports no cadence: cadence then
// follows from the wheel speed.

#include "core/support/Record.h"

#include <cstdint>
#include <optional>

namespace taldo::core::blecodec {

// Always 22 to 60 chainring teeth and a cog of 14 or 18: make() and JSON
// decoding are the only ways to get one, and both check.
class FixedGear {
public:
    static constexpr double wheel_m = 2.096;
    // Below this power the rider is taken not to be pedalling.
    static constexpr double minW = 30.0;

    static std::optional<FixedGear> make(std::int64_t chainring, std::int64_t cog);

    std::int64_t chainring() const { return m_chainring; }
    std::int64_t cog() const { return m_cog; }
    double ratio() const { return static_cast<double>(m_chainring) / static_cast<double>(m_cog); }

    // Cadence in rpm from a wheel speed in m/s; a still wheel gives 0, no
    // power or power below minW gives nothing.
    std::optional<double> cadence(std::optional<double> speed_ms, std::optional<double> power) const;

    friend bool operator==(const FixedGear &, const FixedGear &) = default;

private:
    FixedGear(std::int64_t chainring, std::int64_t cog) : m_chainring(chainring), m_cog(cog) {}
    std::int64_t m_chainring;
    std::int64_t m_cog;
};

} // namespace taldo::core::blecodec

namespace taldo::core::json {

// {"chainring":50,"cog":14}; a gear out of range fails with "chainring or cog out of range".
template <>
struct Coder<blecodec::FixedGear> {
    static constexpr std::string_view kind = "object";
    blecodec::FixedGear decode(const Json &j) const;
    Json encode(const blecodec::FixedGear &gear) const;
};

} // namespace taldo::core::json
