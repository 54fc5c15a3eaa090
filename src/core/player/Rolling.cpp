/*
 * Keeps a sliding window and sums it afresh on each push. A gap takes up a place too, so 200, a
 * gap and 220 average 210.
 */
#include "core/player/Rolling.h"

namespace taldo::core {

std::optional<double> Rolling::push(std::optional<double> value)
{
    const bool full = static_cast<std::int64_t>(m_values.size()) >= m_n;
    m_values.push_back(value);
    if (full)
        m_values.pop_front();
    double sum = 0;
    std::int64_t count = 0;
    for (const auto &v : m_values) {
        if (v) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    return sum / static_cast<double>(count);
}

} // namespace taldo::core
