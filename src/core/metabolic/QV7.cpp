/*
 * Models lactate production and clearance as functions of the oxygen uptake q and derives the rest
 * from them. Their ratio gives the carbohydrate share, which sets the fuel rates, and the q where
 * they balance gives the threshold. fatmax searches for the peak between zero and threshold power,
 * fatmax90Band scans the same span against that peak, and meanPower builds on the threshold as
 * well. These three return nothing when there is no threshold.
 */
#include "core/metabolic/QV7.h"

#include <cmath>
#include "core/support/RecordCoding.h"

namespace taldo::core::QV7 {
namespace {

// Equals 1 - rFat, so a carbohydrate share of 0 gives a ratio of rFat and a share of 1 gives 1.
constexpr double kOneMinusRFat = 0.29450549450549446;
// Holds q just below vo2max, where production would divide by zero.
constexpr double kQCap = 0.99999999;

// Needs q below vo2max; above it the root is taken of a negative number and the result is NaN.
// Production climbs towards 60 * vlamax as q nears vo2max.
double production(double q, const QV7Profile &p)
{
    const double s = std::sqrt(p.constants.ks1 * q / (p.vo2max - q));
    return 60.0 * p.vlamax / (1.0 + p.constants.ks2 / (s * s * s));
}

double clearance(double q, const QV7Profile &p) { return q * p.constants.lactate_oxygen / p.constants.distribution; }

double fat(double power_w, const QV7Profile &p) { return fuelRates(power_w, p).fat_g_h; }

// The second test keeps the power reached at vo2max above zero. A NaN in these fields fails its
// comparison and counts as unusable.
bool modelUsable(const QV7Profile &p)
{
    return p.mass_kg > 0 && p.mass_kg * p.vo2max > p.constants.oxygen_intercept && p.vlamax > 0 && p.epcr_j > 0;
}

} // namespace

double oxygenAt(double power_w, const QV7Profile &p)
{
    return (power_w * p.constants.oxygen_slope + p.constants.oxygen_intercept) / p.mass_kg;
}

double carbohydrateShare(double q, const QV7Profile &p)
{
    const double r = production(q, p) / clearance(q, p);
    if (std::isnan(r))
        return r;
    if (r <= 0)
        return 0;
    if (r > 1)
        return 1;
    return r;
}

LactateRates ratesAtQ(double q, const QV7Profile &p) { return {production(q, p), clearance(q, p)}; }

FuelRates fuelRates(double power_w, const QV7Profile &p)
{
    double q = oxygenAt(power_w, p);
    const double cap = kQCap * p.vo2max;
    // Above the power that takes vo2max, q stays at the cap, so the fuel rates level off there.
    if (!std::isnan(q) && cap < q)
        q = cap;
    const double rer = rFat + kOneMinusRFat * carbohydrateShare(q, p);
    const double v = p.mass_kg * q / 1000.0;
    // The factor 60 turns rates per minute into rates per hour. At a share of 1 the fat term is
    // zero; at a share of 0 the carbohydrate term vanishes but for rounding.
    return {(1.0 - rer) * 1.67 * v * 60.0, (4.55 * rer - 3.21) * v * 60.0, (1.106 * rer + 3.941) * v * 60.0};
}

std::optional<Threshold> threshold(const QV7Profile &p)
{
    if (!modelUsable(p))
        return std::nullopt;
    const auto g = [&](double q) { return clearance(q, p) - production(q, p); };
    double lo = 1e-8 * p.vo2max;
    double hi = kQCap * p.vo2max;
    double gLo = g(lo);
    const double gHi = g(hi);
    // Bisection needs a change of sign between the ends; the negated test also refuses a NaN
    // product.
    if (!std::isfinite(gLo) || !std::isfinite(gHi) || !(gLo * gHi < 0))
        return std::nullopt;
    std::optional<double> exact;
    // The half whose ends differ in sign is kept, so the root stays bracketed. With a vo2max of 60
    // the interval needs about 40 halvings.
    while (hi - lo > 1e-10) {
        const double mid = (lo + hi) / 2;
        const double gMid = g(mid);
        if (gMid == 0) {
            exact = mid;
            break;
        }
        if ((gMid < 0) == (gLo < 0)) {
            lo = mid;
            gLo = gMid;
        } else {
            hi = mid;
        }
    }
    const double q = exact.value_or((lo + hi) / 2);
    // Inverts oxygenAt: 70 kg at q = 50 gives (3500 - 250) / 11.7, about 278 W.
    const double power = (p.mass_kg * q - p.constants.oxygen_intercept) / p.constants.oxygen_slope;
    if (!(power > 0))
        return std::nullopt;
    return Threshold{power, q};
}

std::optional<FatMax> fatmax(const QV7Profile &p)
{
    const auto t = threshold(p);
    if (!t)
        return std::nullopt;
    const double T = t->power_w;
    constexpr double phi = 0.6180339887498949;
    double a = 0, b = T;
    // Golden-section search, which relies on a single peak. For T = 300 the probes sit near 115
    // and 185 W; after each cut one of them serves again, so a round costs only one new fat value.
    double x1 = T - phi * T, x2 = phi * T;
    double f1 = fat(x1, p), f2 = fat(x2, p);
    if (T > 1e-6) {
        while (true) {
            if (f2 > f1) {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + phi * (b - a);
                f2 = fat(x2, p);
            } else {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - phi * (b - a);
                f1 = fat(x1, p);
            }
            if (b - a <= 1e-6)
                break;
        }
    }
    const double power = (a + b) / 2;
    return FatMax{power, fat(power, p)};
}

std::optional<Band> fatmax90Band(const QV7Profile &p)
{
    const auto t = threshold(p);
    const auto f = fatmax(p);
    if (!t || !f)
        return std::nullopt;
    const double T = t->power_w;
    const double target = 0.9 * f->fat_g_h;
    std::optional<double> low, high;
    // Keeps the first and the last power that reach the target, so a dip between them would still
    // lie inside the band.
    const auto test = [&](double power) {
        if (fat(power, p) >= target) {
            high = power;
            if (!low)
                low = power;
        }
    };
    for (int i = 0; i < 10000; ++i)
        test(i * (T / 10000));
    // T is tested by itself because the grid stops one step short of it.
    test(T);
    if (!low)
        return std::nullopt;
    return Band{*low, *high};
}

std::optional<double> meanPower(double duration_s, const QV7Profile &p)
{
    const double D = duration_s;
    const auto &c = p.constants;
    // tau_severe must exceed tau_oxygen, since w2 divides by their difference.
    if (!modelUsable(p) || !(D > 0) || c.tau_severe <= c.tau_oxygen)
        return std::nullopt;
    const auto t = threshold(p);
    if (!t)
        return std::nullopt;
    const double pth = t->power_w;
    const double pmax = (p.mass_kg * p.vo2max - c.oxygen_intercept) / c.oxygen_slope;
    const double to = c.tau_oxygen, ts = c.tau_severe, ton = c.tau_gly_on, toff = c.tau_gly_off, tp = c.tau_pcr;
    // This is 1 - exp(-D / x); expm1 keeps its precision when D is short against x.
    const auto E = [D](double x) { return -std::expm1(-D / x); };

    const double w1 = pth * (D - to * E(to));
    const double w2 = (pmax - pth) * ts / (ts - to) * (ts * E(ts) - to * E(to));
    // tStar is when (1 - exp(-t / ton)) * exp(-t / toff) peaks and k is the height of that peak,
    // so dividing by k scales the curve to a maximum of 1. With ton = 4 and toff = 40, tStar is
    // about 9.6 s and k about 0.715.
    const double tStar = ton * std::log1p(toff / ton);
    const double k = (1 - std::exp(-tStar / ton)) * std::exp(-tStar / toff);
    const double tc = ton * toff / (ton + toff);
    const double w3 = p.vlamax * c.la_energy_equiv * p.mass_kg * (60.0 / c.oxygen_slope) *
                      (toff * E(toff) - tc * E(tc)) / k;
    const double w4 = p.epcr_j * E(tp);
    return (w1 + w2 + w3 + w4) / D;
}

} // namespace taldo::core::QV7

TALDO_RECORD_CODER(taldo::core::QV7Constants);
TALDO_RECORD_CODER(taldo::core::QV7Profile);
