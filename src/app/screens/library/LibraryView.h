#pragma once

#include "core/structure/LibraryWorkout.h"

#include <optional>
#include <string>

namespace taldo::app {

// The library screen: its list column and detail pane.
class LibraryView {
public:
    // The chip text of a workout's origin: "incluido" for a built-in seed,
    // else "propio", "zwo", "mrc", "erg", "fit" or "taldo".
    static std::string originLabel(const core::LibraryWorkout &workout);

    // The identity of the launch check: empty without a selection, else the
    // id, the revision and the FTP (0 without one) as "<ID>-<rev>-<ftp>",
    // the FTP always with a fraction or an exponent ("250.0").
    static std::string launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp);
};

} // namespace taldo::app
