/*
 * Puts a recording step between a base link and whoever reads its notifications. notifications()
 * subscribes at the base link and starts a detached pump(), which takes each element from the
 * inner channel, records it and sends it to the outer one. A shared stop source carries the end of
 * the outer channel back to the pump. The other calls go straight to the base link.
 */
#include "ble/TracingLink.h"

#include "runtime/Errors.h"
#include "runtime/Tasks.h"

namespace taldo::ble {

using core::blecodec::BLEUUID;

namespace {

// Takes its arguments by value, so they live in the coroutine frame and the pump can go on after
// the TracingLink is gone.
QCoro::Task<void> pump(runtime::Channel<Notification> inner, runtime::Sender<Notification> outer,
                       std::shared_ptr<std::stop_source> leave, std::shared_ptr<TraceStore> store, SensorSlot slot,
                       core::Uuid token, BLEUUID characteristic, TracingLink::DropReport onDropped)
{
    // The total already reported. inner.dropped() is a running total, so readings of 3 and then 5
    // report 3 and then 2.
    std::uint64_t told = 0;
    const auto tell = [&] {
        if (const auto dropped = inner.dropped(); dropped > told) {
            if (onDropped)
                onDropped(dropped - told);
            told = dropped;
        }
    };
    try {
        while (auto element = co_await inner.next(leave->get_token())) {
            tell();
            // Must come before the send, which moves the element's data away.
            store->record(slot, token, characteristic, element->data, element->at);
            outer.send(std::move(*element));
        }
        // Values may have been dropped after the last element was taken, and no further turn of
        // the loop would tell of them.
        tell();
        outer.finish();
    } catch (const runtime::CancelledError &) {
        // The consumer left.
    } catch (...) {
        outer.finish(std::current_exception());
    }
}

} // namespace

TracingLink::TracingLink(std::shared_ptr<PeripheralLink> base, SensorSlot slot, core::Uuid token,
                         std::shared_ptr<TraceStore> store, DropReport onDropped)
    : m_base(std::move(base)), m_slot(slot), m_token(token), m_store(std::move(store)),
      m_onDropped(std::move(onDropped))
{
}

QCoro::Task<void> TracingLink::connect(std::stop_token stop)
{
    co_await m_base->connect(std::move(stop));
}

QCoro::Task<void> TracingLink::disconnect(std::stop_token stop)
{
    co_await m_base->disconnect(std::move(stop));
}

QCoro::Task<std::set<BLEUUID>> TracingLink::discoverServices(std::vector<BLEUUID> services, std::stop_token stop)
{
    co_return co_await m_base->discoverServices(std::move(services), std::move(stop));
}

QCoro::Task<std::set<BLEUUID>> TracingLink::characteristics(BLEUUID service, std::stop_token stop)
{
    co_return co_await m_base->characteristics(std::move(service), std::move(stop));
}

QCoro::Task<std::vector<std::uint8_t>> TracingLink::read(BLEUUID service, BLEUUID characteristic,
                                                         std::stop_token stop)
{
    co_return co_await m_base->read(std::move(service), std::move(characteristic), std::move(stop));
}

QCoro::Task<void> TracingLink::write(BLEUUID service, BLEUUID characteristic, std::vector<std::uint8_t> data,
                                     bool withResponse)
{
    co_await m_base->write(std::move(service), std::move(characteristic), std::move(data), withResponse);
}

QCoro::Task<runtime::Channel<Notification>> TracingLink::notifications(BLEUUID service, BLEUUID characteristic,
                                                                       std::stop_token stop)
{
    // Both identifiers are copied here, since the pump needs the characteristic afterwards.
    auto inner = co_await m_base->notifications(service, characteristic, std::move(stop));
    // Every value taken is kept: the base link's buffering is the only one
    // that may drop, and its drops are told.
    auto [sender, traced] = runtime::Channel<Notification>::make(runtime::Buffering::unbounded());
    // Shared by the termination handler and the pump, as either may outlast the other and this
    // coroutine ends before both.
    auto leave = std::make_shared<std::stop_source>();
    sender.onTermination([leave] { leave->request_stop(); });
    runtime::detach(pump(std::move(inner), std::move(sender), leave, m_store, m_slot, m_token, characteristic,
                         m_onDropped),
                    "trace notifications", runtime::lcDevices);
    co_return std::move(traced);
}

QCoro::Task<std::int64_t> TracingLink::readRSSI()
{
    co_return co_await m_base->readRSSI();
}

} // namespace taldo::ble
