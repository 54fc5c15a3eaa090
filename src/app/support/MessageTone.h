#pragma once

#include "design/ChipTone.h"

namespace taldo::app {

// The tone of the tests screen's outcome line, drawn as the banner tone of
// the same name.
enum class MessageTone { good, bad, neutral };

constexpr design::ChipTone bannerTone(MessageTone tone)
{
    switch (tone) {
    case MessageTone::good:
        return design::ChipTone::good;
    case MessageTone::bad:
        return design::ChipTone::bad;
    case MessageTone::neutral:
        break;
    }
    return design::ChipTone::neutral;
}

} // namespace taldo::app
