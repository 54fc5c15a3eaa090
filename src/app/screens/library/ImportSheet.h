#pragma once

#include "app/support/FileChooser.h"
#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>

namespace taldo::sync {
class FileThread;
}

namespace taldo::app {

// How a workout file enters the library: the open panel, then the file read
// and converted into a new workout that is not stored yet. The file is read
// on the file thread, and only a regular file of at most 16 MiB, so a pipe
// or a huge file never holds the interface up.
class ImportSheet {
public:
    struct Imported {
        core::LibraryWorkout workout;
        friend bool operator==(const Imported &, const Imported &) = default;
    };
    // The complete Spanish text to show.
    struct Failed {
        std::string text;
        friend bool operator==(const Failed &, const Failed &) = default;
    };
    struct Cancelled {
        friend bool operator==(const Cancelled &, const Cancelled &) = default;
    };
    using Outcome = std::variant<Imported, Failed, Cancelled>;

    static constexpr std::uintmax_t maxBytes = 16u * 1024u * 1024u;

    // Runs the panel ("Importar entrenamiento") and loads the chosen file;
    // without a panel nothing can be chosen.
    static QCoro::Task<Outcome> run(OpenFile openFile, std::shared_ptr<sync::FileThread> files, core::Instant now);
    static QCoro::Task<Outcome> load(std::filesystem::path path, std::shared_ptr<sync::FileThread> files,
                                     core::Instant now);
    // The work of load(), on the calling thread.
    static Outcome read(const std::filesystem::path &path, core::Instant now);
};

} // namespace taldo::app
