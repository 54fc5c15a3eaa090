#pragma once

#include "ble/sim/SimulatedTrainer.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace taldo::app {

// Simulation mode only: two process signals act on the simulated trainer as
// another app taking it would, so that a ride can be tried by hand through a
// loss of control. SIGUSR1 takes its control away (Machine Status 0xFF, and
// every Request Control refused); SIGUSR2 gives it back. The signal handler
// only writes a byte to a socket; the trainer is reached from the event loop
// of the thread that made this object. One at a time per process.
class SimulatedControlSignals final : public QObject {
public:
    explicit SimulatedControlSignals(std::shared_ptr<ble::SimulatedTrainer> trainer, QObject *parent = nullptr);
    ~SimulatedControlSignals() override;

    SimulatedControlSignals(const SimulatedControlSignals &) = delete;
    SimulatedControlSignals &operator=(const SimulatedControlSignals &) = delete;

    // The handlers are in place.
    bool installed() const { return m_notifier != nullptr; }

private:
    void readSignal();

    std::shared_ptr<ble::SimulatedTrainer> m_trainer;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace taldo::app
