#pragma once

// Second-by-second fuel use during a ride: the QV-7 steady-state equations
// integrated through time, with smoothed power, oxygen-uptake kinetics and a
// slower fuel-mix response, running totals and a 30-step rate window.

#include "core/metabolic/QV7.h"

#include <deque>
#include <optional>

namespace taldo::core {

struct QV7Sample {
    double fat_g_s = 0;
    double cho_g_s = 0;
    double kcal_s = 0;
    double q = 0;
    double f_cho = 0;
    friend bool operator==(const QV7Sample &, const QV7Sample &) = default;
};

class QV7Live {
public:
    struct Rate {
        double fat_g_h;
        double cho_g_h;
    };

    explicit QV7Live(QV7Profile profile);

    // Advances by dt seconds at the given power. A missing, non-finite or
    // negative power, or dt <= 0, is refused: nothing changes.
    std::optional<QV7Sample> step(std::optional<double> power_w, double dt_s);

    // Mean rates over the window (the last 30 steps), in g/h.
    std::optional<Rate> rate30s() const;

    const QV7Profile &profile() const { return m_profile; }
    double fat_g() const { return m_fat_g; }
    double cho_g() const { return m_cho_g; }
    double kcal() const { return m_kcal; }

    static constexpr std::size_t kWindow = 30;

private:
    struct Entry {
        double fat;
        double cho;
    };

    QV7Profile m_profile;
    double m_q;
    double m_frac;
    std::optional<double> m_smooth;
    double m_fat_g = 0;
    double m_cho_g = 0;
    double m_kcal = 0;
    std::deque<Entry> m_window;
};

} // namespace taldo::core
