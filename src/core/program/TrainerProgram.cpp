/*
 * Answers questions about a program and derives the form a test is ridden in. ergNormalised()
 * depends on isTest() and works on a copy, so the original program keeps its targets and controls.
 */
#include "core/program/TrainerProgram.h"

#include "core/support/Rounding.h"
#include "core/support/RecordCoding.h"

namespace taldo::core {

std::optional<double> TrainerProgram::threshold(std::string_view metric) const
{
    for (const auto &t : thresholds)
        if (t.metric == metric)
            return t.value;
    return std::nullopt;
}

bool TrainerProgram::isTest() const
{
    return protocol_id && *protocol_id != metabolicProtocolId;
}

LiveRules TrainerProgram::liveRules() const
{
    return LiveRules::fromDictionary(rules);
}

TrainerProgram TrainerProgram::ergNormalised() const
{
    if (!isTest())
        return *this;
    TrainerProgram out = *this;
    for (auto &step : out.steps) {
        // An existing set point is kept and only the control changes.
        if (step.erg_w) {
            step.control = Control::erg;
        } else if (const auto watts = step.target_lo_w ? step.target_lo_w : step.target_hi_w) {
            // The lower bound wins over the upper one, and 200.5 W becomes 201. A step with no
            // watts keeps its control.
            step.erg_w = saturatingCast(roundHalfAwayFromZero(*watts));
            step.control = Control::erg;
        }
    }
    return out;
}

} // namespace taldo::core

TALDO_RECORD_CODER(taldo::core::Zone);
TALDO_RECORD_CODER(taldo::core::ThresholdUsed);
TALDO_RECORD_CODER(taldo::core::WBalModel);
TALDO_RECORD_CODER(taldo::core::TrainerProgram);
