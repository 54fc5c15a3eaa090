#pragma once

#include "ble/CadenceProbeTiming.h"
#include "ble/CadenceRouting.h"
#include "ble/ControlPointQueue.h"
#include "ble/GattGate.h"
#include "ble/TrainerCommand.h"
#include "ble/drivers/SensorDriver.h"
#include "core/blecodec/FixedGear.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <QPointer>

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace taldo::ble {

// The trainer slot's driver. Drives an FTMS indoor bike (telemetry, machine
// status, commands through the control-point queue behind a GATT gate) or,
// as a read-only fallback, a trainer with only Cycling Power. Works out
// where the trainer's cadence comes from (declared field, its own crank
// data, an undeclared word, the rider's fixed gear, or nothing) and
// publishes each change of route as capabilities.
//
// Home: the devices thread; every member but current() and liveRoute()
// runs there. Its loops and probe hold it weakly (QPointer) and skip their
// steps on it once it is gone.
class TrainerDriver final : public SensorDriver {
public:
    TrainerDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock, runtime::Duration commandTimeout,
                  runtime::Duration stoppedAfter, CadenceProbeTiming probe);
    ~TrainerDriver() override;

    void detach() override;

    // Carries one command to the control point; nothing when the trainer has
    // no control-point queue (not attached, or no control point).
    QCoro::Task<std::optional<core::blecodec::ControlResult>> perform(TrainerCommand command);
    // Stores the gear (also while detached) and switches `gear` and `none` routes.
    void setFixedGear(std::optional<core::blecodec::FixedGear> gear);
    // Publishes the capabilities that follow from the routing's state, when it is current.
    void publishRoute(const std::shared_ptr<CadenceRouting> &routing);
    // Whether `routing` settles on `route` within the probe's wait.
    QCoro::Task<bool> cadence(CadenceRoute route, std::shared_ptr<CadenceRouting> routing, std::stop_token stop);
    // The trainer's resistance level for a share (0 to 100) of its range.
    double resistanceLevel(double percent) const;

    // Seeded by the device manager before the first attach.
    void setResistanceUInt8(bool on);
    void setRememberedField(std::optional<core::blecodec::HiddenField> field);
    bool resistanceUInt8() const { return m_resistanceUInt8; }
    const std::optional<core::blecodec::HiddenField> &rememberedField() const { return m_rememberedField; }
    const std::optional<core::blecodec::FixedGear> &fixedGear() const { return m_fixedGear; }
    const std::optional<Capabilities> &capabilities() const { return m_capabilities; }
    bool hasQueue() const { return m_queue != nullptr; }

    // The routing of the current FTMS attachment, and its decided route with
    // its field: from any thread, without waiting for the driver.
    std::shared_ptr<CadenceRouting> current() const;
    std::optional<CadenceRouting::Live> liveRoute() const;

    // The services asked for at attach, in this order.
    static const std::vector<core::blecodec::BLEUUID> &attachServices();

protected:
    QCoro::Task<Capabilities> setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop) override;

private:
    QCoro::Task<void> setUpFitnessMachine(const std::shared_ptr<PeripheralLink> &link,
                                         const std::set<core::blecodec::BLEUUID> &found, Capabilities &capabilities,
                                         std::stop_token stop);
    QCoro::Task<void> setUpCyclingPower(PeripheralLink &link, const std::set<core::blecodec::BLEUUID> &found,
                                        Capabilities &capabilities, std::stop_token stop);
    std::shared_ptr<CadenceRouting> makeRouting() const;
    void startBikeDataLoop(runtime::Channel<Notification> stream, std::shared_ptr<CadenceRouting> routing);
    void startStatusLoop(runtime::Channel<Notification> stream);
    QCoro::Task<core::blecodec::ControlResult> setResistance(std::shared_ptr<ControlPointQueue> queue, double percent);
    void learnResistanceQuirk();

    // The cadence probe.
    void startProbe(const std::shared_ptr<CadenceRouting> &routing);
    static QCoro::Task<void> probeCadence(QPointer<TrainerDriver> self, std::shared_ptr<CadenceRouting> routing,
                                          std::shared_ptr<ControlPointQueue> queue,
                                          std::shared_ptr<PeripheralLink> link,
                                          std::set<core::blecodec::BLEUUID> services, std::shared_ptr<GattGate> gate,
                                          std::stop_token stop);
    void startCrankReader(runtime::Channel<Notification> stream, CadenceRoute route, CrankExtractor crank,
                          std::shared_ptr<CadenceRouting> routing);

    const runtime::Duration m_commandTimeout;
    const runtime::Duration m_stoppedAfter;
    const CadenceProbeTiming m_probe;
    std::shared_ptr<ControlPointQueue> m_queue;
    std::optional<Capabilities> m_capabilities;
    std::shared_ptr<PeripheralLink> m_link;
    std::set<core::blecodec::BLEUUID> m_services;
    std::shared_ptr<GattGate> m_gate;
    mutable std::mutex m_currentMutex;
    std::shared_ptr<CadenceRouting> m_current;
    bool m_resistanceUInt8 = false;
    std::optional<core::blecodec::HiddenField> m_rememberedField;
    std::optional<core::blecodec::FixedGear> m_fixedGear;
};

} // namespace taldo::ble
