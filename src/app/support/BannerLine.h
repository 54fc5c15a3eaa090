#pragma once

#include "design/ChipTone.h"

#include <string>

namespace taldo::app {

// The one message line of the main window.
struct BannerLine {
    std::string text;
    design::ChipTone tone = design::ChipTone::neutral;
    friend bool operator==(const BannerLine &, const BannerLine &) = default;
};

} // namespace taldo::app
