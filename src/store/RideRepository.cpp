#include "store/RideRepository.h"

#include "store/AsyncAccess.h"
#include "store/SampleMerge.h"

#include <SQLiteCpp/Statement.h>

#include <future>

namespace taldo::store {
namespace {

// "?, ?, ?" for n placeholders.
std::string placeholders(std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += i ? ", ?" : "?";
    return out;
}

void bindActiveStates(SQLite::Statement &s)
{
    int index = 1;
    for (auto state : activeRideStates)
        sql::bindValue(s, index++, state);
}

const std::string &activeSelection()
{
    static const std::string text =
        "SELECT * FROM ride WHERE state IN (" + placeholders(activeRideStates.size()) + ") ORDER BY updatedAt DESC";
    return text;
}

} // namespace

QCoro::Task<std::optional<RideRecord>> RideRepository::active() const
{
    auto work = [](SQLite::Database &db) -> std::optional<RideRecord> {
        SQLite::Statement s(db, activeSelection() + " LIMIT 1");
        bindActiveStates(s);
        if (!s.executeStep())
            return std::nullopt;
        return sql::readRow<RideRecord>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<core::FitSample>> RideRepository::samples(core::Uuid rideId) const
{
    auto work = [rideId](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT * FROM ride_chunk WHERE rideId = ? ORDER BY seq");
        sql::bindValue(s, 1, rideId);
        std::vector<core::FitSample> all;
        while (s.executeStep()) {
            auto row = sql::readRow<RideChunkRow>(s);
            all.insert(all.end(), std::make_move_iterator(row.samples.begin()), std::make_move_iterator(row.samples.end()));
        }
        return SampleMerge::merge(std::move(all));
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<RideRecord>> RideRepository::get(core::Uuid id) const
{
    auto work = [id](SQLite::Database &db) -> std::optional<RideRecord> {
        SQLite::Statement s(db, "SELECT * FROM ride WHERE id = ?");
        sql::bindValue(s, 1, id);
        if (!s.executeStep())
            return std::nullopt;
        return sql::readRow<RideRecord>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<RideRecord>> RideRepository::list(std::int64_t limit) const
{
    auto work = [limit](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT * FROM ride ORDER BY startedAtMs DESC, updatedAt DESC LIMIT ?");
        s.bind(1, limit);
        return sql::readAll<RideRecord>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<RideRecord>> RideRepository::list(std::vector<RideState> states) const
{
    if (states.empty())
        co_return std::vector<RideRecord>{};
    auto work = [states = std::move(states)](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT * FROM ride WHERE state IN (" + placeholders(states.size()) + ")");
        int index = 1;
        for (auto state : states)
            sql::bindValue(s, index++, state);
        return sql::readAll<RideRecord>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> RideRepository::upsert(RideRecord record) const
{
    const auto pool = m_writer;
    // An unwritable record (a non-finite number) fails and rolls back.
    auto work = [record = std::move(record)](SQLite::Database &db) {
        SQLite::Statement same(db, "SELECT 1 FROM ride WHERE id = ? AND state = ? AND startedAtMs IS ?");
        sql::bindValue(same, 1, record.id);
        sql::bindValue(same, 2, record.state);
        sql::bindValue(same, 3, record.startedAtMs);
        const bool recoveryReadsIt = !same.executeStep();
        sql::saveRow(db, record);
        return recoveryReadsIt;
    };
    auto task = writeAsync(pool, std::move(work));
    // A new ride, a new state or a start is what recovery starts from after a
    // power cut: it reaches the database file before the upsert returns. The
    // updates of every few seconds of riding stay in the log.
    if (co_await std::move(task)) {
        auto durable = checkpointAsync(pool);
        co_await std::move(durable);
    }
}

QCoro::Task<bool> RideRepository::change(core::Uuid id, std::function<void(RideRecord &)> edit) const
{
    auto work = [id, edit = std::move(edit)](SQLite::Database &db) {
        std::optional<RideRecord> record;
        {
            SQLite::Statement s(db, "SELECT * FROM ride WHERE id = ?");
            sql::bindValue(s, 1, id);
            if (s.executeStep())
                record = sql::readRow<RideRecord>(s);
        }
        if (!record)
            return false;
        edit(*record);
        record->id = id;
        sql::updateRow(db, *record);
        return true;
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<bool> RideRepository::insertIfAbsent(RideRecord record) const
{
    auto work = [record = std::move(record)](SQLite::Database &db) {
        SQLite::Statement s(db, "SELECT 1 FROM ride WHERE id = ?");
        sql::bindValue(s, 1, record.id);
        if (s.executeStep())
            return false;
        sql::insertRow(db, record);
        return true;
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<> RideRepository::appendChunk(core::Uuid rideId, std::int64_t seq, std::vector<core::FitSample> samples) const
{
    auto work = [row = RideChunkRow{rideId, seq, std::move(samples)}](SQLite::Database &db) {
        sql::insertRow(db, row, sql::Conflict::replace);
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<> RideRepository::remove(core::Uuid id) const
{
    auto work = [id](SQLite::Database &db) {
        SQLite::Statement chunks(db, "DELETE FROM ride_chunk WHERE rideId = ?");
        sql::bindValue(chunks, 1, id);
        chunks.exec();
        SQLite::Statement ride(db, "DELETE FROM ride WHERE id = ?");
        sql::bindValue(ride, 1, id);
        ride.exec();
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<> RideRepository::deleteSamples(core::Uuid rideId) const
{
    auto work = [rideId](SQLite::Database &db) {
        SQLite::Statement chunks(db, "DELETE FROM ride_chunk WHERE rideId = ?");
        sql::bindValue(chunks, 1, rideId);
        chunks.exec();
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

QCoro::Task<std::vector<RideRepository::ActiveRow>> RideRepository::activeRows() const
{
    auto work = [](SQLite::Database &db) {
        SQLite::Statement s(db, activeSelection());
        bindActiveStates(s);
        std::vector<ActiveRow> out;
        while (s.executeStep()) {
            ActiveRow row;
            const auto id = s.getColumn("id");
            if (id.isBlob() || id.isText()) {
                const auto *data = static_cast<const std::uint8_t *>(id.getBlob());
                row.rawId.assign(data, data + id.getBytes());
            }
            try {
                row.record = sql::readRow<RideRecord>(s);
            } catch (const RowDecodeError &e) {
                row.error = e.what();
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<RideRepository::TolerantSamples> RideRepository::readableSamples(core::Uuid rideId) const
{
    auto work = [rideId](SQLite::Database &db) {
        // The texts are taken inside the read and decoded after it, side by
        // side: a long ride has thousands of rows. Each is decoded as its
        // column is declared (JSON of a list of samples).
        struct Raw {
            std::optional<std::string> text;
            std::vector<core::FitSample> samples;
            std::string error;
        };
        std::vector<Raw> rows;
        {
            SQLite::Statement s(db, "SELECT samples FROM ride_chunk WHERE rideId = ? ORDER BY seq");
            sql::bindValue(s, 1, rideId);
            while (s.executeStep()) {
                const auto column = s.getColumn(0);
                rows.push_back({column.isText() ? std::optional(column.getString()) : std::nullopt, {}, {}});
            }
        }
        auto decodeRange = [&rows](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                auto &row = rows[i];
                if (!row.text) {
                    row.error = RowDecodeError("ride_chunk", "samples", "expected TEXT").what();
                    continue;
                }
                try {
                    row.samples = core::json::decodeText<std::vector<core::FitSample>>(*row.text);
                } catch (const core::json::DecodeError &e) {
                    row.error = RowDecodeError("ride_chunk", "samples", e.what()).what();
                }
                row.text.reset();
            }
        };
        const std::size_t parts = rows.size() < 256 ? 1 : 4;
        std::vector<std::future<void>> running;
        for (std::size_t p = 1; p < parts; ++p)
            running.push_back(std::async(std::launch::async, decodeRange, rows.size() * p / parts,
                                         rows.size() * (p + 1) / parts));
        decodeRange(0, rows.size() / parts);
        for (auto &r : running)
            r.get();

        TolerantSamples out;
        std::vector<core::FitSample> all;
        for (auto &row : rows) {
            if (!row.error.empty()) {
                ++out.damagedChunks;
                out.errors.push_back(std::move(row.error));
                continue;
            }
            all.insert(all.end(), std::make_move_iterator(row.samples.begin()), std::make_move_iterator(row.samples.end()));
        }
        out.samples = SampleMerge::merge(std::move(all));
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

} // namespace taldo::store
