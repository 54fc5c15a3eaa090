// The trainer driver's cadence probe: when the rider pushes power without a
// cadence, it looks for crank data on the trainer's own Cycling Power and
// CSC services, and otherwise settles on a remembered or learned field, the
// fixed gear or nothing.

#include "ble/drivers/TrainerDriver.h"

#include "ble/drivers/CadenceTracker.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <algorithm>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using core::blecodec::ControlResult;
using State = CadenceRouting::State;

namespace {

// One place to look for crank data: the route to settle on if it delivers, where to subscribe, and
// the extractor that turns its packets into a revolution count and an event time.
struct Candidate {
    CadenceRoute route;
    BLEUUID service;
    BLEUUID characteristic;
    CrankExtractor crank;
};

// List order is trial order. The probe returns at the first candidate whose route is settled on,
// so CSC gets its turn only when Cycling Power was absent, failed or stayed unchosen.
const std::vector<Candidate> &candidates()
{
    static const std::vector<Candidate> list{
        {CadenceRoute::cps, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(), powerCrank},
        {CadenceRoute::csc, BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(), cscCrank}};
    return list;
}

} // namespace

void TrainerDriver::startProbe(const std::shared_ptr<CadenceRouting> &routing)
{
    Q_ASSERT(runtime::isOnHome(this));
    // A routing left over from an earlier attachment starts nothing, nor does a driver without a
    // link or gate.
    if (current() != routing || !m_link || !m_gate)
        return;
    std::stop_source handle;
    // The probe gets its own copies of the attachment's queue, link, services and gate, so a
    // detach that replaces the members cannot change them under it. probeCadence() takes its
    // arguments by value because its coroutine frame has to own them across suspensions.
    runtime::detach(
        [self = QPointer(this), routing, queue = m_queue, link = m_link, services = m_services, gate = m_gate,
         stop = handle.get_token()] { return probeCadence(self, routing, queue, link, services, gate, stop); },
        "cadence probe", runtime::lcDevices);
    m_tasks.add(std::move(handle));
}

QCoro::Task<void> TrainerDriver::probeCadence(QPointer<TrainerDriver> self, std::shared_ptr<CadenceRouting> routing,
                                              std::shared_ptr<ControlPointQueue> queue,
                                              std::shared_ptr<PeripheralLink> link, std::set<BLEUUID> services,
                                              std::shared_ptr<GattGate> gate, std::stop_token stop)
{
    // After every wait: the driver may be gone, or attached anew.
    const auto stillCurrent = [&self, &routing] { return self && self->current() == routing; };
    if (queue) {
        const auto control = co_await queue->ensureControl();
        if (!stillCurrent())
            co_return;
        // Ending here skips finish(), so no route is settled by a probe that failed to get
        // control.
        if (control != ControlResult::success) {
            // Another stretch of power without cadence will try again.
            routing->withState([](State &s) { s.watch = s.freshWatch; });
            co_return;
        }
    }
    const auto subscribeLimit = self->m_probe.subscribe;
    for (const auto &candidate : candidates()) {
        // Checked anew for each candidate, since the routing can close, or decide() can switch it
        // to the declared cadence, during the previous candidate's waits.
        const bool goOn = routing->withState([&candidate](State &s) {
            if (s.closed || s.route == CadenceRoute::ftms)
                return false;
            s.trying = candidate.route;
            return true;
        });
        if (!goOn)
            co_return;
        const auto &known = attachServices();
        // A service on the attach list that is not in `services` was asked for and not found, so
        // it is skipped without any traffic. One that is not on the list was not asked for then;
        // its absence proves nothing and it must be discovered now.
        const bool mustDiscover = std::find(known.begin(), known.end(), candidate.service) == known.end();
        if (!mustDiscover && !services.contains(candidate.service))
            continue;

        // Holds the gate for the subscription only. The catch below swallows every exception, so
        // release() is reached on success and failure alike; an early return between the two would
        // leave the gate held.
        co_await gate->acquire();
        std::optional<runtime::Channel<Notification>> stream;
        try {
            // The limit covers discovery, the characteristic lookup and the subscription together,
            // not each one separately.
            auto subscription = gate->run(
                [routing, link, service = candidate.service, characteristic = candidate.characteristic, mustDiscover,
                 stop]() -> QCoro::Task<runtime::Channel<Notification>> {
                    // The routing may have closed while the probe waited for the gate; the link is
                    // then left alone and `stream` stays empty.
                    if (routing->withState([](const State &s) { return s.closed; }))
                        throw runtime::CancelledError();
                    if (mustDiscover) {
                        std::vector<BLEUUID> wanted{service};
                        if (!(co_await link->discoverServices(std::move(wanted), stop)).contains(service))
                            throw BLEError::missingService(service);
                    }
                    if (!(co_await link->characteristics(service, stop)).contains(characteristic))
                        throw BLEError::missingCharacteristic(characteristic);
                    co_return co_await link->notifications(service, characteristic, stop);
                },
                subscribeLimit);
            stream = co_await std::move(subscription);
        } catch (...) {
            // Missing, refused or too slow: the next candidate is tried.
        }
        gate->release();
        if (!stillCurrent())
            co_return;
        if (!stream)
            continue;
        // The reader has to run before the wait, because its packets are what feeds
        // routing->crank() with this route's rpm.
        self->startCrankReader(std::move(*stream), candidate.route, candidate.crank, routing);
        // The reader stays subscribed after a silent wait; it is simply not chosen.
        if (co_await self->cadence(candidate.route, routing, stop))
            co_return;
    }
    // Reached when no candidate won. Checking the driver's existence is enough here, as
    // publishRoute() itself passes over a routing that is not current.
    if (!self)
        co_return;
    if (routing->finish(self->m_rememberedField))
        self->publishRoute(routing);
}

// The reader outlives the probe step that started it. Its tracker lives in the mutable handler, so
// counts carry over from packet to packet within one subscription and are not shared with another
// one.
void TrainerDriver::startCrankReader(runtime::Channel<Notification> stream, CadenceRoute route, CrankExtractor crank,
                                     std::shared_ptr<CadenceRouting> routing)
{
    auto reader = [self = QPointer(this), route, crank = std::move(crank), routing = std::move(routing), slot = m_slot,
                   sink = m_sink, after = m_stoppedAfter](runtime::Channel<Notification> packets, std::stop_token stop) {
        return consume(std::move(packets), std::move(stop),
                       [self, route, crank, routing, slot, sink, tracker = CadenceTracker(after)](
                           const Notification &n) mutable {
                           const auto sample = crank(n.data);
                           if (!sample)
                               return;
                           // Event times count 1/1024 s: one more revolution 1024 ticks later
                           // means 60 rpm. Without a result the packet is dropped before it
                           // reaches the routing.
                           const auto rpm = tracker.step(sample->revolutions, sample->eventTime1024, n.at);
                           if (!rpm)
                               return;
                           // Each rpm goes to the routing, chosen or not. Publishing needs only
                           // the copied sink, while announcing a newly chosen route needs the
                           // driver, hence the check on `self` there alone.
                           const auto verdict = routing->crank(route, *rpm);
                           if (verdict.publish)
                               sink.publish(DeviceEvent::telemetry(slot, SensorField::cadence_rpm, *rpm, n.at));
                           if (verdict.chosen && self)
                               self->publishRoute(routing);
                       });
    };
    m_tasks.run(std::move(stream), reader, "crank reader");
}

} // namespace taldo::ble
