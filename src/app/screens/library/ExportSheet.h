#pragma once

#include <string>
#include <string_view>

namespace taldo::app {

// Writes one library workout to a file the athlete chooses, as ZWO or JSON.
class ExportSheet {
public:
    enum class Format { zwo, json };

    static std::string_view extension(Format format) { return format == Format::zwo ? "zwo" : "json"; }

    // The suggested file name without extension: "/", ":", "\" and '"' each
    // become "-", spaces and tabs are trimmed, and nothing left gives
    // "entrenamiento".
    static std::string fileName(std::string_view name);
};

} // namespace taldo::app
