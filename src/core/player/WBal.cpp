/*
 * Keeps a running balance that drains above m_cp and refills more slowly the fuller it is.
 */
#include "core/player/WBal.h"

#include <cmath>

namespace taldo::core {

WBal::WBal(double cp, double wPrime, double recovery)
    : m_cp(cp), m_wPrime(wPrime), m_recovery(std::isfinite(recovery) && recovery > 0 ? recovery : 1.0), m_b(wPrime)
{
}

double WBal::push(std::optional<double> power)
{
    const double p = power.value_or(0.0);
    // With 10000 of 20000 left and recovery 1, 100 W under m_cp restores 50.
    if (p > m_cp)
        m_b = m_b - (p - m_cp);
    else
        m_b = m_b + ((m_wPrime - m_b) * m_recovery) * (m_cp - p) / m_wPrime;
    return m_b;
}

} // namespace taldo::core
