#pragma once

#include <optional>

namespace taldo::core {

// The athlete's W' balance, integrated one second at a time.
class WBal {
public:
    // A recovery factor that is not a positive finite number counts as 1.
    WBal(double cp, double wPrime, double recovery);

    double cp() const { return m_cp; }
    double wPrime() const { return m_wPrime; }
    double recovery() const { return m_recovery; }
    double balance() const { return m_b; }

    // One second at the given power (absent counts as 0 W); returns the new
    // balance, which is not clamped and may go below 0.
    double push(std::optional<double> power);

    friend bool operator==(const WBal &, const WBal &) = default;

private:
    double m_cp;
    double m_wPrime;
    double m_recovery;
    double m_b;
};

} // namespace taldo::core
