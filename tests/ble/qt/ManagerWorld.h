#pragma once

// The real device manager over the real Qt central, against the fake
// bluetoothd: D-Bus traffic is real and awaited by its effects, the
// manager's own waits (retries, lost timer, polling) run in virtual time.

#include "FakeBluez.h"
#include "ble/DeviceManager.h"
#include "ble/QtBluetoothCentral.h"
#include "runtime/ManualClock.h"
#include "runtime/RealClock.h"
#include "runtime/Timeout.h"
#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::ble::test {

// What the fake does in its own time (its 0.5 s auto-enable, a daemon's
// start) is awaited for at most this long, in real time.
// The element `channel` holds now, without waiting for one: none when it
// holds none or has ended.
template <class T>
QCoro::Task<std::optional<T>> nextUnlessStopped(runtime::Channel<T> &channel, std::stop_token stop)
{
    try {
        co_return co_await channel.next(stop);
    } catch (const runtime::CancelledError &) {
        co_return std::nullopt;
    }
}
template <class T>
std::optional<T> takeReady(runtime::Channel<T> &channel)
{
    std::stop_source stop;
    auto next = nextUnlessStopped(channel, stop.get_token());
    stop.request_stop();
    return runtime::syncWait(std::move(next));
}

inline constexpr auto kRadioWait = std::chrono::seconds(20);

// The central on a devices thread of its own, the manager on the test's
// thread in virtual time.
struct ManagerWorld {
    runtime::ManualClock clock;
    QThread devices;
    std::unique_ptr<QObject> onDevices = std::make_unique<QObject>();
    std::shared_ptr<QtBluetoothCentral> central;
    std::unique_ptr<DeviceManager> manager;
    runtime::Channel<DeviceEvent> events;
    runtime::Channel<CentralState> states;
    std::vector<DeviceEvent> seen;

    ManagerWorld()
    {
        devices.setObjectName(QStringLiteral("devices"));
        devices.start();
        onDevices->moveToThread(&devices);
        central = std::make_shared<QtBluetoothCentral>(&devices, clock);
        states = central->state();
        manager = std::make_unique<DeviceManager>(central, DeviceManager::Timing{}, clock);
        events = manager->subscribe();
    }

    ~ManagerWorld()
    {
        for (const auto slot : manager->assigned())
            runtime::syncWait(manager->remove(slot));
        manager->stopScan();
        runtime::runPending();
        manager.reset();
        runtime::runPending();
        central.reset();
        // What the manager's tasks still held goes now, while the devices
        // thread runs: a link's core let go after the thread has ended would
        // never be deleted there. Each round trip lets the thread delete what
        // the turn before let go.
        for (int turn = 0; turn < 3; ++turn) {
            runtime::runPending();
            QMetaObject::invokeMethod(onDevices.get(), [] {}, Qt::BlockingQueuedConnection);
        }
        auto *anchor = onDevices.release();
        QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
        devices.quit();
        devices.wait();
        runtime::runPending();
    }

    // Lets what is under way settle, without moving time: a round trip to
    // the fake (whatever it sent before its answer has reached this process),
    // then everything queued on the devices thread and on this one.
    void hop()
    {
        for (int i = 0; i < 3; ++i) {
            auto ping = QDBusMessage::createMethodCall("org.bluez", "/", "org.freedesktop.DBus.Peer", "Ping");
            QDBusConnection::systemBus().call(ping, QDBus::Block, 1000);
            QMetaObject::invokeMethod(onDevices.get(), [] {}, Qt::BlockingQueuedConnection);
            QCoreApplication::processEvents();
            runtime::runPending();
            take();
        }
    }

    void take()
    {
        std::stop_source stop;
        auto body = [&]() -> QCoro::Task<void> {
            try {
                while (auto event = co_await events.next(stop.get_token()))
                    seen.push_back(std::move(*event));
            } catch (const runtime::CancelledError &) {
            }
        };
        auto task = body();
        stop.request_stop();
        runtime::syncWait(std::move(task));
    }

    // Moves virtual time a tenth of a second at a time, letting D-Bus settle
    // at each step, until `done` or `bound` has passed.
    bool within(runtime::Duration bound, const std::function<bool()> &done)
    {
        const auto until = clock.now() + bound;
        for (;;) {
            hop();
            if (done())
                return true;
            if (clock.now() >= until)
                return false;
            clock.advance(std::chrono::milliseconds(100));
        }
    }

    // Waits, in real time, for the central to report `state`.
    bool radio(CentralState state)
    {
        static runtime::RealClock real;
        try {
            return runtime::syncWait(runtime::withTimeout(
                real, kRadioWait, [this, state](std::stop_token stop) -> QCoro::Task<bool> {
                    while (auto next = co_await states.next(stop))
                        if (*next == state)
                            co_return true;
                    co_return false;
                }));
        } catch (const runtime::TimeoutError &) {
            return false;
        }
    }

    // The status texts of a slot in the events seen from index `from` on.
    std::vector<std::string> statuses(SensorSlot slot, std::size_t from = 0) const
    {
        std::vector<std::string> out;
        for (std::size_t i = from; i < seen.size(); ++i)
            if (const auto *status = seen[i].as<DeviceEvent::Status>(); status && status->slot == slot)
                out.push_back(std::string(core::toString(status->status)) +
                              (status->detail ? " " + *status->detail : std::string()));
        return out;
    }

    bool heartRate(double bpm, SensorSlot slot, std::size_t from) const
    {
        for (std::size_t i = from; i < seen.size(); ++i)
            if (const auto *t = seen[i].as<DeviceEvent::Telemetry>();
                t && t->slot == slot && t->field == SensorField::hr_bpm && t->value == bpm)
                return true;
        return false;
    }
};


} // namespace taldo::ble::test
