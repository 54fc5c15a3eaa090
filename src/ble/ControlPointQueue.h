#pragma once

#include "ble/GattGate.h"
#include "ble/PeripheralLink.h"
#include "core/blecodec/FTMS.h"
#include "runtime/Clock.h"
#include "runtime/Completion.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

namespace taldo::ble {

// Owns all traffic on one trainer's Fitness Machine Control Point. Runs one
// command sequence at a time, first come first served (commands are queued,
// never merged or dropped); takes control first when it does not hold it;
// writes through the GATT gate; matches each indication to the waiting
// attempt by its request op code; bounds every attempt by `timeout` and
// writes a silent command once more; after `notPermitted` takes control
// again and repeats the command once. Every transaction is reported to
// `onResult` with its latency, both attempts included.
//
// Home: the devices thread. The trainer driver makes one per attachment
// with std::make_shared and keeps it while attached; a caller keeps its own
// reference while its call runs. Its listener, write and timer tasks hold it
// weakly. The public sequences never fail and always give a result.
class ControlPointQueue : public QObject, public std::enable_shared_from_this<ControlPointQueue> {
public:
    using OnResult =
        std::function<void(const core::blecodec::FTMSCommand &, core::blecodec::ControlResult, runtime::Duration)>;

    ControlPointQueue(std::shared_ptr<PeripheralLink> link, runtime::Clock &clock, runtime::Duration timeout,
                      std::shared_ptr<GattGate> gate, OnResult onResult);
    ~ControlPointQueue() override;

    // Subscribes to the control point's indications; fails as the link does.
    QCoro::Task<void> attach(std::stop_token stop);
    // Closes the queue: the waiting attempt and every later one give `failed`.
    void detach();
    // Forgets that control is held: the next command takes it first.
    void disarm();
    // Offers one indication to the waiting attempt.
    void handle(std::span<const std::uint8_t> indication);

    // Takes control unconditionally; the answer to the request.
    QCoro::Task<core::blecodec::ControlResult> requestControl();
    // Takes control unless it is held (then `success` without a write).
    QCoro::Task<core::blecodec::ControlResult> ensureControl();
    QCoro::Task<core::blecodec::ControlResult> command(core::blecodec::FTMSCommand command);

    bool armed() const { return m_armed; }
    bool closed() const { return m_closed; }

private:
    struct Pending {
        std::uint8_t op = 0;
        std::uint64_t token = 0;
        runtime::Completion<std::optional<core::blecodec::ControlResult>> done;
        std::optional<std::stop_source> timer;
    };
    class Turn;

    QCoro::Task<void> acquire();
    void release();
    QCoro::Task<core::blecodec::ControlResult> takeControl();
    QCoro::Task<core::blecodec::ControlResult> transact(core::blecodec::FTMSCommand command);
    // One attempt; nothing when no answer came in time.
    QCoro::Task<std::optional<core::blecodec::ControlResult>> once(const core::blecodec::FTMSCommand &command);
    void startGatedWrite(std::uint64_t token, std::vector<std::uint8_t> bytes);
    void startWrite(std::uint64_t token, std::vector<std::uint8_t> bytes);
    bool armTimer(std::uint64_t token);
    void resolve(std::uint64_t token, std::optional<core::blecodec::ControlResult> result);

    const std::shared_ptr<PeripheralLink> m_link;
    runtime::Clock &m_clock;
    const runtime::Duration m_timeout;
    const std::shared_ptr<GattGate> m_gate;
    const OnResult m_onResult;
    bool m_armed = false;
    bool m_closed = false;
    bool m_busy = false;
    std::deque<runtime::Completion<void>> m_waiters;
    std::optional<Pending> m_pending;
    std::uint64_t m_nextToken = 0;
    std::optional<std::stop_source> m_listener;
};

} // namespace taldo::ble
