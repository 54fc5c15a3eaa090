#pragma once

// Finds a ride that was still active when the program stopped and rebuilds
// its recorded seconds from the database chunks and the ride's journal (the
// journal's sample wins on an equal time). A ride that was opened but never
// started, and of which nothing was recorded anywhere, is removed instead.
//
// A journal holding damaged lines is kept, also when its ride is removed.
//
// Recovery only reads, except for that removal. Damage does not stop it:
// chunk rows that cannot be read are skipped (the journal usually holds the
// same seconds), and a ride row that cannot be read is logged and left as it
// is, with its journal and files, while the other active rides are looked at.

#include "store/Database.h"
#include "store/JournalEvent.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace taldo::store {

struct RecoveredRide {
    // The ride row as stored, except that sampleCount is the merged count.
    RideRecord record;
    // One sample per `t`, ascending.
    std::vector<core::FitSample> samples;
    // Every event of the journal in file order (none without a journal).
    std::vector<JournalEvent> events;
    std::int64_t damagedLines = 0;
    friend bool operator==(const RecoveredRide &, const RecoveredRide &) = default;
};

namespace Recovery {

// Database errors and read errors of an existing journal are thrown.
QCoro::Task<std::optional<RecoveredRide>> recoverActive(const Database &db, std::string athleteId,
                                                        std::filesystem::path ridesDirectory);
// The same in the rides folder of the athlete's partition.
QCoro::Task<std::optional<RecoveredRide>> recoverActive(const Database &db, std::string athleteId);

} // namespace Recovery
} // namespace taldo::store
