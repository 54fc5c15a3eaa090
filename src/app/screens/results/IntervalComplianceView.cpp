/*
 * Turns the step averages of a ride into display rows. `rows` hands each average to `row`, which
 * looks up the matching program step, picks the texts and asks `fillFraction` for the bar. No
 * state is kept between calls, and an average whose step is not in the program still gets a row.
 */
#include "app/screens/results/IntervalComplianceView.h"

#include "core/support/Record.h"
#include "design/Format.h"
#include "design/Tokens.h"

#include <algorithm>
#include <cmath>

namespace taldo::app {

IntervalComplianceView::Row IntervalComplianceView::row(const core::TrainerProgram &program,
                                                        const store::StepAverage &average)
{
    // Stays null when no step carries the index. The match is on the `index` field, not the
    // position in the list, and the first match wins.
    const core::ProgramStep *step = nullptr;
    for (const auto &candidate : program.steps)
        if (candidate.index == average.stepIndex) {
            step = &candidate;
            break;
        }
    Row out;
    if (step) {
        out.title = core::PlanHelpers::stepTitle(*step);
        out.label = core::PlanHelpers::stepLabel(*step);
    } else {
        // Step indexes count from zero, so index 2 reads "Paso 3".
        out.title = "Paso " + std::to_string(average.stepIndex + 1);
    }
    if (average.targetW)
        out.target = std::to_string(*average.targetW) + " W";
    else if (step && step->control == core::Control::free)
        out.target = "libre";
    else
        out.target = "—";
    out.mean = design::Format::watts(average.avgPowerW);
    out.compliance = design::Format::pct(average.compliancePct, 0);
    out.band = core::PlanHelpers::complianceBand(average.compliancePct);
    out.fill = fillFraction(average.compliancePct);
    out.accessibleName = "Cumplimiento " + out.compliance + ", " + std::string(core::toString(out.band));
    return out;
}

std::vector<IntervalComplianceView::Row> IntervalComplianceView::rows(const core::TrainerProgram &program,
                                                                      const std::vector<store::StepAverage> &averages)
{
    std::vector<Row> out;
    out.reserve(averages.size());
    for (const auto &average : averages)
        out.push_back(row(program, average));
    return out;
}

double IntervalComplianceView::fillFraction(std::optional<double> pct)
{
    // NaN needs its own test: it compares false with 0, and std::min would pass it on as the fill.
    if (!pct || std::isnan(*pct) || *pct < 0)
        return 0;
    // 75 % fills 0.5 of the track; 180 % is cut to 150 and fills 1.
    return std::min(*pct, 150.0) / 150.0;
}

QColor IntervalComplianceView::color(std::optional<double> pct, design::ColorScheme scheme)
{
    return design::Tokens::complianceColor(pct, scheme);
}

} // namespace taldo::app
