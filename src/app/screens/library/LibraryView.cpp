#include "app/screens/library/LibraryView.h"

#include "core/structure/LibrarySeeds.h"
#include "core/support/Text.h"

#include <algorithm>

namespace taldo::app {

std::string LibraryView::originLabel(const core::LibraryWorkout &workout)
{
    const auto &seeds = core::LibrarySeeds::seeds();
    if (std::any_of(seeds.begin(), seeds.end(), [&](const auto &seed) { return seed.id == workout.id; }))
        return "incluido";
    switch (workout.origin) {
    case core::WorkoutOrigin::built:
        return "propio";
    case core::WorkoutOrigin::zwo:
        return "zwo";
    case core::WorkoutOrigin::mrc:
        return "mrc";
    case core::WorkoutOrigin::erg:
        return "erg";
    case core::WorkoutOrigin::fit:
        return "fit";
    case core::WorkoutOrigin::taldo:
        return "taldo";
    }
    return "propio";
}

std::string LibraryView::launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp)
{
    if (!selected)
        return {};
    std::string number = core::text::shortest(ftp.value_or(0));
    if (number.find_first_not_of("-0123456789") == std::string::npos)
        number += ".0";
    return selected->id.toString() + "-" + std::to_string(selected->revision) + "-" + number;
}

} // namespace taldo::app
