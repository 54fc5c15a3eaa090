#pragma once

#include "ble/PeripheralLink.h"
#include "ble/SensorSlot.h"
#include "ble/TraceStore.h"
#include "core/support/Uuid.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace taldo::ble {

// A PeripheralLink that passes everything to `base` and records every
// notification it hands out in the trace store, under its slot and token.
// Reads, writes and RSSI readings are not recorded.
//
// A traced stream is fed by a small task on the thread that asked for it: it
// records each value as it takes it from the inner stream and passes it on
// unchanged; it ends (with the inner stream's error, if any) when the inner
// stream ends, and stops, dropping the inner stream, when its consumer leaves.
// It keeps every value it has taken until its consumer reads it: what the
// base link's own buffering lets go (a real link keeps only the newest
// notifications for a slow reader) is told to `onDropped`, with the number
// lost since it last told, on the stream's thread.
class TracingLink final : public PeripheralLink {
public:
    using DropReport = std::function<void(std::uint64_t count)>;

    TracingLink(std::shared_ptr<PeripheralLink> base, SensorSlot slot, core::Uuid token,
                std::shared_ptr<TraceStore> store, DropReport onDropped = {});

    core::Uuid id() const override { return m_base->id(); }
    std::string name() const override { return m_base->name(); }
    std::optional<std::string> advertisedName() const override { return m_base->advertisedName(); }
    QCoro::Task<void> connect(std::stop_token stop) override;
    QCoro::Task<void> disconnect(std::stop_token stop) override;
    QCoro::Task<std::set<core::blecodec::BLEUUID>> discoverServices(std::vector<core::blecodec::BLEUUID> services,
                                                                    std::stop_token stop) override;
    QCoro::Task<std::set<core::blecodec::BLEUUID>> characteristics(core::blecodec::BLEUUID service,
                                                                   std::stop_token stop) override;
    QCoro::Task<std::vector<std::uint8_t>> read(core::blecodec::BLEUUID service,
                                                core::blecodec::BLEUUID characteristic, std::stop_token stop) override;
    QCoro::Task<void> write(core::blecodec::BLEUUID service, core::blecodec::BLEUUID characteristic,
                            std::vector<std::uint8_t> data, bool withResponse) override;
    QCoro::Task<runtime::Channel<Notification>> notifications(core::blecodec::BLEUUID service,
                                                              core::blecodec::BLEUUID characteristic,
                                                              std::stop_token stop) override;
    runtime::Channel<std::exception_ptr> disconnected() override { return m_base->disconnected(); }
    QCoro::Task<std::int64_t> readRSSI() override;

    const std::shared_ptr<PeripheralLink> &base() const { return m_base; }

private:
    std::shared_ptr<PeripheralLink> m_base;
    SensorSlot m_slot;
    core::Uuid m_token;
    std::shared_ptr<TraceStore> m_store;
    DropReport m_onDropped;
};

} // namespace taldo::ble
