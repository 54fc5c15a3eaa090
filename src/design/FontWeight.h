#pragma once

namespace taldo::design {

// The nine standard weights a font can be asked for.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

} // namespace taldo::design
