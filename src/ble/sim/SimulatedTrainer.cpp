/*
 * Simulates a smart trainer that publishes ride data and obeys a fitness machine control point. A
 * control point write is decoded, recorded and judged under the base class mutex, and a detached
 * task then sends the answer after the configured delay, followed by a status message where one
 * applies. The knobs share that mutex and change how later writes are judged or whether they are
 * answered. Ride data takes a separate path: each emit method copies the state it needs under the
 * mutex, builds the packet and hands it to the base class after releasing it.
 */
#include "ble/sim/SimulatedTrainer.h"

#include "ble/BLEError.h"
#include "ble/sim/PayloadWriter.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::FTMSCommand;
using core::blecodec::HiddenField;
using core::blecodec::MachineFeature;
using core::blecodec::ValueRange;

namespace {

// The trainer's own tables, kept apart from the codec's so that decoding
// what the trainer publishes checks both.
constexpr std::array<std::pair<std::string_view, int>, 8> kFeatureBits{{{"avg_speed", 0},
                                                                        {"cadence", 1},
                                                                        {"total_distance", 2},
                                                                        {"resistance_level", 7},
                                                                        {"expended_energy", 9},
                                                                        {"heart_rate", 10},
                                                                        {"elapsed_time", 12},
                                                                        {"power", 14}}};
constexpr std::array<std::pair<std::string_view, int>, 5> kTargetBits{
    {{"resistance", 2}, {"power", 3}, {"simulation", 13}, {"wheel_circumference", 14}, {"spin_down", 15}}};

// The last byte of a control point answer, which reads 0x80, the op code, then one of these.
enum Result : std::uint8_t {
    success = 0x01,
    notSupported = 0x02,
    invalidParameter = 0x03,
    operationFailed = 0x04,
    notPermitted = 0x05,
};

// Reads a signed little-endian 16-bit number: 0x38 0xFF gives 0xFF38, which is -200. The caller
// must have checked that at + 1 lies inside the span.
std::int64_t s16At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}

} // namespace

// The fitness machine service is declared in every case, the two cycling services on request.
// Without resistanceWide the trainer starts out answering the two-byte resistance command with
// invalidParameter, which the knob can change later.
SimulatedTrainer::SimulatedTrainer(runtime::Clock &clock, std::string name, const MachineFeature &features,
                                   const ValueRange &powerRange, bool resistanceWide, bool cyclingPower,
                                   bool csc)
    : SimulatedPeripheral(clock, core::Uuid::random(), std::move(name), "TALDO", "Simulated Zidezed"),
      m_invalidWide(!resistanceWide)
{
    if (cyclingPower)
        setValue(std::nullopt, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
                 Push::notify);
    if (csc)
        setValue(std::nullopt, BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(),
                 Push::notify);
    const auto &ftms = BLEService::ftms();
    setValue(encodeFeature(features), ftms, BLECharacteristic::fitnessMachineFeature());
    setValue(encodeRange(powerRange, 1), ftms, BLECharacteristic::supportedPowerRange());
    // Resistance is published in tenths and power in whole watts, hence the scales 10 and 1.
    setValue(encodeRange(m_resistanceRange, 10), ftms, BLECharacteristic::supportedResistanceRange());
    setValue(std::nullopt, ftms, BLECharacteristic::indoorBikeData(), Push::notify);
    setValue(std::nullopt, ftms, BLECharacteristic::machineStatus(), Push::notify);
    // Answers come back on the characteristic the commands are written to, as indications.
    setValue(std::nullopt, ftms, BLECharacteristic::controlPoint(), Push::indicate);
}

// Knobs.

std::vector<FTMSCommand> SimulatedTrainer::receivedCommands() const
{
    auto lock = hold();
    return m_commands;
}

void SimulatedTrainer::setReceivedCommands(std::vector<FTMSCommand> commands)
{
    auto lock = hold();
    m_commands = std::move(commands);
}

std::vector<FTMSCommand> SimulatedTrainer::takeReceivedCommands()
{
    auto lock = hold();
    // Reading and clearing happen under one lock, so a command that arrives meanwhile is kept for
    // the next call. Calling the getter and then the setter could lose it.
    return std::exchange(m_commands, {});
}

bool SimulatedTrainer::respondInvalidParameterToWideResistance() const
{
    auto lock = hold();
    return m_invalidWide;
}

void SimulatedTrainer::setRespondInvalidParameterToWideResistance(bool refuse)
{
    auto lock = hold();
    m_invalidWide = refuse;
}

runtime::Duration SimulatedTrainer::responseDelay() const
{
    auto lock = hold();
    return m_delay;
}

void SimulatedTrainer::setResponseDelay(runtime::Duration delay)
{
    auto lock = hold();
    m_delay = delay;
}

std::int64_t SimulatedTrainer::ignoreNextResponses() const
{
    auto lock = hold();
    return m_ignore;
}

void SimulatedTrainer::setIgnoreNextResponses(std::int64_t count)
{
    // Counts down by one for each control point command it swallows; while the trainer is silent
    // the count stands still.
    auto lock = hold();
    m_ignore = count;
}

bool SimulatedTrainer::refuseControl() const
{
    auto lock = hold();
    return m_refuseControl;
}

void SimulatedTrainer::setRefuseControl(bool refuse)
{
    auto lock = hold();
    m_refuseControl = refuse;
}

bool SimulatedTrainer::failWrites() const
{
    auto lock = hold();
    return m_failWrites;
}

void SimulatedTrainer::setFailWrites(bool fail)
{
    auto lock = hold();
    m_failWrites = fail;
}

bool SimulatedTrainer::failTargetPower() const
{
    auto lock = hold();
    return m_failTargetPower;
}

void SimulatedTrainer::setFailTargetPower(bool fail)
{
    auto lock = hold();
    m_failTargetPower = fail;
}

bool SimulatedTrainer::silent() const
{
    auto lock = hold();
    return m_silent;
}

void SimulatedTrainer::setSilent(bool silent)
{
    auto lock = hold();
    m_silent = silent;
}

std::vector<std::uint8_t> SimulatedTrainer::undeclaredBytes() const
{
    auto lock = hold();
    return m_undeclared;
}

void SimulatedTrainer::setUndeclaredBytes(std::vector<std::uint8_t> bytes)
{
    auto lock = hold();
    m_undeclared = std::move(bytes);
}

std::optional<HiddenField> SimulatedTrainer::hiddenCadence() const
{
    auto lock = hold();
    return m_hidden;
}

void SimulatedTrainer::setHiddenCadence(std::optional<HiddenField> field)
{
    auto lock = hold();
    m_hidden = field;
}

std::optional<std::int64_t> SimulatedTrainer::targetPower() const
{
    auto lock = hold();
    return m_targetPower;
}

std::int64_t SimulatedTrainer::maxOutstandingCommands() const
{
    auto lock = hold();
    return m_maxOutstanding;
}

ValueRange SimulatedTrainer::resistanceRange() const
{
    auto lock = hold();
    return m_resistanceRange;
}

void SimulatedTrainer::setResistanceRange(const ValueRange &range)
{
    // Encoded first, so that a range the encoder refuses throws before the stored one changes.
    auto encoded = encodeRange(range, 10);
    {
        auto lock = hold();
        m_resistanceRange = range;
    }
    // Must stay outside the block above: setValue takes the same mutex, which is not recursive.
    setValue(std::move(encoded), BLEService::ftms(), BLECharacteristic::supportedResistanceRange());
}

// Payloads.

void SimulatedTrainer::emitReading(std::optional<std::int64_t> power, std::optional<double> cadence,
                                   std::optional<double> speedKmh, std::optional<std::int64_t> hr)
{
    std::vector<std::uint8_t> undeclared;
    std::optional<HiddenField> hidden;
    {
        auto lock = hold();
        undeclared = m_undeclared;
        hidden = m_hidden;
    }
    // Bit 0 works the other way round from the rest: set means that the speed is absent.
    std::uint16_t flags = speedKmh ? 0x0000 : 0x0001;
    PayloadWriter body;
    if (speedKmh)
        body.low16(PayloadWriter::rounded(*speedKmh * 100));
    // Sent in half revolutions per minute, so 90.5 becomes 181. With a hidden field configured,
    // the flag stays clear and the cadence is placed further down instead. The fields must be
    // appended in the order of their flag bits, because a decoder finds them by position.
    if (cadence && !hidden) {
        flags |= 0x0004;
        body.low16(PayloadWriter::rounded(*cadence * 2));
    }
    if (power) {
        flags |= 0x0040;
        body.low16(*power);
    }
    if (hr) {
        flags |= 0x0200;
        body.u8(static_cast<std::uint8_t>(std::clamp<std::int64_t>(*hr, 0, 255)));
    }
    // Measured before the undeclared bytes go in, so the hidden cadence may overwrite those but
    // not a declared field.
    const auto declared = static_cast<std::int64_t>(body.bytes.size());
    body.append(undeclared);
    if (hidden && cadence) {
        // The offset counts from the start of the packet, while body lacks the two flag bytes.
        // With speed and power declared (4 bytes), no undeclared bytes and an offset of 8, at is 6
        // and the body grows to 8 bytes, with zeros at 4 and 5.
        const std::int64_t at = hidden->offset - 2;
        if (at < declared)
            throw std::invalid_argument("the hidden cadence offset reaches into the declared fields");
        // The scale is the value of one raw step: 90 at a scale of 0.5 is stored as 180, low byte
        // first. Bits above the sixteenth are cut off.
        const auto raw = PayloadWriter::rounded(*cadence / hidden->scale);
        if (static_cast<std::int64_t>(body.bytes.size()) < at + 2)
            body.bytes.resize(static_cast<std::size_t>(at + 2), 0);
        body.bytes[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(raw & 0xFF);
        body.bytes[static_cast<std::size_t>(at + 1)] = static_cast<std::uint8_t>((raw >> 8) & 0xFF);
    }
    PayloadWriter packet;
    packet.low16(flags).append(body.bytes);
    emitRaw(BLEService::ftms(), BLECharacteristic::indoorBikeData(), std::move(packet.bytes));
}

void SimulatedTrainer::emitCrank(double rpm, std::int64_t power)
{
    // Without this check NaN would fail the comparison below and pass for a standstill.
    if (!std::isfinite(rpm))
        throw std::invalid_argument("a simulated device was given a number that is not finite");
    std::uint16_t revs;
    std::uint16_t time;
    {
        auto lock = hold();
        // One call stands for one crank revolution. Its length is in 1/1024 s, and a minute has
        // 61440 of those: 90 rpm adds 683. Very slow cadences are held at 65535, and both counters
        // wrap at 16 bits. At zero or below they stay put, so the repeated values show that the
        // crank has stopped.
        if (rpm > 0) {
            ++m_crankRevs;
            m_crankTime1024 += static_cast<std::uint16_t>(
                std::clamp<std::int64_t>(PayloadWriter::rounded(61440 / rpm), 0, 65535));
        }
        revs = m_crankRevs;
        time = m_crankTime1024;
    }
    emitRaw(BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement(),
            PayloadWriter().u8(0x20).u8(0x00).s16(power).low16(revs).low16(time).bytes);
    // The same counters go to both services, so a reader of either sees the same cadence. Here
    // flag 0x02 announces the crank data.
    emitRaw(BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement(),
            PayloadWriter().u8(0x02).low16(revs).low16(time).bytes);
}

void SimulatedTrainer::emitStatus(std::vector<std::uint8_t> bytes)
{
    emitRaw(BLEService::ftms(), BLECharacteristic::machineStatus(), std::move(bytes));
}

// Without notify the central is not told, and finds out when its next command is answered with
// notPermitted. The status byte 0xFF says that control was lost.
void SimulatedTrainer::loseControl(bool notify)
{
    {
        auto lock = hold();
        m_hasControl = false;
        m_targetPower.reset();
    }
    if (notify)
        emitStatus({0xFF});
}

void SimulatedTrainer::withdrawControl()
{
    // Refusal comes first, so that a central which asks for control again as soon as it sees the
    // status is already turned down.
    setRefuseControl(true);
    loseControl(true);
}

// This merely lifts the refusal. The central still has to request control before its commands
// succeed again.
void SimulatedTrainer::giveBackControl() { setRefuseControl(false); }

// Helpers.

std::vector<std::uint8_t> SimulatedTrainer::encodeFeature(const MachineFeature &features)
{
    // Each known name sets its bit, and names missing from the tables are ignored. Cadence and
    // power together give 1 << 1 | 1 << 14, or 0x4002.
    std::uint32_t featureWord = 0;
    std::uint32_t targetWord = 0;
    for (const auto &[name, bit] : kFeatureBits)
        if (features.features.contains(std::string(name)))
            featureWord |= 1u << bit;
    for (const auto &[name, bit] : kTargetBits)
        if (features.targets.contains(std::string(name)))
            targetWord |= 1u << bit;
    return PayloadWriter().u32(featureWord).u32(targetWord).bytes;
}

// Minimum and maximum are signed, the increment is not. A range of 0 to 100 in steps of 0.5 at
// scale 10 is written as 0, 1000, 5.
std::vector<std::uint8_t> SimulatedTrainer::encodeRange(const ValueRange &range, double scale)
{
    return PayloadWriter()
        .s16(PayloadWriter::rounded(range.min * scale))
        .s16(PayloadWriter::rounded(range.max * scale))
        .low16(PayloadWriter::rounded(range.inc * scale))
        .bytes;
}

// Yields nothing for empty input, an unknown op code or missing parameters; outcomeLocked turns
// that into notSupported.
std::optional<FTMSCommand> SimulatedTrainer::decode(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const auto size = bytes.size();
    switch (bytes[0]) {
    case 0x00:
        return FTMSCommand::requestControl();
    case 0x01:
        return FTMSCommand::reset();
    case 0x04:
        // The length tells the two forms apart: 04 32 is the one-byte form and means 5.0, while 04
        // F4 01 is the wide form and means 500 / 10 = 50.0.
        if (size == 2)
            return FTMSCommand::setTargetResistance(bytes[1] / 10.0, false);
        if (size >= 3)
            return FTMSCommand::setTargetResistance(static_cast<double>(s16At(bytes, 1)) / 10.0, true);
        return std::nullopt;
    case 0x05:
        if (size >= 3)
            return FTMSCommand::setTargetPower(s16At(bytes, 1));
        return std::nullopt;
    case 0x07:
        return FTMSCommand::start();
    case 0x08:
        // Stop and pause share this op code. A missing parameter, or one other than 0x02, counts
        // as stop.
        return size >= 2 && bytes[1] == 0x02 ? FTMSCommand::pause() : FTMSCommand::stop();
    case 0x11:
        // Wind speed, grade, rolling resistance and wind resistance, each with its own step. Grade
        // bytes 2C 01 are 300, which is 3.00 percent.
        if (size >= 7)
            return FTMSCommand::setSimulation({static_cast<double>(s16At(bytes, 1)) / 1000.0,
                                               static_cast<double>(s16At(bytes, 3)) / 100.0,
                                               bytes[5] / 10000.0, bytes[6] / 100.0});
        return std::nullopt;
    case 0x13:
        return FTMSCommand::spinDown();
    default:
        return std::nullopt;
    }
}

std::vector<std::uint8_t> SimulatedTrainer::statusAfter(const FTMSCommand &command)
{
    // Target power and start are the commands that produce a status; 250 W gives 08 FA 00. Empty
    // means that nothing is sent after the answer.
    if (const auto *power = command.as<FTMSCommand::SetTargetPower>())
        return PayloadWriter().u8(0x08).s16(power->watts).bytes;
    if (command.is<FTMSCommand::Start>())
        return {0x04};
    return {};
}

// The control point.

std::uint8_t SimulatedTrainer::outcomeLocked(const std::optional<FTMSCommand> &command)
{
    // The caller holds the mutex. An undecodable command is notSupported whether or not the
    // central has control.
    if (!command)
        return notSupported;
    if (command->is<FTMSCommand::RequestControl>()) {
        // A refused request also takes away control that was held before.
        m_hasControl = !m_refuseControl;
        return m_refuseControl ? notPermitted : success;
    }
    // The simulated faults show only to a central in control; otherwise missing control is the
    // answer, as for an ordinary command.
    if (const auto *resistance = command->as<FTMSCommand::SetTargetResistance>();
        resistance && resistance->wide && m_invalidWide)
        return m_hasControl ? invalidParameter : notPermitted;
    if (command->is<FTMSCommand::SetTargetPower>() && m_failTargetPower)
        return m_hasControl ? operationFailed : notPermitted;
    return m_hasControl ? success : notPermitted;
}

// Takes no characteristic, so the knob fails writes to all of them, not just to the control point.
void SimulatedTrainer::checkWrite()
{
    auto lock = hold();
    if (m_failWrites)
        throw BLEError::disconnected("simulated write error");
}

void SimulatedTrainer::didDisconnect()
{
    // Control and target end with the link, so a central must request control again after
    // reconnecting. The outstanding count is left alone, because answers still waiting take
    // themselves off it.
    auto lock = hold();
    m_hasControl = false;
    m_targetPower.reset();
}

void SimulatedTrainer::handleWrite(const BLEUUID &service, const BLEUUID &characteristic, const Bytes &data)
{
    if (service != BLEService::ftms() || characteristic != BLECharacteristic::controlPoint() || data.empty())
        return;
    const std::uint8_t op = data[0];
    const auto command = decode(data);
    std::uint8_t code;
    bool swallowed;
    runtime::Duration delay;
    {
        auto lock = hold();
        // Recorded before it is judged, so refused and unanswered commands appear in the list too.
        // Undecodable ones do not.
        if (command)
            m_commands.push_back(*command);
        // Counts commands whose answer is still due and keeps the peak: a second write during the
        // first one's delay raises it to 2.
        m_maxOutstanding = std::max(m_maxOutstanding, ++m_outstanding);
        swallowed = m_silent || m_ignore > 0;
        if (!m_silent && m_ignore > 0)
            --m_ignore;
        // Judged even when the answer will be swallowed: a target power can take effect without
        // the central hearing of it.
        code = outcomeLocked(command);
        if (const auto *power = command ? command->as<FTMSCommand::SetTargetPower>() : nullptr; power && code == success)
            m_targetPower = power->watts;
        delay = m_delay;
    }
    auto status = command && code == success ? statusAfter(*command) : std::vector<std::uint8_t>{};
    // The task holds a weak pointer, so a waiting answer does not keep the trainer alive. The
    // clock may be captured by reference because it must outlive the peripheral.
    runtime::detach(
        [weak = weak_from_this(), &timer = clock(), delay, stop = lifetime(), op, code, swallowed,
         status = std::move(status)]() -> QCoro::Task<void> {
            if (delay > runtime::Duration::zero()) {
                try {
                    // Cancellation means the trainer is going away; the lock below then finds it
                    // gone and ends the task.
                    co_await timer.sleep(delay, stop);
                } catch (const runtime::CancelledError &) {
                }
            }
            const auto self = std::static_pointer_cast<SimulatedTrainer>(weak.lock());
            if (!self)
                co_return;
            {
                // Released before record and emitRaw, which take the mutex themselves. The count
                // drops before the swallowed check, so unanswered commands do not stay
                // outstanding.
                auto lock = self->hold();
                --self->m_outstanding;
            }
            if (swallowed)
                co_return;
            self->record(TraceEvent::controlResponse(op, code));
            // The answer goes out before the status, so the central learns the result of its
            // command first.
            self->emitRaw(BLEService::ftms(), BLECharacteristic::controlPoint(), {0x80, op, code});
            if (!status.empty())
                self->emitStatus(status);
        },
        "simulated trainer answer", runtime::lcDevices);
}

} // namespace taldo::ble
