#pragma once

#include "core/structure/LibraryWorkout.h"
#include "core/support/Instant.h"
#include "store/CacheRepository.h"
#include "store/OutboxRepository.h"
#include "sync/AuthState.h"
#include "sync/PullWorker.h"

#include <QCoro/QCoroTask>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace taldo::sync {
class OutboxWorker;
}

namespace taldo::app {

// Puts a library workout on a day of the athlete's server calendar through
// the outbox: one workout on one day is one planned session, so a second
// scheduling replaces a creation still waiting, is refused while it is
// being sent, and becomes an edit once the session exists. Nothing here
// calls the server or wakes the worker. Main thread.
class LibraryScheduling {
public:
    // Why nothing was queued, shown as it is.
    struct Failure {
        std::string message;
        friend bool operator==(const Failure &, const Failure &) = default;
    };
    // The confirmation text, or the failure.
    using Result = std::variant<std::string, Failure>;

    struct Parts {
        sync::AuthState auth;
        sync::OutboxWorker *worker = nullptr;
        std::optional<store::OutboxRepository> outbox;
        std::optional<store::CacheRepository> cache;
        std::optional<sync::PullWorker> pull;
        // Wall time, for the replaced item's update time.
        std::function<core::Instant()> now;
        QTimeZone zone;
    };
    // Runs between the decision to replace a waiting creation and its write.
    using BeforeReplace = std::function<QCoro::Task<void>()>;

    static constexpr std::string_view signedOutText = "Inicia sesión para programar en tu calendario de TALDO.";
    static constexpr std::string_view closedText = "La base de datos local no está abierta.";
    static constexpr std::string_view busyText =
        "La versión anterior se está enviando a TALDO. Vuelve a programar en unos segundos.";

    // Never fails: every refusal and error is a Failure. A waiting creation
    // is rewritten only while it still waits; when the worker took it in
    // between, the outbox is read and the decision made again.
    static QCoro::Task<Result> schedule(Parts parts, core::LibraryWorkout workout, core::Instant date,
                                        BeforeReplace beforeReplace = {});
};

} // namespace taldo::app
