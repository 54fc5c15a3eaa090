/*
 * Reduces every test step to one point, the uptake modelled from its mean power against its mean
 * heart rate, and fits a line through medians, so that one odd step cannot drag it far. The checks
 * run in a fixed order (step count, steadiness of each step, slope, residual) and the first to
 * fail decides the error returned. Nothing is kept between calls.
 */
#include "core/metabolic/HRCalibrator.h"

#include <algorithm>
#include <cmath>
#include "core/support/RecordCoding.h"

namespace taldo::core::HRCalibrator {
namespace {

constexpr std::size_t kTail = 120;
constexpr double kMaxResidual = 8;

// The finite values among the last 120 entries.
std::vector<double> finiteTail(const std::vector<double> &values)
{
    // The size is compared first because the unsigned subtraction would wrap for a short series:
    // 300 entries start at 180, 50 entries at 0.
    const std::size_t start = values.size() > kTail ? values.size() - kTail : 0;
    std::vector<double> out;
    out.reserve(values.size() - start);
    for (std::size_t i = start; i < values.size(); ++i)
        if (std::isfinite(values[i]))
            out.push_back(values[i]);
    return out;
}

// An empty vector would give 0 / 0, so fit rules that out before calling.
double mean(const std::vector<double> &v)
{
    double sum = 0;
    for (double x : v)
        sum += x;
    return sum / static_cast<double>(v.size());
}

} // namespace

// Sorts its own copy, which must hold no NaN, as std::sort needs a consistent order. An even count
// averages the middle pair: {10, 1, 4, 3} gives 3.5.
std::optional<double> median(std::vector<double> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::variant<HRCalibration, HRCalibrationError> fit(const std::vector<HRCalibrationStep> &steps,
                                                     const QV7Profile &profile, std::string context, Instant now)
{
    const auto count = static_cast<std::int64_t>(steps.size());
    if (steps.size() < 3)
        return HRCalibrationError::tooFewSteps(count);

    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto power = finiteTail(steps[i].power_w);
        const auto hr = finiteTail(steps[i].hr_bpm);
        const auto index = static_cast<std::int64_t>(i);
        if (power.empty() || hr.empty())
            return HRCalibrationError::unstablePower(index);
        const double p = mean(power);
        double squares = 0;
        for (double x : power)
            squares += (x - p) * (x - p);
        const double sd = std::sqrt(squares / static_cast<double>(power.size()));
        // The negated comparisons also refuse NaN. The spread may reach a tenth of the mean, so 15
        // W passes at 200 W and 25 W does not.
        if (!(p > 0) || !(sd / p <= 0.1))
            return HRCalibrationError::unstablePower(index);
        xs.push_back(QV7::oxygenAt(p, profile));
        ys.push_back(mean(hr));
    }

    std::vector<double> slopes;
    // Pairs of equal uptake have no slope and are left out. If no pair remains, the median is
    // empty and the fit ends as nonPositiveSlope.
    for (std::size_t i = 0; i < xs.size(); ++i)
        for (std::size_t j = i + 1; j < xs.size(); ++j)
            if (xs[j] != xs[i])
                slopes.push_back((ys[j] - ys[i]) / (xs[j] - xs[i]));
    const auto h1 = median(std::move(slopes));
    if (!h1 || !(*h1 > 0))
        return HRCalibrationError::nonPositiveSlope();

    std::vector<double> intercepts;
    for (std::size_t i = 0; i < xs.size(); ++i)
        intercepts.push_back(ys[i] - *h1 * xs[i]);
    const double h0 = *median(std::move(intercepts));

    double squares = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double r = ys[i] - (*h1 * xs[i] + h0);
        squares += r * r;
    }
    const double rms = std::sqrt(squares / static_cast<double>(xs.size()));
    if (!(rms <= kMaxResidual))
        return HRCalibrationError::residualTooHigh(rms);
    // The 60 fills tauHR, which is not fitted from the steps.
    return HRCalibration{h0, *h1, 60, rms, count, now, std::move(context)};
}

} // namespace taldo::core::HRCalibrator

TALDO_RECORD_CODER(taldo::core::HRCalibration);
