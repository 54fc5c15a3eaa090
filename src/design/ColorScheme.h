#pragma once

namespace taldo::design {

// The two colour schemes a view can be drawn in. "obsidiana" is the dark
// scheme and "sal" the light one throughout the design vocabulary.
enum class ColorScheme { light, dark };

} // namespace taldo::design
