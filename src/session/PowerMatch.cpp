/*
 * Runs one control step per call: the meter value enters a sliding window, the window's mean gives
 * the error, and the bounded, rate-limited offset is added to the target. Interruptions reset the
 * loop but keep the learned share, which seeds the offset when a target comes back.
 */
#include "session/PowerMatch.h"

#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace taldo::session {

namespace {

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
std::int64_t halfUp(double x) { return core::saturatingCast(std::floor(x + 0.5)); }

// x held within -b … +b.
double within(double x, double b) { return std::max(-b, std::min(x, b)); }

} // namespace

PowerMatch::PowerMatch(MatchParams params) : m_p(params) {}

double PowerMatch::bound(double target) const { return std::min(m_p.bound_w, target * m_p.bound_pct / 100); }

void PowerMatch::restart()
{
    m_buf.clear();
    m_integral = 0;
    m_offset = 0;
    m_lastTarget.reset();
    m_settle = 0;
}

void PowerMatch::clear()
{
    restart();
    m_share = 0;
}

MatchOut PowerMatch::out(std::int64_t target, MatchState state) const
{
    return {halfUp(static_cast<double>(target) + m_offset), halfUp(m_offset), state};
}

MatchOut PowerMatch::step(std::optional<std::int64_t> target, std::optional<double> meter, bool active)
{
    if (!active || !target || *target <= 0) {
        restart();
        return {target, 0, MatchState::off};
    }
    if (!meter) {
        restart();
        return {target, 0, MatchState::fallback};
    }

    const auto window = static_cast<std::size_t>(std::max<std::int64_t>(m_p.avg_s, 1));
    m_buf.push_back(*meter);
    if (m_buf.size() > window)
        m_buf.erase(m_buf.begin());

    const double t = static_cast<double>(*target);
    const double b = bound(t);
    // Also true on the first step after a restart. A 12 W offset at 200 W is a share of 0.06, so a
    // change to 300 W starts at 18 W.
    if (m_lastTarget != target) {
        m_offset = m_integral = within(t * m_share, b);
        m_settle = m_p.settle_s;
    }
    m_lastTarget = target;

    if (m_settle > 0 || m_buf.size() < window) {
        m_settle = std::max<std::int64_t>(m_settle - 1, 0);
        return out(*target, MatchState::settling);
    }

    const double mean = std::accumulate(m_buf.begin(), m_buf.end(), 0.0) / static_cast<double>(m_buf.size());
    const double e = t - mean;
    // At the bound, an error pushing further outward must not grow the integral.
    const bool pinned = (m_offset >= b && e > 0) || (m_offset <= -b && e < 0);
    if (!pinned)
        m_integral = within(m_integral + m_p.ki * e, b);
    const double wanted = within(m_integral + m_p.kp * e, b);
    m_offset += within(wanted - m_offset, m_p.rate_w_s);
    // Sets the integral to match the offset really applied. From 0 with an error of 50 W, wanted
    // is 15 but the offset moves 3, so the integral becomes 3 - 10 = -7.
    if (m_offset != wanted)
        m_integral = within(m_offset - m_p.kp * e, b);
    m_share = m_offset / t;
    return out(*target, MatchState::tracking);
}

} // namespace taldo::session
