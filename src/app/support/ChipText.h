#pragma once

#include "design/ChipTone.h"

#include <string>

namespace taldo::app {

// One chip as a view draws it: its text and tone.
struct ChipText {
    std::string text;
    design::ChipTone tone = design::ChipTone::neutral;
    friend bool operator==(const ChipText &, const ChipText &) = default;
};

} // namespace taldo::app
