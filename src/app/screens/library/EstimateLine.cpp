#include "app/screens/library/EstimateLine.h"

#include "core/structure/WorkoutEstimate.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"
#include "design/Format.h"

namespace taldo::app {

std::string EstimateLine::text(const core::LocalStructure &structure, std::optional<double> ftp)
{
    const auto e = core::WorkoutEstimate::estimate(structure, ftp);
    std::string line = e.duration_s ? design::Format::clock(e.duration_s) : std::string("duración faltante");
    line += " · ";
    line += e.tss ? "TSS " + std::to_string(core::saturatingCast(core::roundHalfAwayFromZero(*e.tss)))
                  : std::string("TSS faltante");
    line += " · ";
    line += e.intensity ? "IF " + core::text::fixed(*e.intensity, 2, ',') : std::string("IF faltante");
    return line;
}

} // namespace taldo::app
