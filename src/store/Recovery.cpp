#include "store/Recovery.h"

#include "store/JournalReader.h"
#include "store/Paths.h"
#include "store/RideRepository.h"

#include <algorithm>
#include <functional>

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::store::Recovery {
namespace {

using runtime::lcRecovery;

std::string hexOf(const std::vector<std::uint8_t> &bytes)
{
    if (auto id = core::Uuid::fromBytes(bytes))
        return id->toString();
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out.empty() ? "(no id)" : out;
}

// Whether the journal shows anything of the ride having been ridden: a
// recorded second, a start, an action of the athlete or a notice of the
// player. Connection and command lines of the set-up alone are not a ride,
// and damaged lines tell nothing.
bool journalHoldsRide(const JournalContents &journal)
{
    for (const auto &event : journal.events) {
        if (std::holds_alternative<journal::Chunk>(event) || std::holds_alternative<journal::Overlay>(event) ||
            std::holds_alternative<journal::Notice>(event))
            return true;
        if (const auto *t = std::get_if<journal::Transition>(&event)) {
            if (t->to == RideState::running || t->to == RideState::paused || t->to == RideState::finishing)
                return true;
        }
    }
    return false;
}

void removeQuietly(const std::filesystem::path &path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

QCoro::Task<std::optional<RecoveredRide>> recoverActive(const Database &db, std::string athleteId,
                                                        std::filesystem::path ridesDirectory)
{
    (void)athleteId;
    const RideRepository rides(db);
    const std::shared_ptr<ConnectionPool> pool = db.writer();
    auto rowsTask = rides.activeRows();
    const auto rows = co_await std::move(rowsTask);
    for (const auto &row : rows) {
        if (!row.record) {
            qCWarning(lcRecovery, "skipped ride %s: %s", hexOf(row.rawId).c_str(), row.error.c_str());
            continue;
        }
        const RideRecord &record = *row.record;
        const std::string idText = record.id.toString();

        // The journal first, on a reading thread: chunk rows whose every
        // second it holds are then left undecoded, since the journal's
        // samples win. A long ride holds megabytes of each.
        const auto journalPath = Paths::journal(record.id, ridesDirectory);
        auto readJournal = [journalPath] {
            JournalContents contents;
            if (std::filesystem::exists(journalPath))
                contents = JournalReader::read(journalPath);
            return contents;
        };
        auto journalTask = runtime::callOn(pool->readerHome(), std::move(readJournal));
        JournalContents journal = co_await std::move(journalTask);
        std::vector<std::int64_t> journalTimes;
        for (const auto &event : journal.events)
            if (const auto *chunk = std::get_if<journal::Chunk>(&event))
                for (const auto &sample : chunk->samples)
                    journalTimes.push_back(sample.t);
        std::sort(journalTimes.begin(), journalTimes.end());
        auto samplesTask = rides.readableSamples(record.id, std::move(journalTimes));
        auto stored = co_await std::move(samplesTask);
        for (const auto &error : stored.errors)
            qCWarning(lcRecovery, "ride %s: skipped a damaged chunk row: %s", idText.c_str(), error.c_str());

        // Database samples first, the journal's second: on an equal time the
        // journal's sample wins. Sorted by address, copied once.
        std::vector<core::FitSample *> all;
        all.reserve(stored.samples.size() + journal.events.size());
        for (auto &sample : stored.samples)
            all.push_back(&sample);
        const auto databaseCount = all.size();
        for (auto &event : journal.events)
            if (auto *chunk = std::get_if<journal::Chunk>(&event))
                for (auto &sample : chunk->samples)
                    all.push_back(&sample);
        const auto journalCount = all.size() - databaseCount;
        std::stable_sort(all.begin(), all.end(), [](const auto *a, const auto *b) { return a->t < b->t; });
        const std::less<const core::FitSample *> before;
        const core::FitSample *databaseEnd = stored.samples.data() + stored.samples.size();
        std::vector<core::FitSample> merged;
        merged.reserve(all.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (i + 1 < all.size() && all[i + 1]->t == all[i]->t)
                continue; // a later sample of the same second wins
            const bool fromDatabase = !before(all[i], stored.samples.data()) && before(all[i], databaseEnd);
            if (fromDatabase)
                merged.push_back(std::move(*all[i]));
            else
                merged.push_back(*all[i]);
        }

        // Chunk rows that could not be read still show seconds were recorded.
        if (!record.startedAtMs && merged.empty() && stored.damagedChunks == 0 && !journalHoldsRide(journal)) {
            auto removeTask = rides.remove(record.id);
            co_await std::move(removeTask);
            // Damaged lines are kept as evidence of what went wrong.
            if (journal.damagedLines == 0)
                removeQuietly(journalPath);
            removeQuietly(Paths::fit(record.id, ridesDirectory));
            qCInfo(lcRecovery, "discarded ride %s: opened, never started", idText.c_str());
            continue;
        }

        RecoveredRide out{record, std::move(merged), std::move(journal.events), journal.damagedLines};
        out.record.sampleCount = static_cast<std::int64_t>(out.samples.size());
        qCDebug(lcRecovery, "recovered ride %s state %s: %ld DB samples, %ld journal samples, %ld merged, %ld events, %ld damaged lines",
                idText.c_str(), std::string(core::toString(record.state)).c_str(), static_cast<long>(stored.seconds),
                static_cast<long>(journalCount), static_cast<long>(out.samples.size()),
                static_cast<long>(out.events.size()), static_cast<long>(out.damagedLines));
        co_return out;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<RecoveredRide>> recoverActive(const Database &db, std::string athleteId)
{
    auto rides = Paths::ridesDirectory(athleteId);
    auto task = recoverActive(db, std::move(athleteId), std::move(rides));
    co_return co_await std::move(task);
}

} // namespace taldo::store::Recovery
