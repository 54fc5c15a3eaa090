#pragma once

#include "core/program/TrainerProgram.h"

namespace taldo::session {

// The program as a ride's record can keep it: a number that is not finite
// cannot be stored, and an FTP that is not above 0 is no FTP. Such an
// optional number becomes absent; a rule, zone or threshold made of one is
// dropped, and so is a W' model or a road that holds one. Pure.
core::TrainerProgram storableProgram(core::TrainerProgram program);

} // namespace taldo::session
