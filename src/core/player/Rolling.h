#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace taldo::core {

// The mean of the last n pushed values; absent values are gaps.
class Rolling {
public:
    explicit Rolling(std::int64_t n) : m_n(n) {}

    std::int64_t n() const { return m_n; }

    // Adds a value (or a gap) and returns the mean of the present values of
    // the window, absent when there are none.
    std::optional<double> push(std::optional<double> value);

    friend bool operator==(const Rolling &, const Rolling &) = default;

private:
    std::deque<std::optional<double>> m_values;
    std::int64_t m_n;
};

} // namespace taldo::core
