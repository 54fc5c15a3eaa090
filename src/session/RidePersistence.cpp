/*
 * Carries out a ride's persist jobs one at a time, in the order they come from the channel. A
 * failed journal event, chunk or record is kept in memory and tried again by later jobs, and once
 * more when the channel ends; what is still kept then goes to the log. Journal events keep their
 * order, while a chunk or record is replaced by its newer version. Since run awaits each job
 * before taking the next, the kept state needs no locking between jobs.
 */
#include "session/RidePersistence.h"

#include "runtime/LogCategories.h"
#include "store/JournalError.h"
#include "store/JournalLine.h"

#include <QString>

namespace taldo::session {

namespace {

std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// The outcome of one awaited write: nothing, or its error. (A task cannot
// carry an exception_ptr as its value, hence the wrapper.)
struct Failure {
    std::exception_ptr error;
    explicit operator bool() const { return error != nullptr; }
};

// Turns an exception from the awaited write into a value, so that callers can go on awaiting
// retries and later writes after a failure.
QCoro::Task<Failure> attempt(QCoro::Task<> write)
{
    try {
        co_await std::move(write);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

// An event or row that cannot be encoded yields a placeholder, so that it does not cost the log
// the remaining entries.
template <class F>
std::string encodedOr(F encode)
{
    try {
        return encode();
    } catch (const std::exception &e) {
        return std::string("(not encodable: ") + e.what() + ")";
    }
}

} // namespace

RidePersistence::RidePersistence(std::shared_ptr<store::JournalWriter> journal, store::RideRepository rides,
                                 ErrorCallback onError)
    : m_journal(std::move(journal)), m_rides(std::move(rides)), m_onError(std::move(onError))
{
}

// Names just the first kind found, journal before chunks before ride; others may be waiting behind
// it.
std::optional<std::string> RidePersistence::outstanding() const
{
    if (!m_failedJournal.empty())
        return "journal";
    if (!m_failedChunks.empty())
        return "chunks";
    if (m_failedUpsert)
        return "ride";
    return std::nullopt;
}

// The same text twice in a row reaches the callback once. It is passed on again after a different
// error or after reportNothing has cleared it.
void RidePersistence::report(const std::string &error)
{
    std::optional<std::string> text = error;
    if (text == m_reported)
        return;
    m_reported = text;
    if (m_onError)
        m_onError(text);
}

void RidePersistence::reportNothing()
{
    // While something is still kept, the last report stands.
    if (outstanding() || !m_reported)
        return;
    m_reported.reset();
    if (m_onError)
        m_onError(std::nullopt);
}

// From here on, Chunk and Upsert jobs are dropped. The kept writes are cleared before
// reportNothing, which would otherwise still find them outstanding. Kept journal events stay, as
// the journal is not closed by this.
void RidePersistence::closeStore()
{
    m_storeClosed = true;
    m_failedChunks.clear();
    m_failedUpsert.reset();
    reportNothing();
}

// Gives nothing if either attempt succeeds, else the first attempt's error. The event is held by
// reference across the awaits, so the caller has to keep it in place until this ends.
QCoro::Task<std::optional<std::string>> RidePersistence::appendTwice(const store::JournalEvent &event)
{
    auto write = m_journal->append(event);
    auto first = co_await attempt(std::move(write));
    if (!first)
        co_return std::nullopt;
    auto again = m_journal->append(event);
    auto second = co_await attempt(std::move(again));
    if (!second)
        co_return std::nullopt;
    co_return describe(first.error);
}

// Stops at the first event that fails again; going on to the next would put the journal's lines
// out of order. An event leaves the list only after it was written.
QCoro::Task<> RidePersistence::retryJournal()
{
    while (!m_failedJournal.empty()) {
        if (auto error = co_await appendTwice(m_failedJournal.front())) {
            report(*error);
            co_return;
        }
        m_failedJournal.erase(m_failedJournal.begin());
    }
}

QCoro::Task<> RidePersistence::append(store::JournalEvent event)
{
    co_await retryJournal();
    // Older events are still waiting, so this one joins the end of the queue without an attempt of
    // its own. With events 1 and 2 kept, event 3 must not reach the file before them.
    if (!m_failedJournal.empty()) {
        m_failedJournal.push_back(std::move(event));
        co_return;
    }
    if (auto error = co_await appendTwice(event)) {
        report(*error);
        m_failedJournal.push_back(std::move(event));
    }
}

// Gives what is outstanding after one round over the kept writes. Chunks and record that fail
// again are not reported anew; their earlier report stands.
QCoro::Task<std::optional<std::string>> RidePersistence::retry()
{
    co_await retryJournal();
    if (!m_storeClosed) {
        // Chunks are separate rows, so unlike the journal one failure does not hold up the others.
        // The iterator advances either past a chunk that stays or through erase.
        for (auto it = m_failedChunks.begin(); it != m_failedChunks.end();) {
            auto write = m_rides.appendChunk(it->second.rideId, it->first, it->second.samples);
            auto error = co_await attempt(std::move(write));
            it = error ? std::next(it) : m_failedChunks.erase(it);
        }
        if (m_failedUpsert) {
            auto write = m_rides.upsert(*m_failedUpsert);
            if (!co_await attempt(std::move(write)))
                m_failedUpsert.reset();
        }
    }
    reportNothing();
    co_return outstanding();
}

QCoro::Task<> RidePersistence::flushJournal(bool sync)
{
    auto write = m_journal->flush(sync);
    if (auto error = co_await attempt(std::move(write)))
        report(describe(error.error));
}

QCoro::Task<> RidePersistence::handle(PersistJob job)
{
    if (auto *j = std::get_if<PersistJob::Journal>(&job.value)) {
        co_await append(std::move(j->event));
    } else if (auto *f = std::get_if<PersistJob::Flush>(&job.value)) {
        co_await retry();
        co_await flushJournal(f->sync);
    } else if (auto *c = std::get_if<PersistJob::Chunk>(&job.value)) {
        // Once the ride's tables are closed, a late chunk must not bring back rows that a discard
        // has removed.
        if (m_storeClosed)
            co_return;
        // This job carries the whole chunk anew, so an older kept version is obsolete. Left in
        // place, a later retry would write it over the newer one: say 5 old samples over the 2
        // that remain after seconds were taken back.
        m_failedChunks.erase(c->seq);
        auto write = m_rides.appendChunk(c->rideId, c->seq, c->samples);
        if (auto error = co_await attempt(std::move(write))) {
            m_failedChunks[c->seq] = KeptChunk{c->rideId, std::move(c->samples)};
            report(describe(error.error));
        }
    } else if (auto *u = std::get_if<PersistJob::Upsert>(&job.value)) {
        if (m_storeClosed)
            co_return;
        // As with chunks, the newer record replaces a kept one, whether or not its own write
        // succeeds.
        m_failedUpsert.reset();
        auto write = m_rides.upsert(u->record);
        if (auto error = co_await attempt(std::move(write))) {
            m_failedUpsert = std::move(u->record);
            report(describe(error.error));
        }
    } else if (auto *b = std::get_if<PersistJob::Barrier>(&job.value)) {
        co_await retry();
        co_await flushJournal(b->sync);
        std::optional<std::string> answer;
        // Prefers the last reported error text, which says more than the kind of data; the kind
        // serves if nothing was reported.
        if (auto kept = outstanding())
            answer = m_reported ? m_reported : kept;
        b->answer.complete(answer);
    } else if (auto *cl = std::get_if<PersistJob::Close>(&job.value)) {
        // Kept events must be retried before the journal closes. If closing fails too, its error
        // replaces the retry's answer.
        auto answer = co_await retry();
        auto close = m_journal->close();
        if (auto error = co_await attempt(std::move(close))) {
            report(describe(error.error));
            answer = describe(error.error);
        }
        cl->answer.complete(answer);
    } else if (auto *s = std::get_if<PersistJob::SaveFinal>(&job.value)) {
        // The final record supersedes a kept one. If its write fails, the tables stay open and the
        // failed record is not kept, so it is up to the session to send the job again.
        m_failedUpsert.reset();
        auto write = m_rides.upsert(s->record);
        if (auto error = co_await attempt(std::move(write))) {
            report(describe(error.error));
            s->answer.complete(describe(error.error));
            co_return;
        }
        closeStore();
        s->answer.complete(std::nullopt);
    } else if (auto *d = std::get_if<PersistJob::DiscardRide>(&job.value)) {
        // Closed before the first write and whatever its outcome, so that kept chunks cannot be
        // retried into a ride being removed. This branch does not look at the closed flag, so a
        // failed discard can be sent again.
        closeStore();
        auto store = m_rides.upsert(d->record);
        auto error = co_await attempt(std::move(store));
        // Each step runs only if the one before succeeded. If the removal fails, the record stored
        // first is already in place; the second store is needed because the removal takes the
        // ride's own row with it.
        if (!error) {
            auto remove = m_rides.remove(d->record.id);
            error = co_await attempt(std::move(remove));
        }
        if (!error) {
            auto storeAgain = m_rides.upsert(d->record);
            error = co_await attempt(std::move(storeAgain));
        }
        if (error) {
            report(describe(error.error));
            d->answer.complete(describe(error.error));
            co_return;
        }
        d->answer.complete(std::nullopt);
    }
}

// Everything comes by value and the worker lives in the coroutine's frame, so the task depends on
// no outside owner.
QCoro::Task<> RidePersistence::run(std::shared_ptr<store::JournalWriter> journal, store::RideRepository rides,
                                   ErrorCallback onError, runtime::Channel<PersistJob> jobs, core::Uuid rideId)
{
    // The journal pointer is copied, not moved, because it is still needed below to close the
    // file.
    RidePersistence worker(journal, std::move(rides), std::move(onError));
    while (auto job = co_await jobs.next()) {
        auto handled = worker.handle(std::move(*job));
        co_await std::move(handled);
    }
    // The last attempt for kept writes; it has to come before the journal is closed.
    co_await worker.retry();
    std::vector<std::string> unwrittenLines;
    try {
        auto close = journal->close();
        co_await std::move(close);
    } catch (const store::JournalCloseError &e) {
        unwrittenLines = e.unwrittenLines();
    } catch (...) {
        // Nobody is left to tell; what it kept is logged below.
    }
    worker.warnUnwritten(rideId, unwrittenLines);
}

// Logs nothing when all four sources are empty, which is the normal end of a ride.
void RidePersistence::warnUnwritten(const core::Uuid &rideId, const std::vector<std::string> &unwrittenLines) const
{
    if (m_failedJournal.empty() && m_failedChunks.empty() && !m_failedUpsert && unwrittenLines.empty())
        return;
    // The ride is over and these writes are lost to storage: the log keeps
    // them whole, so that the ride can still be rebuilt by hand.
    std::string text = "ride " + rideId.toString() + " ended with data that never reached storage";
    if (!m_failedJournal.empty()) {
        text += "; journal events not written:";
        for (const auto &event : m_failedJournal) {
            auto line = encodedOr([&] { return store::JournalLine::encode(event); });
            // Each entry is put on its own indented line here, so a line's own newline would leave
            // a blank one.
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            text += "\n  " + line;
        }
    }
    if (!m_failedChunks.empty()) {
        text += "; chunks not stored:";
        for (const auto &[seq, kept] : m_failedChunks)
            text += "\n  chunk " + std::to_string(seq) + " " + encodedOr([&] {
                        return core::json::encodeText(store::RideChunkRow{kept.rideId, seq, kept.samples});
                    });
    }
    if (m_failedUpsert)
        text += "; ride record not stored:\n  " + encodedOr([&] { return core::json::encodeText(*m_failedUpsert); });
    if (!unwrittenLines.empty()) {
        text += "; journal lines the file did not take:";
        // Copied on purpose: the trailing newline is cut from the copy, as the list itself is
        // const.
        for (auto line : unwrittenLines) {
            if (!line.empty() && line.back() == '\n')
                line.pop_back();
            text += "\n  " + line;
        }
    }
    // Without noquote, Qt would wrap the string in quotes and escape the quotes and newlines
    // inside it, spoiling the text for rebuilding.
    qCWarning(runtime::lcSession).noquote() << QString::fromStdString(text);
}

} // namespace taldo::session
