#pragma once

// Appends the lines of one ride's journal to its file.
//
// Home: the thread it is created on (the storage thread in the application).
// Its operations may be awaited from any thread: each hops to the home
// thread, so calls never interleave and lines reach the file in call order.
// The ride session creates one writer per ride and feeds it from a single
// task, in event order.
//
// Every append is written at once; a transition is also synced before the
// append returns. Other lines are synced by flush(true), by close() and by
// the writer's own flush task, one flush interval (on the given clock) after
// the first append and every interval after that; that task also retries
// writes that failed. Write failures below JournalAppender::bufferLimit are
// invisible to the caller (the lines wait, in order); a failure of the flush
// task is reported once, by the next append() or flush().
//
// Destroying the writer stops its flush task and releases the file.

#include "runtime/Clock.h"
#include "store/JournalAppender.h"
#include "store/JournalEvent.h"
#include "store/JournalFile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <stop_token>

namespace taldo::store {

// A plain QObject (no signals): it gives the home thread that cross-thread
// calls hop to.
class JournalWriter : public QObject {
public:
    // Creates the folder and the file when missing and opens it at its end
    // (see PosixJournalFile::open). Throws the file system's error or
    // JournalError::cannotCreate.
    JournalWriter(const std::filesystem::path &file, runtime::Duration flushInterval, runtime::Clock &clock,
                  QObject *parent = nullptr);
    // Over any journal file (tests inject faults through it).
    JournalWriter(std::unique_ptr<JournalFile> file, runtime::Duration flushInterval, runtime::Clock &clock,
                  QObject *parent = nullptr);
    ~JournalWriter() override;

    QCoro::Task<> append(JournalEvent event);
    QCoro::Task<> flush(bool sync);
    // Throws JournalCloseError (with the lines that never reached the file)
    // when the final write or sync fails; closed all the same.
    QCoro::Task<> close();

private:
    void startTimerIfNeeded();
    static QCoro::Task<> flushLoop(QPointer<JournalWriter> writer, runtime::Clock *clock, runtime::Duration interval,
                                   std::stop_token stop);

    JournalAppender m_appender;
    runtime::Duration m_flushInterval;
    runtime::Clock &m_clock;
    std::unique_ptr<std::stop_source> m_timer;
};

} // namespace taldo::store
