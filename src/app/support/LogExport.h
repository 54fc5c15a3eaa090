#pragma once

#include "app/support/AppEnvironment.h"
#include "core/support/Instant.h"
#include "core/support/Uuid.h"
#include "runtime/LogFile.h"
#include "store/OutboxItem.h"
#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "sync/AuthState.h"
#include "sync/SyncStatus.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The diagnostics folder for support: the log of this launch, the outbox,
// a summary of the sync state and the journals of the recent rides. It only
// reads the partition; it writes only into the folder the athlete chose.
class LogExport {
public:
    LogExport() = delete;

    struct Journal {
        core::Uuid rideId;
        std::filesystem::path url;
        friend bool operator==(const Journal &, const Journal &) = default;
    };

    // Everything one export writes, gathered before the first file is touched.
    struct Contents {
        std::string log;
        std::string outbox;
        std::string status;
        // In copy order, each ride at most once.
        std::vector<Journal> journals;
    };

    struct StatusSummary {
        std::string athleteId;
        core::Instant exportedAt;
        std::optional<bool> isOnline;
        std::string auth;
        std::map<std::string, core::Instant> lastPull;
        std::optional<std::int64_t> outboxDepth;
        friend bool operator==(const StatusSummary &, const StatusSummary &) = default;
    };

    static constexpr std::string_view noEntries = "Sin entradas de registro en las últimas 24 h.";

    // "TALDO-Zidezed-log-" and the local time as yyyyMMdd-HHmm.
    static std::string folderName(core::Instant now);
    // Asks where to write, proposing folderName(now): the folder, nothing
    // when cancelled, or why no panel could be shown.
    static QCoro::Task<FileChoice> chooseFolder(const ChooseFile &chooser, core::Instant now);
    // Never fails: a source that cannot be read is left out or replaced by
    // an empty value. Reading the log and encoding run off the calling thread.
    static QCoro::Task<Contents> collect(std::string athleteId, std::optional<sync::SyncStatus> status,
                                         std::optional<store::OutboxRepository> outbox,
                                         std::optional<store::RideRepository> rides, core::Instant now);
    // The log text of this launch's entries at or after `since`.
    static std::string osLog(core::Instant since);
    // Writes the folder off the calling thread; fails with the first file
    // error, keeping what was written before it.
    static QCoro::Task<void> write(Contents contents, std::filesystem::path folder);

    // The pieces of collect, for the tests and the benchmark.
    static std::string logText(const std::vector<runtime::LogEntry> &entries);
    static std::string outboxJson(const std::vector<store::OutboxItem> &items);
    static std::string statusJson(const StatusSummary &summary);
    static StatusSummary summary(std::string athleteId, core::Instant now,
                                 const std::optional<sync::SyncStatusSnapshot> &snapshot);
    // "journal-" + the upper-case ride id + ".json".
    static std::string journalName(const core::Uuid &rideId);
    // Writes the three files and copies the journals; blocking.
    static void writeNow(const Contents &contents, const std::filesystem::path &folder);
};

} // namespace taldo::app
