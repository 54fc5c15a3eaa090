#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>

#include <QCoro/QCoroTask>

#include "ble/SensorSlot.h"
#include "session/LatencyMeter.h"
#include "session/Metric.h"

#include <memory>
#include <optional>

namespace taldo::app {

// What the application shell needs to know of the ride host: whether a ride
// session is attached, and whether one is being started. The quit and close
// guard, the collapsed sidebar and the account flows that must wait for the
// end of a ride read it. Main thread.
class RideHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool hasCore() const = 0;
    virtual bool isStarting() const = 0;

    // A ride is attached or starting.
    bool rideInProgress() const { return hasCore() || isStarting(); }
    // An attached ride runs or is paused: its FIT file is still being made.
    // A host whose rides record tells each change with recordingChanged.
    virtual bool isRecording() const { return false; }
    // The attached ride's latency meter; none without a ride.
    virtual std::shared_ptr<const session::LatencyMeter> latencyMeter() const { return nullptr; }
    // Completes once the last ride let go has written what it had and closed
    // its journal: its partition's database must stay open until then.
    virtual QCoro::Task<void> windDown() { co_return; }

    // Commands of the device settings to the attached ride; nothing without one.
    virtual void setPrimary(session::Metric metric, std::optional<ble::SensorSlot> slot)
    {
        (void)metric;
        (void)slot;
    }
    virtual void setRoomTemp(std::optional<double> celsius) { (void)celsius; }

signals:
    void coreChanged();
    void isStartingChanged();
    // isRecording() turned: the ride started running, or ended.
    void recordingChanged();
};

} // namespace taldo::app
