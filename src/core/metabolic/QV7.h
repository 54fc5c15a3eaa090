#pragma once

// The QV-7 steady-state metabolic model: oxygen uptake, lactate balance and
// the fuel mix at a power, the lactate threshold, fat max and its band, and
// the mean power an athlete can hold for a duration.

#include "core/support/Record.h"

#include <optional>
#include <string_view>
#include <tuple>

namespace taldo::core {

struct QV7Constants {
    double oxygen_slope = 11.7;
    double oxygen_intercept = 250;
    double ks1 = 0.0635;
    // 1.1 * 1.1 * 1.1 as a double, two units in the last place above 1.331.
    double ks2 = 1.3310000000000004;
    double lactate_oxygen = 0.02049;
    double distribution = 0.4;
    double la_energy_equiv = 3.0;
    double tau_oxygen = 30;
    double tau_severe = 180;
    double tau_pcr = 3;
    double tau_gly_on = 4;
    double tau_gly_off = 40;
    double tau_fuel = 45;

    static const QV7Constants defaults;

    template <class Self = QV7Constants>
    static auto fields()
    {
        using json::field;
        using C = Self;
        return std::tuple{field("oxygen_slope", &C::oxygen_slope),   field("oxygen_intercept", &C::oxygen_intercept),
                          field("ks1", &C::ks1),                     field("ks2", &C::ks2),
                          field("lactate_oxygen", &C::lactate_oxygen), field("distribution", &C::distribution),
                          field("la_energy_equiv", &C::la_energy_equiv), field("tau_oxygen", &C::tau_oxygen),
                          field("tau_severe", &C::tau_severe),       field("tau_pcr", &C::tau_pcr),
                          field("tau_gly_on", &C::tau_gly_on),       field("tau_gly_off", &C::tau_gly_off),
                          field("tau_fuel", &C::tau_fuel)};
    }
    friend bool operator==(const QV7Constants &, const QV7Constants &) = default;
};

inline const QV7Constants QV7Constants::defaults{};

struct QV7Profile {
    double mass_kg = 0;
    double vo2max = 0;
    double vlamax = 0;
    double epcr_j = 0;
    QV7Constants constants;

    template <class Self = QV7Profile>
    static auto fields()
    {
        using json::field;
        return std::tuple{field("mass_kg", &Self::mass_kg), field("vo2max", &Self::vo2max),
                          field("vlamax", &Self::vlamax), field("epcr_j", &Self::epcr_j),
                          field("constants", &Self::constants)};
    }
    friend bool operator==(const QV7Profile &, const QV7Profile &) = default;
};

namespace QV7 {

// Respiratory exchange ratio at which no carbohydrate is burned (3.21 / 4.55).
inline constexpr double rFat = 0.7054945054945055;

struct LactateRates {
    double production; // per minute
    double clearance;  // per minute
};

struct FuelRates {
    double fat_g_h;
    double cho_g_h;
    double kcal_h;
};

struct Threshold {
    double power_w;
    double q;
};

struct FatMax {
    double power_w;
    double fat_g_h;
};

struct Band {
    double low_w;
    double high_w;
};

// Oxygen uptake per kilogram at a power.
double oxygenAt(double power_w, const QV7Profile &profile);

// Carbohydrate share at q: production over clearance clamped to 0..1 (NaN stays NaN).
double carbohydrateShare(double q, const QV7Profile &profile);

LactateRates ratesAtQ(double q, const QV7Profile &profile);
FuelRates fuelRates(double power_w, const QV7Profile &profile);
std::optional<Threshold> threshold(const QV7Profile &profile);
std::optional<FatMax> fatmax(const QV7Profile &profile);
std::optional<Band> fatmax90Band(const QV7Profile &profile);
std::optional<double> meanPower(double duration_s, const QV7Profile &profile);

} // namespace QV7
} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::QV7Constants);
TALDO_COMPILED_RECORD(taldo::core::QV7Profile);
