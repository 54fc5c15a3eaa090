#pragma once

#include "core/structure/LibraryWorkout.h"
#include "core/support/Uuid.h"
#include "design/ChipTone.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The library screen: its list column and detail pane.
class LibraryView {
public:
    struct Chip {
        std::string text;
        design::ChipTone tone;
        friend bool operator==(const Chip &, const Chip &) = default;
    };

    static constexpr std::string_view emptyHint = "Elige un entrenamiento o crea uno nuevo.";
    static constexpr std::string_view deleteMessage = "Las sesiones ya grabadas conservan su programa.";

    // The chip text of a workout's origin: "incluido" for a built-in seed,
    // else "propio", "zwo", "mrc", "erg", "fit" or "taldo".
    static std::string originLabel(const core::LibraryWorkout &workout);

    // The identity of the launch check: empty without a selection, else the
    // id, the revision and the FTP (0 without one) as "<ID>-<rev>-<ftp>",
    // the FTP always with a fraction or an exponent ("250.0").
    static std::string launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp);

    // ---- list column ---------------------------------------------------------
    // The model's error wins over the screen's notice, even when empty.
    static std::optional<std::string> messageLine(const std::optional<std::string> &error,
                                                  const std::optional<std::string> &notice);
    // Shown under an empty list once the first load has finished.
    static std::optional<std::string> emptyListText(bool loaded, bool listEmpty, std::string_view query);
    // No row is highlighted while a draft is open.
    static bool highlighted(const std::optional<core::Uuid> &selectedId, const core::Uuid &id, bool draftOpen);
    // The origin, then the first two tags.
    static std::vector<Chip> rowChips(const core::LibraryWorkout &workout);

    // ---- detail pane ---------------------------------------------------------
    // The origin, the folder when there is one, then every tag.
    static std::vector<Chip> detailChips(const core::LibraryWorkout &workout);
    static std::string revisionLabel(std::int64_t revision) { return "Revisión " + std::to_string(revision); }
    static std::string ftpText(std::optional<double> ftp);
    // The steps in the workout text language; none when the text cannot hold them.
    static std::optional<std::string> stepsText(const core::LocalStructure &structure);
    static std::string deleteTitle(std::string_view name);
};

} // namespace taldo::app
