/*
 * Puts a thread-hopping, awaitable front on JournalAppender and runs its periodic pass. Each
 * operation packs its work into a job for the home thread, so the appender and the timer are
 * touched there without locks. The first append starts the flush loop; close or destruction asks
 * it to stop.
 */
#include "store/JournalWriter.h"

#include "runtime/Errors.h"
#include "runtime/Executor.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QPointer>

namespace taldo::store {

JournalWriter::JournalWriter(const std::filesystem::path &file, runtime::Duration flushInterval, runtime::Clock &clock,
                             QObject *parent)
    : JournalWriter(PosixJournalFile::open(file), flushInterval, clock, parent)
{
}

JournalWriter::JournalWriter(std::unique_ptr<JournalFile> file, runtime::Duration flushInterval, runtime::Clock &clock,
                             QObject *parent)
    : QObject(parent), m_appender(std::move(file)), m_flushInterval(flushInterval), m_clock(clock)
{
}

JournalWriter::~JournalWriter()
{
    if (m_timer)
        m_timer->request_stop();
}

void JournalWriter::startTimerIfNeeded()
{
    // m_timer stays set after a close, so at most one loop is ever started for a writer.
    if (m_timer || m_appender.isClosed())
        return;
    m_timer = std::make_unique<std::stop_source>();
    runtime::detach(flushLoop(QPointer<JournalWriter>(this), &m_clock, m_flushInterval, m_timer->get_token()),
                    "journal flush", runtime::lcSession);
}

// Static, with its arguments held by value in the coroutine, so it can resume after the writer is
// gone. The token shares the stop state and outlives m_timer; the clock is a plain pointer and
// must outlast the loop.
QCoro::Task<> JournalWriter::flushLoop(QPointer<JournalWriter> writer, runtime::Clock *clock, runtime::Duration interval,
                                       std::stop_token stop)
{
    while (!stop.stop_requested()) {
        try {
            auto sleep = clock->sleep(interval, stop);
            co_await std::move(sleep);
        } catch (const runtime::CancelledError &) {
            // Checked at the top of the loop.
        }
        // Both can change during the sleep, so they are tested again before the writer is used.
        if (stop.stop_requested() || !writer)
            co_return;
        writer->m_appender.periodicPass();
    }
}

QCoro::Task<> JournalWriter::append(JournalEvent event)
{
    // The event moves into the job, so the caller's copy need not outlive the call.
    auto job = [this, event = std::move(event)] {
        Q_ASSERT(runtime::isOnHome(this));
        // Runs before the append, so the loop is there to retry even when this first write fails.
        startTimerIfNeeded();
        m_appender.append(event);
    };
    auto task = runtime::callOn(this, std::move(job));
    co_await std::move(task);
}

QCoro::Task<> JournalWriter::flush(bool sync)
{
    auto job = [this, sync] {
        Q_ASSERT(runtime::isOnHome(this));
        m_appender.flush(sync);
    };
    auto task = runtime::callOn(this, std::move(job));
    co_await std::move(task);
}

QCoro::Task<> JournalWriter::close()
{
    auto job = [this] {
        Q_ASSERT(runtime::isOnHome(this));
        // Requested before the appender closes, since that call may throw and the loop must end
        // either way.
        if (m_timer)
            m_timer->request_stop();
        m_appender.close();
    };
    auto task = runtime::callOn(this, std::move(job));
    co_await std::move(task);
}

} // namespace taldo::store
