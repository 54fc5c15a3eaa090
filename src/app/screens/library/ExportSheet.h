#pragma once

#include "app/support/FileChooser.h"
#include "core/structure/LibraryWorkout.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::sync {
class FileThread;
}

namespace taldo::app {

// Writes one library workout to a file the athlete chooses, as ZWO or JSON.
// The file is written on the file thread, aside and then moved into place,
// so a failed write leaves whatever was there.
class ExportSheet {
public:
    enum class Format { zwo, json };

    // Nothing after a write or a cancel, else the failure text.
    static QCoro::Task<std::optional<std::string>> run(core::LibraryWorkout workout, Format format,
                                                       ChooseFile chooseFile, std::shared_ptr<sync::FileThread> files);
    // The bytes of the file: ZWO by "TALDO Zidezed", or the workout's JSON file.
    static std::vector<std::uint8_t> bytes(const core::LibraryWorkout &workout, Format format);
    // Writes atomically; the failure text, or nothing.
    static std::optional<std::string> write(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

    static std::string_view extension(Format format) { return format == Format::zwo ? "zwo" : "json"; }

    // The suggested file name without extension: "/", ":", "\" and '"' each
    // become "-", spaces and tabs are trimmed, and nothing left gives
    // "entrenamiento".
    static std::string fileName(std::string_view name);
};

} // namespace taldo::app
