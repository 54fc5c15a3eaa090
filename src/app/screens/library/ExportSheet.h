#pragma once

#include "app/support/BannerLine.h"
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

    // Nothing after a cancel, or after a write that kept the whole workout;
    // else the failure text in the alert tone, or, in the neutral tone, what
    // the written file left out.
    static QCoro::Task<std::optional<BannerLine>> run(core::LibraryWorkout workout, Format format,
                                                      ChooseFile chooseFile, std::shared_ptr<sync::FileThread> files);
    // The file: ZWO by "TALDO Zidezed", or the workout's JSON file; with
    // what the athlete must know of it, when it left something out.
    struct File {
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> note;
    };
    static File file(const core::LibraryWorkout &workout, Format format);
    // What a ZWO file that holds `count` steps as free rides, without their
    // target, tells the athlete; nothing when it holds none.
    static std::optional<std::string> lostTargetsNote(std::int64_t count);
    // Writes atomically; the failure text, or nothing.
    static std::optional<std::string> write(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes);

    static std::string_view extension(Format format) { return format == Format::zwo ? "zwo" : "json"; }

    // The suggested file name without extension: "/", ":", "\" and '"' each
    // become "-", spaces and tabs are trimmed, and nothing left gives
    // "entrenamiento".
    static std::string fileName(std::string_view name);
};

} // namespace taldo::app
