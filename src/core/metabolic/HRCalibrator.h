#pragma once

// Calibration of an athlete's heart-rate response: a robust (Theil-Sen) line
// of steady heart rate against the oxygen uptake the QV-7 profile predicts
// for each step of a constant-power test.

#include "core/metabolic/QV7.h"
#include "core/support/Instant.h"
#include "core/support/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace taldo::core {

struct HRCalibration {
    double h0 = 0;
    double h1 = 0;
    double tauHR = 60;
    double residualSD = 0;
    std::int64_t steps = 0;
    Instant calibratedAt;
    std::string context;

    template <class Self = HRCalibration>
    static auto fields()
    {
        using json::field;
        using H = Self;
        return std::tuple{field("h0", &H::h0),
                          field("h1", &H::h1),
                          field("tauHR", &H::tauHR),
                          field("residualSD", &H::residualSD),
                          field("steps", &H::steps),
                          field("calibratedAt", &H::calibratedAt, json::IsoInstantCoder{true}),
                          field("context", &H::context)};
    }
    friend bool operator==(const HRCalibration &, const HRCalibration &) = default;
};

struct HRCalibrationError {
    enum class Reason { tooFewSteps, unstablePower, residualTooHigh, nonPositiveSlope };
    Reason reason;
    // The step count (tooFewSteps) or the failing step's index (unstablePower).
    std::int64_t index = 0;
    // The RMS residual in bpm (residualTooHigh).
    double residual = 0;

    static HRCalibrationError tooFewSteps(std::int64_t count) { return {Reason::tooFewSteps, count, 0}; }
    static HRCalibrationError unstablePower(std::int64_t step) { return {Reason::unstablePower, step, 0}; }
    static HRCalibrationError residualTooHigh(double rms) { return {Reason::residualTooHigh, 0, rms}; }
    static HRCalibrationError nonPositiveSlope() { return {Reason::nonPositiveSlope, 0, 0}; }
    friend bool operator==(const HRCalibrationError &, const HRCalibrationError &) = default;
};

struct HRCalibrationStep {
    std::vector<double> power_w;
    std::vector<double> hr_bpm;
};

namespace HRCalibrator {

std::variant<HRCalibration, HRCalibrationError> fit(const std::vector<HRCalibrationStep> &steps,
                                                     const QV7Profile &profile, std::string context, Instant now);

std::optional<double> median(std::vector<double> values);

} // namespace HRCalibrator
} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::HRCalibration);
