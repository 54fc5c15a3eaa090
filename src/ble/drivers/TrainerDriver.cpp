/*
 * Drives a trainer through its fitness machine service, or as a plain power source when it has
 * just cycling power. Set-up reads the features and ranges, opens the streams, builds the command
 * queue and the cadence routing, and then starts the loops. Afterwards perform turns trainer
 * commands into queue commands, and publishRoute carries route changes from the routing into
 * m_capabilities and out through the sink. m_capabilities is the running record behind clamping,
 * quirks and published updates. Detaching closes the routing, which others may still hold, and
 * drops the queue.
 */
#include "ble/drivers/TrainerDriver.h"

#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>

namespace taldo::ble {

using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::BLEUUID;
using core::blecodec::ControlResult;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;
using core::blecodec::HiddenField;
using core::blecodec::MachineFeature;
using State = CadenceRouting::State;

TrainerDriver::TrainerDriver(SensorSlot slot, EventSink sink, runtime::Clock &clock,
                             runtime::Duration commandTimeout, runtime::Duration stoppedAfter,
                             CadenceProbeTiming probe)
    : SensorDriver(slot, std::move(sink), clock), m_commandTimeout(commandTimeout), m_stoppedAfter(stoppedAfter),
      m_probe(probe)
{
}

// The base destructor would stop the tasks but would not detach the queue or mark the routing
// closed. Since detach asserts the home thread, the driver must be destroyed there.
TrainerDriver::~TrainerDriver() { detach(); }

const std::vector<BLEUUID> &TrainerDriver::attachServices()
{
    static const std::vector<BLEUUID> services{BLEService::ftms(), BLEService::cyclingPower(),
                                               BLEService::deviceInformation(), BLEService::battery()};
    return services;
}

// Publishes nothing by itself: setResistance reads the flag at its next command, and setUp copies
// it into the quirks at the next attach.
void TrainerDriver::setResistanceUInt8(bool on)
{
    Q_ASSERT(runtime::isOnHome(this));
    m_resistanceUInt8 = on;
}

void TrainerDriver::setRememberedField(std::optional<HiddenField> field)
{
    Q_ASSERT(runtime::isOnHome(this));
    m_rememberedField = field;
}

std::shared_ptr<CadenceRouting> TrainerDriver::current() const
{
    // The lock covers just the copy of the pointer. The copy keeps the routing alive for the
    // caller even if detach resets m_current right after.
    std::lock_guard lock(m_currentMutex);
    return m_current;
}

std::optional<CadenceRouting::Live> TrainerDriver::liveRoute() const
{
    const auto routing = current();
    return routing ? routing->live() : std::nullopt;
}

QCoro::Task<Capabilities> TrainerDriver::setUp(std::shared_ptr<PeripheralLink> link, std::stop_token stop)
{
    const auto found = co_await link->discoverServices(attachServices(), stop);
    const auto info = co_await readDeviceInformation(*link, found, stop);
    auto capabilities = described(info);
    if (m_resistanceUInt8)
        capabilities.quirks.insert(std::string(Capabilities::resistanceUInt8));
    capabilities.hiddenCadence = m_rememberedField;
    if (found.contains(BLEService::ftms())) {
        co_await setUpFitnessMachine(link, found, capabilities, stop);
        // A command or a route change may already have replaced what was stored.
        co_return Capabilities(*m_capabilities);
    }
    // Neither usable service was found; the error names the fitness machine, which is the
    // preferred one.
    if (!found.contains(BLEService::cyclingPower()))
        throw BLEError::missingService(BLEService::ftms());
    co_await setUpCyclingPower(*link, found, capabilities, stop);
    co_return capabilities;
}

QCoro::Task<void> TrainerDriver::setUpFitnessMachine(const std::shared_ptr<PeripheralLink> &link,
                                                     const std::set<BLEUUID> &found, Capabilities &capabilities,
                                                     std::stop_token stop)
{
    const auto &ftms = BLEService::ftms();
    const auto characteristics = co_await link->characteristics(ftms, stop);
    MachineFeature feature;
    // A missing, unreadable or unparsable value falls back to a default MachineFeature instead of
    // failing the attach. The two ranges below are optional in the same way.
    if (const auto bytes =
            co_await readOptional(*link, characteristics, ftms, BLECharacteristic::fitnessMachineFeature(), stop))
        feature = FTMS::parseMachineFeature(*bytes).value_or(MachineFeature{});
    if (const auto bytes =
            co_await readOptional(*link, characteristics, ftms, BLECharacteristic::supportedPowerRange(), stop))
        capabilities.powerRange = FTMS::parsePowerRange(*bytes);
    if (const auto bytes =
            co_await readOptional(*link, characteristics, ftms, BLECharacteristic::supportedResistanceRange(), stop))
        capabilities.resistanceRange = FTMS::parseResistanceRange(*bytes);

    const auto &bikeData = BLECharacteristic::indoorBikeData();
    if (!characteristics.contains(bikeData))
        throw BLEError::missingCharacteristic(bikeData);
    // Bike data is mandatory, so a failure here is thrown, while the status stream may be absent
    // or refused. Both are opened now, but their loops start after the state they rely on has been
    // stored.
    auto bikeStream = co_await link->notifications(ftms, bikeData, stop);
    std::optional<runtime::Channel<Notification>> statusStream;
    if (characteristics.contains(BLECharacteristic::machineStatus()))
        statusStream = co_await unlessFailed(link->notifications(ftms, BLECharacteristic::machineStatus(), stop));

    auto gate = std::make_shared<GattGate>(m_clock);
    std::shared_ptr<ControlPointQueue> queue;
    if (characteristics.contains(BLECharacteristic::controlPoint())) {
        // The callback copies the sink, so a result can be published without going through the
        // driver.
        auto onResult = [sink = m_sink](const FTMSCommand &command, ControlResult result,
                                        runtime::Duration latency) {
            sink.publish(DeviceEvent::commandResult(command, result, latency));
        };
        queue = std::make_shared<ControlPointQueue>(link, m_clock, m_commandTimeout, gate, onResult);
        co_await queue->attach(stop);
    }
    // Stored after the queue has attached, so a perform that runs during that wait finds no queue
    // and returns nothing.
    m_queue = queue;

    // A target counts when the trainer declares it and there is a queue to send it through. A
    // trainer that declares power targets but has no control point gets erg = false.
    const bool controllable = queue != nullptr;
    capabilities.erg = controllable && feature.targets.contains("power");
    capabilities.resistance = controllable && feature.targets.contains("resistance");
    capabilities.simulation = controllable && feature.targets.contains("simulation");
    capabilities.spinDown = controllable && feature.targets.contains("spin_down");
    capabilities.cadence = feature.features.contains("cadence");
    capabilities.power = feature.features.contains("power") || found.contains(BLEService::cyclingPower());
    capabilities.heartRate = feature.features.contains("heart_rate");
    // This has to be stored before the routing goes live, because publishRoute returns early
    // without it. It is a copy: later quirks and route changes reach m_capabilities but not the
    // `capabilities` of the caller.
    m_capabilities = capabilities;
    m_link = link;
    m_services = found;
    m_gate = gate;

    auto routing = makeRouting();
    {
        std::lock_guard lock(m_currentMutex);
        m_current = routing;
    }
    startBikeDataLoop(std::move(bikeStream), routing);
    if (statusStream)
        startStatusLoop(std::move(*statusStream));
    co_await watchBattery(*link, found, stop);
}

// This path creates neither a queue nor a routing, so perform returns nothing and liveRoute is
// empty while it is in use.
QCoro::Task<void> TrainerDriver::setUpCyclingPower(PeripheralLink &link, const std::set<BLEUUID> &found,
                                                   Capabilities &capabilities, std::stop_token stop)
{
    const auto &service = BLEService::cyclingPower();
    const auto &measurement = BLECharacteristic::cyclingPowerMeasurement();
    if (!(co_await link.characteristics(service, stop)).contains(measurement))
        throw BLEError::missingService(BLEService::ftms());
    auto loop = [slot = m_slot, sink = m_sink, after = m_stoppedAfter](runtime::Channel<Notification> stream,
                                                                       std::stop_token token) {
        return runPowerLoop(std::move(stream), slot, sink, after, std::move(token));
    };
    co_await follow(link, found, service, measurement, loop, "trainer power loop", stop);
    capabilities.power = true;
    m_capabilities = capabilities;
}

// Set-up builds a new routing with a new learner for the connection. The gear comes from the
// driver, so one set before attaching takes effect too.
std::shared_ptr<CadenceRouting> TrainerDriver::makeRouting() const
{
    const core::blecodec::UndeclaredCadence learner(m_probe.learnNeed, m_probe.learnWindow, m_probe.learnCoastAfter,
                                                    m_probe.learnCoastLong);
    return std::make_shared<CadenceRouting>(CadenceWatch(m_probe.need, m_probe.minW), learner, m_probe.learnStep,
                                            m_fixedGear);
}

// Must also work with nothing attached, since attach and the destructor call it, hence the null
// checks. The tasks are stopped before the queue and routing they may work with are released.
void TrainerDriver::detach()
{
    Q_ASSERT(runtime::isOnHome(this));
    SensorDriver::detach();
    if (m_queue) {
        m_queue->detach();
        m_queue.reset();
    }
    {
        std::lock_guard lock(m_currentMutex);
        // Other holders of the shared pointer can outlive the reset; the closed mark tells them
        // that the routing has ended, and setFixedGear then leaves the route alone.
        if (m_current)
            m_current->withState([](State &s) { s.closed = true; });
        m_current.reset();
    }
    m_gate.reset();
    m_link.reset();
}

QCoro::Task<std::optional<ControlResult>> TrainerDriver::perform(TrainerCommand command)
{
    Q_ASSERT(runtime::isOnHome(this));
    // The local copy keeps the queue alive across the waits below, even if detach resets m_queue
    // in the meantime.
    const auto queue = m_queue;
    if (!queue)
        co_return std::nullopt;
    if (const auto *power = command.as<TrainerCommand::SetPower>()) {
        // The request is held within the trainer's range when one was read: 1200 W against a range
        // of 0 to 1000 becomes 1000 W. Without a range it goes on unclamped. Rounding follows the
        // clamp, because the bounds are doubles too.
        auto watts = static_cast<double>(power->watts);
        if (m_capabilities && m_capabilities->powerRange) {
            watts = std::max(watts, m_capabilities->powerRange->min);
            watts = std::min(watts, m_capabilities->powerRange->max);
        }
        const auto target = FTMSCommand::setTargetPower(core::saturatingCast(core::roundHalfAwayFromZero(watts)));
        co_return co_await queue->command(target);
    }
    if (const auto *resistance = command.as<TrainerCommand::SetResistance>())
        co_return co_await setResistance(queue, resistance->percent);
    if (command.is<TrainerCommand::RequestControl>())
        co_return co_await queue->requestControl();
    const auto *simulation = command.as<TrainerCommand::SetSimulation>();
    // The last alternative is the default: a command kind that has no branch of its own is sent as
    // a stop, so a new kind needs its case added here.
    const auto mapped = simulation                                 ? FTMSCommand::setSimulation(simulation->parameters)
                        : command.is<TrainerCommand::SpinDown>() ? FTMSCommand::spinDown()
                                                                   : FTMSCommand::stop();
    co_return co_await queue->command(mapped);
}

// Sends the wide form unless the one-byte form is already known to be needed. An invalidParameter
// answer to the wide form leads to one more try, whose result is the one returned; other results
// are passed on as they are.
QCoro::Task<ControlResult> TrainerDriver::setResistance(std::shared_ptr<ControlPointQueue> queue, double percent)
{
    const double level = resistanceLevel(percent);
    // Read before the wait, so the test below refers to the form that was really sent, even if
    // setResistanceUInt8 is called meanwhile.
    const bool wide = !m_resistanceUInt8;
    const auto first = FTMSCommand::setTargetResistance(level, wide);
    const auto result = co_await queue->command(first);
    if (!wide || result != ControlResult::invalidParameter)
        co_return result;
    // The trainer takes only the one-byte form: remember it and say it again that way.
    learnResistanceQuirk();
    const auto narrow = FTMSCommand::setTargetResistance(level, false);
    co_return co_await queue->command(narrow);
}

// The flag is set first, so later commands start with the one-byte form even when there are no
// capabilities to update and publish.
void TrainerDriver::learnResistanceQuirk()
{
    m_resistanceUInt8 = true;
    if (!m_capabilities)
        return;
    m_capabilities->quirks.insert(std::string(Capabilities::resistanceUInt8));
    m_sink.publish(DeviceEvent::capabilities(m_slot, *m_capabilities));
}

// Maps a percentage onto the trainer's range, or onto 0 to 100 without one, in steps of 0.1. For a
// range of 0 to 25, 33 % gives 8.25, which times ten is 82.5, rounds to 83 and returns 8.3. NaN is
// treated as 0 because clamp would let it through.
double TrainerDriver::resistanceLevel(double percent) const
{
    double lo = 0;
    double hi = 100;
    if (m_capabilities && m_capabilities->resistanceRange) {
        lo = m_capabilities->resistanceRange->min;
        hi = m_capabilities->resistanceRange->max;
    }
    const double share = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    const double level = lo + (hi - lo) * share / 100;
    return core::roundHalfAwayFromZero(level * 10) / 10;
}

// Brings m_capabilities in line with the routing and publishes them if something changed. A call
// for a routing that was detached or replaced is ignored, so a late one cannot alter the present
// connection's capabilities.
void TrainerDriver::publishRoute(const std::shared_ptr<CadenceRouting> &routing)
{
    Q_ASSERT(runtime::isOnHome(this));
    if (!routing || current() != routing || !m_capabilities)
        return;
    struct Seen {
        std::optional<CadenceRoute> route;
        std::optional<HiddenField> field;
        bool forgot = false;
    };
    // The three values are copied in one withState call, so they belong together. A field counts
    // only on the undeclared route.
    const auto seen = routing->withState([](const State &s) {
        return Seen{s.route, s.route == CadenceRoute::undeclared ? s.field : std::nullopt, s.forgotField};
    });
    if (!seen.route)
        return;
    auto &capabilities = *m_capabilities;
    const bool forget = seen.forgot && capabilities.hiddenCadence;
    const bool flag = *seen.route != CadenceRoute::none;
    // A changed route is published in any case. With the same route, an event needs a new field or
    // a stored one to forget: undeclared with the field already stored and nothing forgotten
    // returns silently. Where a field was found and another forgotten, the found one wins.
    if (capabilities.cadenceRoute != seen.route) {
        capabilities.cadenceRoute = seen.route;
        capabilities.cadence = flag;
        if (seen.field)
            capabilities.hiddenCadence = seen.field;
        else if (forget)
            capabilities.hiddenCadence.reset();
    } else if (!seen.field) {
        if (!forget)
            return;
        capabilities.cadence = flag;
        capabilities.hiddenCadence.reset();
    } else {
        if (!forget && capabilities.hiddenCadence == seen.field)
            return;
        capabilities.cadence = flag;
        capabilities.hiddenCadence = seen.field;
    }
    m_sink.publish(DeviceEvent::capabilities(m_slot, capabilities));
}

// Keeps the gear for later attachments and passes it to the current routing. The route moves only
// between none and gear; a route from another source, such as ftms, stays as it is.
void TrainerDriver::setFixedGear(std::optional<core::blecodec::FixedGear> gear)
{
    Q_ASSERT(runtime::isOnHome(this));
    m_fixedGear = gear;
    const auto routing = current();
    if (!routing)
        return;
    const bool changed = routing->withState([&gear](State &s) {
        s.fixedGear = gear;
        if (s.closed)
            return false;
        if (s.route == CadenceRoute::gear && !gear) {
            s.route = CadenceRoute::none;
            return true;
        }
        if (s.route == CadenceRoute::none && gear) {
            s.route = CadenceRoute::gear;
            return true;
        }
        return false;
    });
    // Called after withState has returned, because publishRoute enters withState again itself.
    if (changed)
        publishRoute(routing);
}

// Waits up to m_probe.wait for `route` to become the current one and returns true as soon as it
// is. If ftms takes over while another route is awaited, the answer is false at once.
QCoro::Task<bool> TrainerDriver::cadence(CadenceRoute route, std::shared_ptr<CadenceRouting> routing,
                                         std::stop_token stop)
{
    // Nothing of the driver is touched after the first wait: it may be gone by then.
    runtime::Clock &clock = m_clock;
    const auto wait = m_probe.wait;
    const auto deadline = clock.now() + wait;
    // Twenty checks fit into a short wait, and the gap is capped for a long one: 2 s gives 100 ms,
    // while 10 s would give 500 ms and is held to 250 ms.
    const auto interval = std::min<runtime::Duration>(wait / 20, std::chrono::milliseconds(250));
    const auto routeNow = [&routing] { return routing->withState([](const State &s) { return s.route; }); };
    while (clock.now() < deadline && !stop.stop_requested()) {
        const auto now = routeNow();
        if (now == route)
            co_return true;
        if (now == CadenceRoute::ftms)
            co_return false;
        // A cancelled sleep is not passed on: the loop condition sees the stop, and the caller
        // still gets an answer from the last look at the route.
        try {
            co_await clock.sleep(interval, stop);
        } catch (const runtime::CancelledError &) {
        }
    }
    co_return routeNow() == route;
}

} // namespace taldo::ble
