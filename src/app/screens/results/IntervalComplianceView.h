#pragma once

#include "core/plan/PlanHelpers.h"
#include "core/program/TrainerProgram.h"
#include "design/ColorScheme.h"
#include "store/RideRecord.h"

#include <QColor>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The per-step compliance table of a finished ride: each step average with
// its step, target, mean power and compliance, and a bar that places the
// compliance on a 0 to 150 % track with a mark at 100 %.
class IntervalComplianceView {
public:
    IntervalComplianceView() = delete;

    static constexpr double barWidth = 140;
    static constexpr double barHeight = 10;

    struct Row {
        std::string title;
        std::optional<std::string> label;   // the step's intensity, when found
        std::string target;
        std::string mean;
        std::string compliance;
        core::ComplianceBand band = core::ComplianceBand::none;
        double fill = 0;                    // fraction of the track
        std::string accessibleName;
        friend bool operator==(const Row &, const Row &) = default;
    };

    static Row row(const core::TrainerProgram &program, const store::StepAverage &average);
    static std::vector<Row> rows(const core::TrainerProgram &program, const std::vector<store::StepAverage> &averages);

    // The fill's share of the track: the percentage over 150, capped at the
    // whole track; nothing for an absent, negative or not-a-number value.
    static double fillFraction(std::optional<double> pct);
    // Where the 100 % mark sits: two thirds of the track.
    static constexpr double markFraction = 100.0 / 150.0;
    static QColor color(std::optional<double> pct, design::ColorScheme scheme);
};

} // namespace taldo::app
