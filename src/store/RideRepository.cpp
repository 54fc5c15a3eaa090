/*
 * Reads and writes rides and their chunks of samples in SQLite. Each method packs its SQL into a
 * lambda that owns its arguments, hands it to readAsync or writeAsync and awaits the result, so a
 * check and the write that depends on it stay in one piece of work. Reads of single rides and
 * lists throw on a row that cannot be decoded; activeRows and readableSamples report such rows
 * instead, because recovery has to get past them. Only upsert adds a checkpoint, and only for
 * changes recovery depends on.
 */
#include "store/RideRepository.h"

#include "store/AsyncAccess.h"
#include "store/SampleMerge.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <charconv>
#include <future>
#include "core/support/RecordCoding.h"

namespace taldo::store {
namespace {

// "?, ?, ?" for n placeholders.
std::string placeholders(std::size_t n)
{
    // For n = 3 the first pass adds "?" and the next two add ", ?". For n = 0 the result is empty,
    // a case list() returns from before it builds any SQL.
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += i ? ", ?" : "?";
    return out;
}

// Fills the placeholders of activeSelection(). Both walk activeRideStates, so the number of values
// bound always equals the number of placeholders.
void bindActiveStates(SQLite::Statement &s)
{
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (auto state : activeRideStates)
        sql::bindValue(s, index++, state);
}

// The text is built on the first call and then shared; initialization of a local static is
// thread-safe. It has one placeholder per active state, so bindActiveStates() must run before the
// statement is stepped.
const std::string &activeSelection()
{
    static const std::string text =
        "SELECT * FROM ride WHERE state IN (" + placeholders(activeRideStates.size()) + ") ORDER BY updatedAt DESC";
    return text;
}

// Reads just enough JSON to find the "t" of each sample of a chunk row.
class TimeScanner {
public:
    // Keeps only a view, so the text must outlive the scanner. The times it returns are a vector
    // of their own.
    explicit TimeScanner(std::string_view text) : m_text(text) {}

    // The "t" of each sample, or nothing when the text is not plainly an
    // array of objects each holding one integer "t" under an unescaped key.
    std::optional<std::vector<std::int64_t>> times()
    {
        std::vector<std::int64_t> out;
        if (!take('['))
            return std::nullopt;
        // An empty array is valid and gives an empty list, which is different from nothing.
        if (!take(']')) {
            // After a comma another object has to follow, so a trailing comma makes the scan give
            // up and leaves the row to the real decoder.
            do {
                const auto t = sampleTime();
                if (!t)
                    return std::nullopt;
                out.push_back(*t);
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        skipSpace();
        // Anything but white space after the closing bracket means the text is not a plain array.
        if (m_at != m_text.size())
            return std::nullopt;
        return out;
    }

private:
    // Reads one object and returns its "t". Nothing is returned for an empty object, one without a
    // "t", or one whose form is in doubt; the caller then gives up on the whole row.
    std::optional<std::int64_t> sampleTime()
    {
        if (!take('{'))
            return std::nullopt;
        std::optional<std::int64_t> t;
        if (take('}'))
            return std::nullopt;
        do {
            skipSpace();
            const auto key = plainString();
            if (!key || !take(':'))
                return std::nullopt;
            skipSpace();
            if (*key == "t") {
                if (t)
                    return std::nullopt; // a repeated key: the decoder takes the last
                t = integer();
                if (!t)
                    return std::nullopt;
            } else if (!skipValue()) {
                return std::nullopt;
            }
        } while (take(','));
        if (!take('}'))
            return std::nullopt;
        return t;
    }

    void skipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' || m_text[m_at] == '\t'))
            ++m_at;
    }
    // Steps over white space and then consumes the character only if it matches. On a mismatch
    // just the white space is gone, so another character can be tried next.
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // A string without escapes, without its quotes.
    std::optional<std::string_view> plainString()
    {
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            return std::nullopt;
        const auto end = m_text.find_first_of("\"\\", m_at + 1);
        if (end == std::string_view::npos || m_text[end] != '"')
            return std::nullopt;
        // In [{"t":5}] the key opens at 2 and closes at 4, so one character from 3 is taken and
        // scanning goes on at 5, the colon.
        const auto out = m_text.substr(m_at + 1, end - m_at - 1);
        m_at = end + 1;
        return out;
    }
    bool skipString()
    {
        // Starts on the opening quote, which the first step passes. A backslash also skips the
        // character after it, so an escaped quote does not end the string.
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text[m_at] == '\\')
                ++m_at;
            else if (m_text[m_at] == '"')
                return ++m_at, true;
        }
        return false;
    }
    // A whole number written without fraction or exponent.
    std::optional<std::int64_t> integer()
    {
        // from_chars skips no white space, so the caller does that first. "12.5" stops at the
        // point after 12 and is refused instead of being cut to 12; a number too large for 64 bits
        // is refused too.
        std::int64_t value = 0;
        const char *begin = m_text.data() + m_at;
        const char *end = m_text.data() + m_text.size();
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc{} || (stop < end && (*stop == '.' || *stop == 'e' || *stop == 'E')))
            return std::nullopt;
        m_at += static_cast<std::size_t>(stop - begin);
        return value;
    }
    // Any value; nested arrays and objects by their brackets.
    bool skipValue()
    {
        // Counts open brackets. For [1,{"a":2}] the depth goes 1, 2, 1, 0, and the scan ends just
        // after the last bracket. Strings are skipped whole, so brackets inside them do not count.
        int depth = 0;
        const auto start = m_at;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '"') {
                if (!skipString())
                    return false;
                if (depth == 0)
                    return true;
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                // At depth 0 this bracket closes the surrounding object, so it is left for the
                // caller.
                if (depth == 0)
                    break;
                if (--depth == 0)
                    return ++m_at, true;
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
                break;
            }
            ++m_at;
        }
        // Refuses a text that ends inside a bracket, and a missing value as in {"a":,}, where
        // nothing was consumed.
        return depth == 0 && m_at > start;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The binary search needs known in ascending order; recoverActive sorts the journal's times before
// passing them. An empty list of times counts as all known.
bool allKnown(const std::vector<std::int64_t> &times, const std::vector<std::int64_t> &known)
{
    return std::all_of(times.begin(), times.end(),
                       [&](std::int64_t t) { return std::binary_search(known.begin(), known.end(), t); });
}

} // namespace

// Returns the most recently updated unfinished ride. A row that cannot be decoded throws here,
// whereas activeRows() reports it and goes on.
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

// The strict reading of a ride's chunks: one row that cannot be decoded fails the whole call.
// readableSamples() is the tolerant counterpart.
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

QCoro::Task<std::vector<RideRecord>> RideRepository::linkedTo(std::string activityId) const
{
    auto work = [activityId = std::move(activityId)](SQLite::Database &db) {
        // SQLite sorts NULL below every value, so in descending order rides that never started
        // come last.
        SQLite::Statement s(db, "SELECT * FROM ride WHERE activityId = ? ORDER BY startedAtMs DESC, updatedAt DESC");
        s.bind(1, activityId);
        return sql::readAll<RideRecord>(s);
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<RideRecord>> RideRepository::list(std::int64_t limit) const
{
    auto work = [limit](SQLite::Database &db) {
        // A negative limit means no limit in SQLite.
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
        // There is no ORDER BY, so callers cannot rely on the order. A state given twice does not
        // return its rides twice.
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
    // The copy lives in the coroutine frame, so the checkpoint after the await does not go through
    // this.
    const auto pool = m_writer;
    // An unwritable record (a non-finite number) fails and rolls back.
    auto work = [record = std::move(record)](SQLite::Database &db) {
        // IS also matches NULL with NULL. With = a ride that has not started would never match its
        // own row, and each save of it would force a checkpoint.
        SQLite::Statement same(db, "SELECT 1 FROM ride WHERE id = ? AND state = ? AND startedAtMs IS ?");
        sql::bindValue(same, 1, record.id);
        sql::bindValue(same, 2, record.state);
        sql::bindValue(same, 3, record.startedAtMs);
        // This has to be asked before the save, since afterwards the row would match. Saving a
        // running ride again with the same start finds its row and gives false; going from ready
        // to running finds none and gives true.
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

// Reads, edits and writes the row within one piece of write work. Returns false without calling
// edit if the ride does not exist; if edit throws, the row is not updated.
QCoro::Task<bool> RideRepository::change(core::Uuid id, std::function<void(RideRecord &)> edit) const
{
    auto work = [id, edit = std::move(edit)](SQLite::Database &db) {
        std::optional<RideRecord> record;
        {
            // The inner block ends the SELECT statement before the update runs.
            SQLite::Statement s(db, "SELECT * FROM ride WHERE id = ?");
            sql::bindValue(s, 1, id);
            if (s.executeStep())
                record = sql::readRow<RideRecord>(s);
        }
        if (!record)
            return false;
        edit(*record);
        // Puts the id back, so an edit that replaces the whole record still updates the row that
        // was read.
        record->id = id;
        sql::updateRow(db, *record);
        return true;
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<bool> RideRepository::insertUnlessLinked(RideRecord record) const
{
    auto work = [record = std::move(record)](SQLite::Database &db) {
        // A ride without an activity is checked by its id alone. The explicit NOT NULL test keeps
        // two unlinked rides from counting as linked to the same activity.
        SQLite::Statement s(db, "SELECT 1 FROM ride WHERE id = ? OR (? IS NOT NULL AND activityId = ?)");
        sql::bindValue(s, 1, record.id);
        if (record.activityId) {
            s.bind(2, *record.activityId);
            s.bind(3, *record.activityId);
        } else {
            // bind with only an index binds NULL.
            s.bind(2);
            s.bind(3);
        }
        // The check and the insert share one piece of work. False means that the id or the
        // activity is already taken, and the stored row stays as it was.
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
        // On a key conflict the new row takes the place of the stored one, so a chunk can be
        // written again without an error.
        sql::insertRow(db, row, sql::Conflict::replace);
    };
    auto task = writeAsync(m_writer, std::move(work));
    co_await std::move(task);
}

// Deletes the chunks and then the row in one piece of work; an unknown id deletes nothing. Journal
// and FIT files are not touched here, so recoverActive removes those itself.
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

// Leaves the ride row as it is, including its sampleCount.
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

// Returns one entry per unfinished ride, newest update first, holding either the decoded record or
// the error text.
QCoro::Task<std::vector<RideRepository::ActiveRow>> RideRepository::activeRows() const
{
    auto work = [](SQLite::Database &db) {
        SQLite::Statement s(db, activeSelection());
        bindActiveStates(s);
        std::vector<ActiveRow> out;
        while (s.executeStep()) {
            ActiveRow row;
            // The raw id is taken before decoding, so that a row that cannot be decoded can still
            // be named in the log. An id that is neither blob nor text leaves rawId empty.
            const auto id = s.getColumn("id");
            if (id.isBlob() || id.isText()) {
                const auto *data = static_cast<const std::uint8_t *>(id.getBlob());
                row.rawId.assign(data, data + id.getBytes());
            }
            try {
                row.record = sql::readRow<RideRecord>(s);
            } catch (const RowDecodeError &e) {
                // Only decoding errors are kept per row; a database error still ends the whole
                // read.
                row.error = e.what();
            }
            out.push_back(std::move(row));
        }
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

// Reads what can be read of a ride's chunks. Rows whose times all appear in knownTimes are not
// decoded, but their times still count in seconds. knownTimes must be ascending.
QCoro::Task<RideRepository::TolerantSamples> RideRepository::readableSamples(core::Uuid rideId,
                                                                            std::vector<std::int64_t> knownTimes) const
{
    auto work = [rideId, knownTimes = std::move(knownTimes)](SQLite::Database &db) {
        // The texts are taken inside the read and decoded after it, side by
        // side: a long ride has thousands of rows. Each is decoded as its
        // column is declared (JSON of a list of samples).
        struct Raw {
            // Empty if the column is not TEXT; also cleared once a row is dealt with, to free the
            // memory early.
            std::optional<std::string> text;
            std::vector<core::FitSample> samples;
            std::vector<std::int64_t> leftOut; // the times of a row not decoded
            std::string error;
        };
        std::vector<Raw> rows;
        {
            SQLite::Statement s(db, "SELECT samples FROM ride_chunk WHERE rideId = ? ORDER BY seq");
            sql::bindValue(s, 1, rideId);
            while (s.executeStep()) {
                const auto column = s.getColumn(0);
                rows.push_back({column.isText() ? std::optional(column.getString()) : std::nullopt, {}, {}, {}});
            }
        }
        // The ranges do not overlap and rows is not resized while they run, so each thread changes
        // only its own elements and no lock is needed. knownTimes is only read.
        auto decodeRange = [&rows, &knownTimes](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                auto &row = rows[i];
                if (!row.text) {
                    row.error = RowDecodeError("ride_chunk", "samples", "expected TEXT").what();
                    continue;
                }
                // Without known times a row holding samples could not be left out, so the scan
                // would be wasted work.
                if (!knownTimes.empty()) {
                    // With 1000, 2000 and 3000 known, a row with 1000 and 2000 is left out, while
                    // one with 3000 and 4000 is decoded in full. If the scan gives up, the decoder
                    // decides.
                    if (auto times = TimeScanner(*row.text).times(); times && allKnown(*times, knownTimes)) {
                        row.leftOut = std::move(*times);
                        row.text.reset();
                        continue;
                    }
                }
                try {
                    row.samples = core::json::decodeText<std::vector<core::FitSample>>(*row.text);
                } catch (const core::json::DecodeError &e) {
                    row.error = RowDecodeError("ride_chunk", "samples", e.what()).what();
                }
                row.text.reset();
            }
        };
        // Fewer than 256 rows are decoded on this thread alone; otherwise three more threads help.
        // With 1001 rows the bounds are 0, 250, 500, 750 and 1001, so each range starts where the
        // one before ends and no row is missed.
        const std::size_t parts = rows.size() < 256 ? 1 : 4;
        // Declared after rows and decodeRange, so if this thread throws, the futures are destroyed
        // first and wait for their threads while the data they use still exists.
        std::vector<std::future<void>> running;
        for (std::size_t p = 1; p < parts; ++p)
            running.push_back(std::async(std::launch::async, decodeRange, rows.size() * p / parts,
                                         rows.size() * (p + 1) / parts));
        decodeRange(0, rows.size() / parts);
        // Waits for each helper and rethrows what it threw.
        for (auto &r : running)
            r.get();

        TolerantSamples out;
        std::vector<core::FitSample> all;
        std::vector<std::int64_t> times;
        for (auto &row : rows) {
            // A damaged row adds to the count and the error list but gives no samples.
            if (!row.error.empty()) {
                ++out.damagedChunks;
                out.errors.push_back(std::move(row.error));
                continue;
            }
            times.insert(times.end(), row.leftOut.begin(), row.leftOut.end());
            all.insert(all.end(), std::make_move_iterator(row.samples.begin()), std::make_move_iterator(row.samples.end()));
        }
        out.samples = SampleMerge::merge(std::move(all));
        for (const auto &sample : out.samples)
            times.push_back(sample.t);
        std::sort(times.begin(), times.end());
        // Counts distinct times over left-out and decoded rows. Left-out times 1000 and 2000 with
        // samples at 2000 and 3000 give 3, since 2000 counts once.
        out.seconds = static_cast<std::int64_t>(std::unique(times.begin(), times.end()) - times.begin());
        return out;
    };
    auto task = readAsync(m_writer, std::move(work));
    co_return co_await std::move(task);
}

} // namespace taldo::store

// Stands outside the namespace and so names the type in full, like the coder lines in
// RideRecord.cpp.
TALDO_RECORD_CODER(taldo::store::RideChunkRow);
