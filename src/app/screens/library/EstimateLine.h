#pragma once

#include "core/structure/LocalStructure.h"

#include <optional>
#include <string>

namespace taldo::app {

// One line with a workout's estimated duration, TSS and intensity factor:
// "1:05:00 · TSS 78 · IF 0,85", each part "… faltante" when it cannot be
// estimated. Pure; any thread.
class EstimateLine {
public:
    static std::string text(const core::LocalStructure &structure, std::optional<double> ftp);
};

} // namespace taldo::app
