#pragma once

#include "ble/sim/SimulatedPeripheral.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/UndeclaredCadence.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace taldo::ble {

// An indoor-bike smart trainer: the Fitness Machine service with its feature
// and range values, a control point answered by indication after a delay,
// Indoor Bike Data, Machine Status and, optionally, Cycling Power and CSC
// crank packets; with knobs for what real trainers get wrong (refused or lost
// control, write errors, failed or swallowed or slow answers, the narrow resistance form
// only, cadence in undeclared or hidden bytes).
//
// Each control-point answer is a task of its own, holding the trainer weakly;
// answers with different delays may overtake each other. emitReading and
// emitCrank refuse a number that is not finite, and a hidden-cadence offset that reaches
// into the declared fields, with std::invalid_argument, sending nothing.
class SimulatedTrainer final : public SimulatedPeripheral
{
public:
    SimulatedTrainer(runtime::Clock &clock, std::string name, const core::blecodec::MachineFeature &features,
                     const core::blecodec::ValueRange &powerRange, bool resistanceWide, bool cyclingPower,
                     bool csc);

    // Every decoded control-point command, in arrival order.
    std::vector<core::blecodec::FTMSCommand> receivedCommands() const;
    void setReceivedCommands(std::vector<core::blecodec::FTMSCommand> commands);
    // The received commands, leaving none: no command written meanwhile is lost.
    std::vector<core::blecodec::FTMSCommand> takeReceivedCommands();

    // Answer Set Target Resistance in its 16-bit form with "invalid parameter".
    bool respondInvalidParameterToWideResistance() const;
    void setRespondInvalidParameterToWideResistance(bool refuse);
    runtime::Duration responseDelay() const;
    void setResponseDelay(runtime::Duration delay);
    // The answers to this many next commands are swallowed.
    std::int64_t ignoreNextResponses() const;
    void setIgnoreNextResponses(std::int64_t count);
    bool refuseControl() const;
    void setRefuseControl(bool refuse);
    // Every write fails with "simulated write error".
    bool failWrites() const;
    void setFailWrites(bool fail);
    // Set Target Power is answered "operation failed" (0x04) and not taken.
    bool failTargetPower() const;
    void setFailTargetPower(bool fail);
    // Commands are taken and carried out, but none is answered.
    bool silent() const;
    void setSilent(bool silent);
    // Appended to every Indoor Bike Data packet without a flag.
    std::vector<std::uint8_t> undeclaredBytes() const;
    void setUndeclaredBytes(std::vector<std::uint8_t> bytes);
    // Cadence at this packet offset (flag bytes counted) instead of its declared field.
    std::optional<core::blecodec::HiddenField> hiddenCadence() const;
    void setHiddenCadence(std::optional<core::blecodec::HiddenField> field);
    // The power the trainer holds: the last Set Target Power it accepted;
    // none once control is lost or the link is down.
    std::optional<std::int64_t> targetPower() const;
    // The most answers ever outstanding at once.
    std::int64_t maxOutstandingCommands() const;
    core::blecodec::ValueRange resistanceRange() const;
    // Also republishes the Supported Resistance Level Range.
    void setResistanceRange(const core::blecodec::ValueRange &range);

    // One Indoor Bike Data packet; absent values are left out.
    void emitReading(std::optional<std::int64_t> power, std::optional<double> cadence,
                     std::optional<double> speedKmh, std::optional<std::int64_t> hr);
    // Advances the crank counters (not for rpm <= 0) and sends one Cycling
    // Power and one CSC measurement.
    void emitCrank(double rpm, std::int64_t power);
    void emitStatus(std::vector<std::uint8_t> bytes);
    // Control is gone; with `notify` Machine Status says so (0xFF).
    void loseControl(bool notify);
    // Another app takes the trainer: control is lost with 0xFF and every
    // Request Control is refused until control is given back.
    void withdrawControl();
    void giveBackControl();

    // The Fitness Machine Feature value of the named features and targets.
    static std::vector<std::uint8_t> encodeFeature(const core::blecodec::MachineFeature &features);
    // A supported-range value, in units of 1/scale.
    static std::vector<std::uint8_t> encodeRange(const core::blecodec::ValueRange &range, double scale);
    // The control-point command the bytes carry, if any.
    static std::optional<core::blecodec::FTMSCommand> decode(std::span<const std::uint8_t> bytes);
    // The Machine Status a successful command is followed by (empty: none).
    static std::vector<std::uint8_t> statusAfter(const core::blecodec::FTMSCommand &command);

protected:
    void checkWrite() override;
    void didDisconnect() override;
    void handleWrite(const BLEUUID &service, const BLEUUID &characteristic, const Bytes &data) override;

private:
    // The result code of a command; takes or gives control. Under the mutex.
    std::uint8_t outcomeLocked(const std::optional<core::blecodec::FTMSCommand> &command);

    std::vector<core::blecodec::FTMSCommand> m_commands;
    bool m_invalidWide;
    runtime::Duration m_delay{0};
    std::int64_t m_ignore = 0;
    bool m_failWrites = false;
    bool m_failTargetPower = false;
    bool m_silent = false;
    bool m_hasControl = false;
    std::optional<std::int64_t> m_targetPower;
    bool m_refuseControl = false;
    std::int64_t m_outstanding = 0;
    std::int64_t m_maxOutstanding = 0;
    core::blecodec::ValueRange m_resistanceRange{0, 25, 0.1};
    std::uint16_t m_crankRevs = 0;
    std::uint16_t m_crankTime1024 = 0;
    std::vector<std::uint8_t> m_undeclared;
    std::optional<core::blecodec::HiddenField> m_hidden;
};

} // namespace taldo::ble
