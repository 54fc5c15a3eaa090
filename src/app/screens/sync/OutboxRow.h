#pragma once

#include "app/support/ChipText.h"
#include "app/support/BannerLine.h"
#include "app/support/LogExport.h"
#include "core/support/Instant.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

// The card of one outbox item on the sync screen: what it does, its state,
// its attempts and timing, its last error and its buttons; and the export
// and reveal of a ride upload's FIT file.
class OutboxRow {
public:
    OutboxRow() = delete;

    static constexpr std::string_view missingFit = "No se encuentra el archivo FIT de esta actividad.";

    struct Face {
        std::string title;
        ChipText chip;
        std::string attempts;
        std::string timing;
        // The last error, while the item is not done.
        std::optional<std::string> error;
        bool buttonLine = false;
        bool retryShown = false;
        bool retryEnabled = false;
        // "Exportar FIT" and "Abrir en el gestor de archivos".
        bool fitShown = false;
        bool progress = false;
        // The item as its buttons name it to a screen reader: the title, and
        // for a ride upload the ride's title and start ("Subir actividad,
        // Umbral 2x20, Hoy 18:05"), so that two uploads read apart.
        std::string spoken;
        friend bool operator==(const Face &, const Face &) = default;
    };

    static std::string kindTitle(store::OutboxKind kind);
    static ChipText stateChip(store::OutboxState state);
    static std::string attemptsText(std::int64_t attempts);
    // Pending, blocked and failed items may be retried.
    static bool retryable(const store::OutboxItem &item);
    // `ride`: the ride a ride upload sends, when it is held here.
    static Face face(const store::OutboxItem &item, core::Instant now, bool busy, bool canRetry,
                     const store::RideRecord *ride = nullptr);

    // Copies the FIT file where the athlete chooses, replacing a file there
    // only once the copy is whole. The message to show; none when cancelled.
    static QCoro::Task<std::optional<BannerLine>> exportFit(std::filesystem::path fit, ChooseFile chooser);
    // What the row says when no file manager could show the file: where it is.
    static std::string notRevealed(const std::filesystem::path &fit);
    // Shows the FIT file in the file manager; a message when it is missing,
    // or when neither the file manager nor the desktop could show it.
    static QCoro::Task<std::optional<BannerLine>> reveal(std::filesystem::path fit, QDBusConnection bus);
};

} // namespace taldo::app
