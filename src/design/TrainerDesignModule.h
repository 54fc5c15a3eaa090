#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace taldo::design {

// The design library as a module: its name and the source tree it was
// built from.
class TrainerDesignModule {
public:
    TrainerDesignModule() = delete;

    static constexpr std::string_view name = "TrainerDesign";

    // The source tree's root, when the program runs where it was built: the
    // first of at most 6 directories, from this library's source directory
    // upwards, that holds the top-level Makefile. Looked up on every call.
    static std::optional<QString> repoRoot();

    // The same climb from any directory.
    static std::optional<QString> repoRootFrom(const QString &start);
};

} // namespace taldo::design
