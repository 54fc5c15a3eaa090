#pragma once

#include "ble/TrainerCommand.h"
#include "core/program/ProgramStep.h"
#include "core/program/TrainerProgram.h"
#include "session/ControlInput.h"

#include <cstdint>
#include <optional>
#include <set>

namespace taldo::session {

// The pure decision of what the trainer should be told. The same input
// always gives the same command; repeats are filtered by the command gate.
struct ControlArbiter {
    ControlArbiter() = delete;

    static std::optional<ble::TrainerCommand> decide(const ControlInput &input);

    // The indices in `program.steps` ridden as maximal efforts.
    static std::set<std::int64_t> maxEffortSteps(const core::TrainerProgram &program, bool isMetabolicVisit);
    // An all-out step, the last work step of a metabolic visit, a step whose
    // high bound is at least twice the FTP used, or a free step with a bound.
    // An FTP that is not a positive finite number counts as none.
    static bool isMaxEffortStep(const core::ProgramStep &step, std::optional<double> ftpUsedW, bool isMetabolicVisit,
                                bool isLastWorkStep);
};

} // namespace taldo::session
