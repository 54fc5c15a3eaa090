#pragma once

#include "api/TaldoClient.h"
#include "api/models/TrainerRideDetailOut.h"
#include "api/models/TrainerRideOut.h"
#include "core/support/Instant.h"
#include "store/RideRecord.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "sync/FileThread.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::runtime {
class Clock;
}

namespace taldo::sync {

// Copies the trainer rides the server holds and the partition lacks into the
// local ride table, with their FIT files while they are inside the retention
// period, and completes known rides that still lack their FIT file.
//
// A plain value built for one pass by the pull; it keeps nothing between
// passes. The pass runs in the calling task, one request, file or store call
// at a time; files are written on the file thread. Rides change field by
// field: a known ride gets only its FIT path, a missing distance and its
// update time on the row as it is then, a vanished row is never re-created,
// and a new ride is stored only while no row has its id or its server id:
// its id is made from the server's, so passes that overlap, or follow one
// another, find one row. A server ride that starts when a ride recorded here
// starts is that ride (its upload reached the server more than once), linked
// or not, and is never stored as another; two rides recorded here are never
// merged. Each pass first mends what earlier ones left: the mirror's copies
// of a ride recorded here, and second rows of one server ride, go with
// their files. Logs in "mirror" keep identifiers and error texts private.
// The clock must outlive the pass.
class RideMirror {
public:
    static constexpr std::int64_t maxRides = 300;
    static constexpr std::int64_t maxDownloadsPerPass = 25;
    static constexpr std::int64_t maxExistingDetailsPerPass = 25;
    static constexpr std::int64_t localRidesRead = 1000;
    // A server ride starting this close to a ride recorded here is that ride.
    static constexpr std::int64_t sameStartMs = 2000;
    static constexpr std::int64_t defaultRetentionDays = 30;

    struct Pass {
        std::int64_t rides = 0; // ride rows stored
        std::vector<std::string> errors;
        friend bool operator==(const Pass &, const Pass &) = default;
    };

    struct Start {
        std::int64_t ms = 0;
        std::int64_t utcOffsetMin = 0;
        friend bool operator==(const Start &, const Start &) = default;
    };

    RideMirror(api::TaldoClient client, store::RideRepository rides, std::filesystem::path ridesDirectory,
               std::string athleteId, std::optional<store::SettingsRepository> settings, const runtime::Clock &clock,
               std::shared_ptr<FileThread> files);

    // One pass; never fails.
    QCoro::Task<Pass> run(std::stop_token stop = {}) const;

    // An internet date-time with "Z" or a numeric offset ("+01:00", "+0100");
    // the offset is taken from the text's end only.
    static std::optional<Start> parseStart(std::string_view text);

    // The local record of a server ride the partition did not have.
    static store::RideRecord record(const api::TrainerRideOut &entry, const api::TrainerRideDetailOut &detail,
                                    Start start, const std::string &athleteId, core::Instant uploadedAt,
                                    core::Instant discardAfter, core::Instant updatedAt);

    // Whether the row is the mirror's copy of a server ride (no samples, and
    // "uploaded" at its start, as the mirror stores it), not a ride recorded here.
    static bool mirrored(const store::RideRecord &ride);
    // Whether the two rides start within sameStartMs of each other.
    static bool sameStart(const store::RideRecord &a, const store::RideRecord &b);
    static bool sameStart(std::int64_t aMs, std::int64_t bMs);
    // The local id of a server ride: its id when that is a UUID, otherwise
    // one made from the athlete and the server id, the same at every pass.
    static core::Uuid localId(std::string_view athleteId, std::string_view serverId);
    // Whether the row is a ride recorded on this computer by the athlete
    // that counts as a ride (not aborted, with a start).
    static bool recordedHere(const store::RideRecord &ride, std::string_view athleteId);

private:
    struct PassState;

    QCoro::Task<Pass> pass(std::stop_token stop) const;
    QCoro::Task<double> retentionSeconds() const;
    // Links the local rides whose activity the server holds as a duplicate
    // (`originalOf`: duplicate id to original id) to the original, and
    // removes the mirror's copies of rides recorded here from the table and
    // from `locals`.
    // Only to an original the list serves and that starts when the local
    // ride does (`starts`: server id to start).
    QCoro::Task<void> linkToOriginals(const std::map<std::string, std::string> &originalOf,
                                      const std::map<std::string, std::int64_t> &starts,
                                      std::vector<store::RideRecord> &locals, PassState &state,
                                      const std::stop_token &stop) const;
    // Removes from the table, the rides folder and `locals` the mirror's
    // rows that stand for a ride recorded here and all but one row of each
    // server ride held twice.
    QCoro::Task<void> removeCopies(std::vector<store::RideRecord> &locals, PassState &state,
                                   const std::stop_token &stop) const;
    QCoro::Task<void> complete(const api::TrainerRideOut &entry, const store::RideRecord &local, PassState &state,
                               const std::stop_token &stop) const;
    QCoro::Task<void> mirror(const api::TrainerRideOut &entry, Start start, PassState &state,
                             const std::stop_token &stop) const;
    static void note(PassState &state, const std::string &rideId, const std::string &description,
                     const std::stop_token &stop);

    api::TaldoClient m_client;
    store::RideRepository m_rides;
    std::filesystem::path m_ridesDirectory;
    std::string m_athleteId;
    std::optional<store::SettingsRepository> m_settings;
    const runtime::Clock *m_clock;
    std::shared_ptr<FileThread> m_files;
};

} // namespace taldo::sync
