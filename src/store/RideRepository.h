#pragma once

// Rides (table "ride") and their recorded seconds, kept as numbered chunks of
// samples (table "ride_chunk"). A small copyable value over the database's
// writer; operations are asynchronous and pass every error of SQLite, of the
// access layer and of row decoding to the caller unchanged. Writes no log.

#include "core/fit/FitSample.h"
#include "core/support/Uuid.h"
#include "store/Columns.h"
#include "store/Database.h"
#include "store/RideRecord.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace taldo::store {

struct RideChunkRow {
    core::Uuid rideId;
    std::int64_t seq = 0;
    std::vector<core::FitSample> samples;

    static constexpr std::string_view tableName = "ride_chunk";
    static constexpr std::size_t keyColumns = 2;
    template <class Self = RideChunkRow>
    static auto columns()
    {
        return std::tuple{sql::column("rideId", &Self::rideId), sql::column("seq", &Self::seq),
                          sql::column("samples", &Self::samples, sql::JsonText{})};
    }
    template <class Self = RideChunkRow>
    static auto fields()
    {
        using core::json::field;
        return std::tuple{field("rideId", &Self::rideId), field("seq", &Self::seq),
                          field("samples", &Self::samples)};
    }
    friend bool operator==(const RideChunkRow &, const RideChunkRow &) = default;
};

class RideRepository {
public:
    explicit RideRepository(const Database &db) : m_writer(db.writer()) {}

    // The most recently updated ride in an active state, or nothing.
    QCoro::Task<std::optional<RideRecord>> active() const;
    // The ride's samples from its chunks (ascending seq), merged by time.
    QCoro::Task<std::vector<core::FitSample>> samples(core::Uuid rideId) const;
    QCoro::Task<std::optional<RideRecord>> get(core::Uuid id) const;
    // By start time descending (never started last), then by update time descending.
    QCoro::Task<std::vector<RideRecord>> list(std::int64_t limit) const;
    // The rides in any of the given states, in no particular order.
    QCoro::Task<std::vector<RideRecord>> list(std::vector<RideState> states) const;
    // The rides linked to the server activity `activityId`, as list(limit) orders them.
    QCoro::Task<std::vector<RideRecord>> linkedTo(std::string activityId) const;
    // Updates the row with the record's id, or inserts it when there is none.
    // A new row, or a change of its state or start time, survives a power
    // cut once the task ends (ConnectionPool::checkpoint); other updates are
    // as durable as any write.
    QCoro::Task<> upsert(RideRecord record) const;
    // Reads the row, lets `edit` change its fields and writes it back, in one
    // write transaction: fields that `edit` leaves alone keep what another
    // writer stored meanwhile. Answers false, writing nothing, when the row
    // is gone. `edit` runs on the storage thread.
    QCoro::Task<bool> change(core::Uuid id, std::function<void(RideRecord &)> edit) const;
    // Inserts the row unless one has its id or, when it has one, its
    // activityId; whether it did. One statement on the writer, so two
    // writers of the same server ride make one row.
    QCoro::Task<bool> insertUnlessLinked(RideRecord record) const;
    // Stores one chunk, replacing one with the same ride and seq.
    QCoro::Task<> appendChunk(core::Uuid rideId, std::int64_t seq, std::vector<core::FitSample> samples) const;
    // Deletes the ride's chunks and the ride in one transaction.
    // (The spelling "delete" is a C++ keyword.)
    QCoro::Task<> remove(core::Uuid id) const;
    QCoro::Task<> deleteSamples(core::Uuid rideId) const;

    // What crash recovery reads: each row on its own, so that one damaged
    // row does not hide the others.
    struct ActiveRow {
        std::vector<std::uint8_t> rawId; // the id column as stored
        std::optional<RideRecord> record;
        std::string error; // why the row could not be read, when it could not
    };
    struct TolerantSamples {
        std::vector<core::FitSample> samples; // merged as samples() merges them
        // The distinct seconds of the rows read, the rows left out included.
        std::int64_t seconds = 0;
        std::int64_t damagedChunks = 0;
        std::vector<std::string> errors;
    };
    // Rows in an active state, most recently updated first.
    QCoro::Task<std::vector<ActiveRow>> activeRows() const;
    // The ride's samples from the chunk rows that decode. A row all of whose
    // seconds are among `knownTimes` (ascending) is left out undecoded, and
    // so never counted as damaged: the caller holds newer samples of them.
    QCoro::Task<TolerantSamples> readableSamples(core::Uuid rideId, std::vector<std::int64_t> knownTimes = {}) const;

private:
    std::shared_ptr<ConnectionPool> m_writer;
};

} // namespace taldo::store

TALDO_COMPILED_RECORD(taldo::store::RideChunkRow);
