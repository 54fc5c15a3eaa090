#pragma once

#include "core/fit/FitSample.h"
#include "core/support/Uuid.h"
#include "runtime/Completion.h"
#include "store/JournalEvent.h"
#include "store/RideRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace taldo::session {

// One unit of durable work of a ride, carried out in order by the ride's
// persistence worker (RidePersistence). The jobs with an answer are awaited
// by the session: the answer is nothing on success, else the failure text or
// the kind of data still unwritten ("journal", "chunks", "ride").
struct PersistJob {
    using Answer = runtime::Completion<std::optional<std::string>>;

    // Appends one line to the journal.
    struct Journal {
        store::JournalEvent event;
    };
    // Retries what failed, then writes the journal's buffer (and syncs it with `sync`).
    struct Flush {
        bool sync = false;
    };
    // Writes one ride_chunk row of up to 5 samples.
    struct Chunk {
        core::Uuid rideId;
        std::int64_t seq = 0;
        std::vector<core::FitSample> samples;
    };
    struct Upsert {
        store::RideRecord record;
    };
    // As Flush, then answers whether anything is still unwritten.
    struct Barrier {
        bool sync = false;
        Answer answer;
    };
    // Retries what failed, then closes the journal.
    struct Close {
        Answer answer;
    };
    // Writes the final record; on success the ride tables are closed to the worker.
    struct SaveFinal {
        store::RideRecord record;
        Answer answer;
    };
    // Closes the ride tables, then stores the record, removes the ride's rows and stores it again.
    struct DiscardRide {
        store::RideRecord record;
        Answer answer;
    };

    std::variant<Journal, Flush, Chunk, Upsert, Barrier, Close, SaveFinal, DiscardRide> value;
};

} // namespace taldo::session
