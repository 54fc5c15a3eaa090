/*
 * Passes each power reading through three first-order lags in a row: smoothed power, oxygen
 * uptake, carbohydrate share. step updates that state, adds to the totals and fills the window
 * that rate30s averages. Readings must come in time order, as each starts from the state the last
 * one left.
 */
#include "core/metabolic/QV7Live.h"

#include "core/support/RecordCoding.h"

#include <algorithm>
#include <cmath>

namespace taldo::core {
namespace {

constexpr double kOneMinusRFat = 0.29450549450549446;
constexpr double kPowerSmoothing_s = 5.0;

// NaN becomes 0 as well, since it would otherwise stay in the fat and carbohydrate totals for
// good.
double nonNegative(double x) { return std::isnan(x) || x < 0 ? 0.0 : x; }

} // namespace

// Starts from the uptake at 0 W. Members initialise in declaration order, so m_profile, m_q and
// m_frac must stay declared in that order.
QV7Live::QV7Live(QV7Profile profile)
    : m_profile(std::move(profile)),
      m_q(m_profile.constants.oxygen_intercept / m_profile.mass_kg),
      m_frac(QV7::carbohydrateShare(m_q, m_profile))
{
}

std::optional<QV7Sample> QV7Live::step(std::optional<double> power_w, double dt_s)
{
    if (!power_w || !std::isfinite(*power_w) || *power_w < 0 || !(dt_s > 0))
        return std::nullopt;
    const auto &c = m_profile.constants;
    const double p = *power_w;

    // The first accepted power seeds the smoothing, which avoids a climb from zero.
    const double prev = m_smooth.value_or(p);
    m_smooth = prev + (1 - std::exp(-dt_s / kPowerSmoothing_s)) * (p - prev);

    double qt = (*m_smooth * c.oxygen_slope + c.oxygen_intercept) / m_profile.mass_kg;
    qt = std::min(0.99999999 * m_profile.vo2max, qt);
    m_q = m_q + (1 - std::exp(-dt_s / c.tau_oxygen)) * (qt - m_q);

    // The lower limit keeps q off zero, where the share would be 0 / 0.
    const double r = QV7::carbohydrateShare(std::max(1e-8, m_q), m_profile);
    m_frac = m_frac + (1 - std::exp(-dt_s / c.tau_fuel)) * (r - m_frac);

    const double v = m_profile.mass_kg * m_q / 1000.0;
    const double rer = QV7::rFat + kOneMinusRFat * m_frac;
    const double fat = nonNegative((1 - rer) * 1.67 * v) / 60.0;
    const double cho = nonNegative((4.55 * rer - 3.21) * v) / 60.0;
    const double kcal = (1.106 * rer + 3.941) * v / 60.0;

    m_fat_g += dt_s * fat;
    m_cho_g += dt_s * cho;
    m_kcal += dt_s * kcal;

    m_window.push_back({fat, cho});
    while (m_window.size() > kWindow)
        m_window.pop_front();

    return QV7Sample{fat, cho, kcal, m_q, m_frac};
}

std::optional<QV7Live::Rate> QV7Live::rate30s() const
{
    if (m_window.empty())
        return std::nullopt;
    double fat = 0, cho = 0;
    for (const auto &e : m_window) {
        fat += e.fat;
        cho += e.cho;
    }
    const auto n = static_cast<double>(m_window.size());
    return Rate{fat / n * 3600.0, cho / n * 3600.0};
}

} // namespace taldo::core
