#pragma once

// Trainers that measure cadence without declaring it in their Indoor Bike Data
// flags: where that word sits, and the learner that finds it.

#include "core/support/Record.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace taldo::core::blecodec {

// A little-endian unsigned 16-bit cadence word at an absolute offset of the
// packet (flag bytes included), and its rpm per unit.
struct HiddenField {
    std::int64_t offset = 0;
    double scale = 1.0;

    // Nothing when the packet does not walk, when the offset lies inside the
    // declared fields or when the packet has no whole word there.
    std::optional<double> rpm(std::span<const std::uint8_t> bytes) const;

    template <class Self = HiddenField>
    static auto fields()
    {
        return std::tuple{json::field("offset", &Self::offset), json::field("scale", &Self::scale)};
    }
    friend bool operator==(const HiddenField &, const HiddenField &) = default;
};

// Watches Indoor Bike Data packets while the rider pedals, coasts and stands
// still, and names the undeclared word that behaves like a cadence. A plain
// value: its owner serialises access.
class UndeclaredCadence {
public:
    using Duration = std::chrono::nanoseconds;
    // An instant of the monotonic clock, as the time since its origin.
    using Time = std::chrono::nanoseconds;

    UndeclaredCadence(Duration need, Duration window, Duration coastAfter, Duration coastLong);

    // One packet with its power in W (negative passed as 0), its speed and reception instant.
    void push(std::span<const std::uint8_t> bytes, std::optional<double> power, std::optional<double> speed_kmh,
              Time at);
    // The field believed to be the cadence; `gear` is the fixed gear's ratio, if any.
    std::optional<HiddenField> verdict(std::optional<double> gear) const;
    // Whether a field learned earlier is still consistent with what was seen.
    bool keeps(const HiddenField &field) const;
    // Pedalling time counted so far.
    Duration pedalled() const { return m_pedalled; }

private:
    // Candidate words by ascending offset.
    using Words = std::vector<std::pair<std::int64_t, std::uint16_t>>;

    struct Sample {
        Duration pedalled{};
        double power = 0;
        std::optional<double> speed_kmh;
        Words words;
    };
    struct Judged {
        std::int64_t passes = 0;
        std::int64_t fails = 0;
    };
    struct Coast {
        Time first{};
        Time last{};
        std::map<std::int64_t, double> ratio;
        std::set<std::int64_t> offsets;
        std::map<std::int64_t, std::int64_t> low;
    };

    void judge(const Words &words, double speed_kmh, Time at);
    void endCoast();
    std::map<std::int64_t, double> pedallingRatios() const;
    bool isCounter(const std::vector<double> &values) const;
    bool copiesPower(const std::vector<double> &values) const;
    std::optional<double> correlation(const std::vector<double> &values) const;
    double impliedGear(const std::vector<double> &values, double scale) const;

    Duration m_need;
    Duration m_window;
    Duration m_coastAfter;
    Duration m_coastLong;
    std::deque<Sample> m_samples;
    std::map<std::int64_t, std::uint16_t> m_stoppedHigh;
    std::map<std::int64_t, Judged> m_judged;
    std::optional<Coast> m_coast;
    std::optional<Time> m_lastPedalling;
    std::optional<Time> m_lastPowered;
    Duration m_pedalled{};
};

} // namespace taldo::core::blecodec

TALDO_COMPILED_RECORD(taldo::core::blecodec::HiddenField);
