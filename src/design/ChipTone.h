#pragma once

namespace taldo::design {

// The tone of a chip, and of every message coloured like one (banners, the
// spin-down answer, the ride's notice line).
enum class ChipTone { neutral, accent, good, warn, bad };

} // namespace taldo::design
