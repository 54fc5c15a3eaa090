#pragma once

#include "app/models/UploadState.h"
#include "app/support/ChipText.h"
#include "app/screens/results/StatTileText.h"
#include "core/support/Instant.h"
#include "store/RideRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// The rules of a ride's upload card: the state chip, the figures, which
// buttons show and which are enabled, and the explaining lines.
class UploadCard {
public:
    UploadCard() = delete;

    static constexpr std::string_view discardQuestion =
        "¿Descartar esta sesión? Se borran sus datos y el archivo FIT de este equipo.";

    // What the card reads besides the ride.
    struct Inputs {
        UploadState state;
        bool busy = false;          // a command of the results model runs
        bool uploadBusy = false;    // the upload is in progress
        bool confirmDiscard = false;
        bool signedOut = false;
        bool recording = false;     // a ride is being recorded
    };

    struct Button {
        bool shown = false;
        bool enabled = false;
        friend bool operator==(const Button &, const Button &) = default;
    };

    struct Buttons {
        Button upload;   // "Subir a TALDO"
        Button retry;    // "Reintentar"
        Button exportFit; // "Exportar .fit", always shown
        Button discard;  // "Descartar"
        friend bool operator==(const Buttons &, const Buttons &) = default;
    };

    static ChipText chip(const UploadState &state);
    // The outbox's text of a failed or blocked upload, or of the failed
    // attempt an upload waits to repeat.
    static std::optional<std::string> failureLine(const UploadState &state);
    static std::vector<StatTileText> tiles(const store::RideRecord &record, core::Instant now);
    static Buttons buttons(const store::RideRecord &record, const Inputs &in);
    // The lines under the buttons, in order: upload running, export waiting
    // for the ride, queued or retrying, no account.
    static std::vector<std::string> lines(const store::RideRecord &record, const Inputs &in);
    // The confirmation shows only while the ride may still be discarded.
    static bool confirmationShown(const store::RideRecord &record, const Inputs &in);

    // Neither a ride the platform already has, one recorded elsewhere, nor
    // one already discarded.
    static bool canDiscard(const store::RideRecord &record);
    // What an upload waiting to repeat a failed attempt says of its attempts.
    static std::string retryingLine(std::int64_t attempts);
};

} // namespace taldo::app
