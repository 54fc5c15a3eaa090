/*
 * Brings a ride to its end, either by saving it or by throwing it away. Saving applies the queued
 * telemetry, enters the finishing state, stops the trainer, waits for the samples to reach
 * storage, writes the FIT file and then stores the final record; discarding marks the ride
 * aborted, stores that and deletes the file. m_closing is raised before the first co_await, so a
 * second call meanwhile gets notActive. Handled storage failures go through failClosing() and
 * leave the ride finishing or aborted, states from which the same call may be made again.
 */
#include "session/SessionCore.h"

#include "core/fit/FitActivityEncoder.h"
#include "session/RideSummaryBuilder.h"

#include <filesystem>
#include <system_error>

namespace taldo::session {

void SessionCore::stopTrainer()
{
    const auto stop = ble::TrainerCommand::stop();
    // The gate is stamped with the session's clock and send() with the system's, so the two times
    // are not interchangeable.
    m_gate.send(stop, m_clock->now());
    send(stop, m_clock->system().now());
}

void SessionCore::failClosing(const SessionError &error)
{
    // The error is set before publish() so that the snapshot carries it, and m_closing drops last,
    // which lets the caller try again.
    m_storageError = error.what();
    publish({});
    m_closing = false;
}

core::FitActivity SessionCore::fitActivity() const
{
    const auto &samples = m_player.samples();
    core::FitActivity a;
    // The recorded start wins, then the first sample, then the wall clock. The minimum below keeps
    // the start from falling after the first sample: a start of 5000 with a first sample at 4000
    // gives 4000.
    a.start = m_record.startedAtMs ? *m_record.startedAtMs
              : samples.empty()     ? m_clock->wallMs()
                                    : samples.front().t;
    if (!samples.empty())
        a.start = std::min(a.start, samples.front().t);
    a.samples = samples;
    a.laps = m_player.laps();
    a.pauses = m_player.pauses();
    a.serial = serial(m_rideId);
    a.softwareVersion = 1;
    a.productName = std::string(productName);
    a.devices = m_record.devices;
    a.utcOffsetMin = m_record.utcOffsetMin;
    a.sourceEvents = m_record.sourceEvents;
    return a;
}

QCoro::Task<SessionCore::Finished> SessionCore::finish()
{
    if (m_closing || m_ended)
        throw SessionError::notActive();
    // A ride already in finishing is a repeat after a failure, so it is let in although the
    // session may no longer be live.
    const bool finishing = m_rideState == store::RideState::finishing;
    if (!finishing && !isLive())
        throw SessionError::notActive();
    m_closing = true;
    if (!finishing) {
        // Queued telemetry is applied before the player finishes, so the last readings still reach
        // the session.
        drain();
        transition(store::RideState::finishing, true);
        m_player.finish(m_clock->wallMs());
        m_notices.clear();
        // Whatever the trainer was told last, the ride ends with a stop.
        stopTrainer();
        publish({});
    } else {
        // A finish that failed after the stop went out: send it again only if the trainer never took it.
        co_await commandBarrier();
        if (m_lastAccepted != ble::TrainerCommand::stop())
            stopTrainer();
    }

    m_bridge.persistSamples(m_player.samples(), true);
    upsertRecord();
    if (const auto unwritten = co_await persistBarrier(true)) {
        failClosing(SessionError::storage(*unwritten));
        throw SessionError::storage(*unwritten);
    }

    const auto bytes = core::FitActivityEncoder::encode(fitActivity());
    try {
        PersistenceBridge::writeVerified(bytes, m_fitPath);
    } catch (const SessionError &e) {
        failClosing(e);
        throw;
    } catch (const std::exception &e) {
        const auto error = SessionError::storage(e.what());
        failClosing(error);
        throw error;
    }

    // The final values go into a copy. m_record and m_rideState change after the write is
    // accepted, so a refused save leaves the ride in finishing and can be repeated.
    store::RideRecord saved = m_record;
    PersistenceBridge::fillRecord(saved, m_player, m_mode, m_clock->wallMs());
    saved.state = store::RideState::savedLocal;
    saved.fitPath = m_fitPath.string();
    saved.summary = RideSummaryBuilder::build(m_program, m_player.samples(), m_player.laps(), m_program.power_zones);
    auto save = terminalWrite([saved](PersistJob::Answer answer) {
        return PersistJob{PersistJob::SaveFinal{saved, std::move(answer)}};
    });
    if (const auto refused = co_await std::move(save)) {
        failClosing(SessionError::storage(*refused));
        throw SessionError::storage(*refused);
    }

    m_record = saved;
    const auto previous = m_rideState;
    m_rideState = store::RideState::savedLocal;
    journal(store::journal::Transition{previous, m_rideState, monotonicNs(), m_clock->wallMs()});
    end();
    // The ride is already stored here, so a journal that fails to close is shown as a storage
    // error but not thrown.
    m_storageError = co_await closeJournal();
    publish({});
    m_closing = false;
    co_return Finished{m_record, bytes};
}

QCoro::Task<> SessionCore::discard()
{
    if (m_closing || m_ended)
        throw SessionError::notActive();
    const bool aborted = m_rideState == store::RideState::aborted;
    if (!aborted && !isLive())
        throw SessionError::notActive();
    m_closing = true;
    if (!aborted) {
        drain();
        const auto previous = m_rideState;
        m_rideState = store::RideState::aborted;
        m_record.state = store::RideState::aborted;
        journal(store::journal::Transition{previous, m_rideState, monotonicNs(), m_clock->wallMs()});
        if (m_deferred) {
            m_deferred->request_stop();
            m_deferred.reset();
        }
    }
    PersistenceBridge::fillRecord(m_record, m_player, m_mode, m_clock->wallMs());
    // Set after fillRecord(), so whatever count that leaves in the record does not survive a
    // discard. The ride is then kept for one more day, 86400 seconds.
    m_record.sampleCount = 0;
    m_record.discardAfter = core::Instant::fromUnixMilliseconds(m_clock->wallMs()) + 86400.0;
    auto drop = terminalWrite([record = m_record](PersistJob::Answer answer) {
        return PersistJob{PersistJob::DiscardRide{record, std::move(answer)}};
    });
    if (const auto refused = co_await std::move(drop)) {
        failClosing(SessionError::storage(*refused));
        throw SessionError::storage(*refused);
    }
    std::error_code error;
    // remove() returning false without an error code means the file was already gone, which is no
    // failure.
    if (std::filesystem::exists(m_fitPath, error) && !std::filesystem::remove(m_fitPath, error) && error) {
        const auto failure = SessionError::storage(error.message());
        failClosing(failure);
        throw failure;
    }
    end();
    co_await closeJournal();
    publish({});
    m_closing = false;
}

} // namespace taldo::session
