#pragma once

// The promises every CentralLink / PeripheralLink pair keeps, written once
// over a harness and run against each implementation.
//
// To run the suite over an implementation, include this header in one test
// file of its test program, implement LinkHarness, and instantiate:
//
//   INSTANTIATE_TEST_SUITE_P(Simulated, LinkContract,
//                            ::testing::Values(contract::HarnessFactory([] {
//                                return std::make_unique<SimulatedHarness>();
//                            })));
//
// The test program needs an event loop on its main thread (a TestMain.cpp
// that creates the QCoreApplication). Every wait of the suite is bounded by
// real time (kLimit), so a broken implementation fails instead of hanging.

// The suite's bodies live in this header, so their lambdas have no linkage;
// GCC warns about that for every coroutine frame that holds one.
#pragma GCC diagnostic ignored "-Wsubobject-linkage"

#include "ble/BLEError.h"
#include "ble/CentralLink.h"
#include "ble/PeripheralLink.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "runtime/Errors.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace taldo::ble::contract {

using core::blecodec::BLEUUID;
using Bytes = std::vector<std::uint8_t>;

// One characteristic of the harness's GATT table.
struct CharacteristicSpec {
    BLEUUID uuid;
    // What a read answers.
    Bytes value;
    bool notify = false;
    bool indicate = false;
};

struct ServiceSpec {
    BLEUUID uuid;
    std::vector<CharacteristicSpec> characteristics;
};

// A peripheral to put in reach of the central.
struct PeripheralSpec {
    std::string name;
    // The services its advertisements list.
    std::vector<BLEUUID> advertised;
    std::vector<ServiceSpec> services;
};

// What the suite needs of an implementation's world. The suite calls these
// from the test's main thread; each returns once the change is made (its
// effects on the links may arrive later: the suite waits for them).
class LinkHarness {
public:
    virtual ~LinkHarness() = default;

    // The central under test. The radio is on when the harness is made.
    virtual std::shared_ptr<CentralLink> central() = 0;
    // Puts a new peripheral in reach: it advertises, can be connected and
    // offers the table. Each call makes a peripheral with a new identifier.
    virtual core::Uuid addPeripheral(const PeripheralSpec &spec) = 0;
    // The peripheral advertises once more.
    virtual void advertise(const core::Uuid &id) = 0;
    // The peripheral sends a value on a notifying characteristic.
    virtual void notify(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic,
                        const Bytes &value) = 0;
    // The connection drops without having been asked to (out of range).
    virtual void drop(const core::Uuid &id) = 0;
    // Switches the radio off or on.
    virtual void setRadio(bool on) = 0;
    // Keeps the answers to reads of the characteristic back until released;
    // releasing answers the held reads with the characteristic's value.
    virtual void holdReads(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic) = 0;
    virtual void releaseReads(const core::Uuid &id, const BLEUUID &service, const BLEUUID &characteristic) = 0;
    // The values written with response to the characteristic, oldest first.
    virtual std::vector<Bytes> writes(const core::Uuid &id, const BLEUUID &service,
                                      const BLEUUID &characteristic) = 0;
};

using HarnessFactory = std::function<std::unique_ptr<LinkHarness>()>;

inline constexpr std::chrono::seconds kLimit{10};

// Runs an operation to its end, failing the test's wait after kLimit.
template <typename F>
auto bounded(F operation)
{
    static runtime::RealClock clock;
    return runtime::syncWait(runtime::withTimeout(clock, kLimit, std::move(operation)));
}

// The next element of a stream, or nothing when it ended.
template <typename T>
std::optional<T> nextOf(runtime::Channel<T> &channel)
{
    return bounded([&channel](std::stop_token stop) -> QCoro::Task<std::optional<T>> {
        co_return co_await channel.next(stop);
    });
}

// Awaits a task started earlier with `source`'s token, within kLimit.
template <typename T>
T finish(QCoro::Task<T> &task, std::stop_source &source)
{
    return bounded([&task, &source](std::stop_token stop) -> QCoro::Task<T> {
        std::stop_callback forward(stop, [&source] { source.request_stop(); });
        co_return co_await std::move(task);
    });
}

// Runs `call` and returns the BLEError it threw (failing when it threw none).
template <typename F>
std::optional<BLEError> bleErrorOf(F call)
{
    try {
        call();
    } catch (const BLEError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "threw " << e.what() << " instead of a BLEError";
        return std::nullopt;
    }
    ADD_FAILURE() << "threw nothing";
    return std::nullopt;
}

inline std::optional<BLEError> bleErrorIn(std::exception_ptr error)
{
    return bleErrorOf([&] {
        if (error)
            std::rethrow_exception(error);
    });
}

class LinkContract : public ::testing::TestWithParam<HarnessFactory> {
protected:
    const BLEUUID ftms = core::blecodec::BLEService::ftms();
    const BLEUUID power = core::blecodec::BLEService::cyclingPower();
    const BLEUUID heart = core::blecodec::BLEService::heartRate();
    const BLEUUID battery = core::blecodec::BLEService::battery();
    const BLEUUID hrm = core::blecodec::BLECharacteristic::heartRateMeasurement();
    const BLEUUID level = core::blecodec::BLECharacteristic::batteryLevel();
    const BLEUUID bikeData = core::blecodec::BLECharacteristic::indoorBikeData();
    const BLEUUID controlPoint = core::blecodec::BLECharacteristic::controlPoint();
    const BLEUUID feature = core::blecodec::BLECharacteristic::fitnessMachineFeature();

    void SetUp() override
    {
        harness = GetParam()();
        central = harness->central();
    }
    void TearDown() override
    {
        central.reset();
        harness.reset();
    }

    // A trainer with Fitness Machine only, and a heart-rate strap with battery.
    PeripheralSpec trainerSpec() const
    {
        return {"Trainer",
                {ftms},
                {{ftms,
                  {{bikeData, {0x44, 0x00, 0xB8, 0x0B, 0xB4, 0x00, 0xFA, 0x00}, true, false},
                   {controlPoint, {}, false, true},
                   {feature, {0x02, 0x40, 0x00, 0x00, 0x08, 0x20, 0x00, 0x00}, false, false}}}}};
    }
    PeripheralSpec strapSpec() const
    {
        return {"Strap", {heart}, {{heart, {{hrm, {0x00, 0x48}, true, false}}}, {battery, {{level, {87}, false, false}}}}};
    }

    std::shared_ptr<PeripheralLink> linkOf(const core::Uuid &id)
    {
        auto link = central->peripheral(id);
        EXPECT_TRUE(link) << "no link for a peripheral in reach";
        return link;
    }
    // A link that is connected, with every service and characteristic discovered.
    std::shared_ptr<PeripheralLink> connected(const PeripheralSpec &spec)
    {
        auto link = linkOf(harness->addPeripheral(spec));
        if (!link)
            return link;
        bounded([link](std::stop_token s) { return link->connect(s); });
        const auto services = bounded([link](std::stop_token s) { return link->discoverServices({}, s); });
        for (const auto &service : services)
            bounded([link, service](std::stop_token s) { return link->characteristics(service, s); });
        return link;
    }
    void waitForState(runtime::Channel<CentralState> &states, CentralState wanted)
    {
        for (;;) {
            const auto state = nextOf(states);
            ASSERT_TRUE(state) << "the state stream ended";
            if (*state == wanted)
                return;
        }
    }

    std::unique_ptr<LinkHarness> harness;
    std::shared_ptr<CentralLink> central;
};

TEST_P(LinkContract, StateStreamStartsWithTheCurrentState)
{
    auto states = central->state();
    waitForState(states, CentralState::poweredOn);
    auto later = central->state();
    EXPECT_EQ(nextOf(later), CentralState::poweredOn);
}

TEST_P(LinkContract, ScanFindsPeripheralsByAdvertisedService)
{
    auto trainers = central->scan({ftms});
    auto everything = central->scan({});
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    harness->advertise(strap);
    harness->advertise(trainer);
    for (;;) {
        const auto found = nextOf(trainers);
        ASSERT_TRUE(found);
        EXPECT_NE(found->id, strap);
        if (found->id == trainer) {
            EXPECT_TRUE(found->services.contains(ftms));
            EXPECT_FALSE(found->broadcast);
            break;
        }
    }
    bool sawStrap = false;
    while (!sawStrap) {
        const auto found = nextOf(everything);
        ASSERT_TRUE(found);
        sawStrap = found->id == strap;
    }
}

TEST_P(LinkContract, StopScanEndsScansButNotAdvertisementStreams)
{
    const auto strap = harness->addPeripheral(strapSpec());
    auto scan = central->scan({});
    auto adverts = central->advertisements(ScanFilter{std::nullopt, std::set{strap}});
    central->stopScan();
    while (nextOf(scan)) {
    }
    harness->advertise(strap);
    const auto advert = nextOf(adverts);
    ASSERT_TRUE(advert);
    EXPECT_EQ(advert->id, strap);
    EXPECT_TRUE(advert->services.contains(heart));
}

TEST_P(LinkContract, AdvertisementFilterByServiceAndId)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    auto strapsOnly = central->advertisements(ScanFilter{std::set{heart}, std::nullopt});
    auto trainerOnly = central->advertisements(ScanFilter{std::nullopt, std::set{trainer}});
    for (int i = 0; i < 2; ++i) {
        harness->advertise(trainer);
        harness->advertise(strap);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(nextOf(strapsOnly)->id, strap);
        EXPECT_EQ(nextOf(trainerOnly)->id, trainer);
    }
}

TEST_P(LinkContract, OneLinkObjectPerPeripheral)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    const auto link = central->peripheral(strap);
    ASSERT_TRUE(link);
    EXPECT_EQ(central->peripheral(strap), link);
    EXPECT_EQ(link->id(), strap);
    EXPECT_FALSE(link->name().empty());
    const auto stranger = core::Uuid::random();
    const auto links = central->retrieve({trainer, stranger, strap});
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->id(), trainer);
    EXPECT_EQ(links[1], link);
    EXPECT_FALSE(central->peripheral(stranger));
}

TEST_P(LinkContract, RequestsOnADisconnectedLinkFail)
{
    const auto link = linkOf(harness->addPeripheral(strapSpec()));
    ASSERT_TRUE(link);
    const auto notConnected = BLEError::notConnected();
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->discoverServices({}, s); }); }),
              notConnected);
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->characteristics(heart, s); }); }),
              notConnected);
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->read(battery, level, s); }); }),
              notConnected);
    EXPECT_EQ(bleErrorOf([&] {
                  bounded([&](std::stop_token) { return link->write(heart, hrm, {0x01}, true); });
              }),
              notConnected);
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); }); }),
              notConnected);
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token) { return link->readRSSI(); }); }), notConnected);
    bounded([&](std::stop_token s) { return link->disconnect(s); });
}

TEST_P(LinkContract, DiscoveryGivesWhatThePeripheralHas)
{
    const auto link = linkOf(harness->addPeripheral(trainerSpec()));
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->connect(s); }); // already connected: at once
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->read(ftms, feature, s); }); }),
              BLEError::missingCharacteristic(feature));
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->characteristics(ftms, s); }); }),
              BLEError::missingService(ftms));
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->discoverServices({ftms, power}, s); }),
              std::set<BLEUUID>{ftms});
    const auto characteristics = bounded([&](std::stop_token s) { return link->characteristics(ftms, s); });
    EXPECT_TRUE(characteristics.contains(bikeData) && characteristics.contains(controlPoint) &&
                characteristics.contains(feature));
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->read(ftms, feature, s); }),
              (Bytes{0x02, 0x40, 0x00, 0x00, 0x08, 0x20, 0x00, 0x00}));
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->notifications(ftms, feature, s); }); }),
              BLEError::missingCharacteristic(feature));
    const BLEUUID absent("2a99");
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->read(ftms, absent, s); }); }),
              BLEError::missingCharacteristic(absent));
}

TEST_P(LinkContract, WritesReachThePeripheral)
{
    const auto trainer = harness->addPeripheral(trainerSpec());
    const auto link = linkOf(trainer);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({ftms}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(ftms, s); });
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x00}, true); });
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x05, 0xC8, 0x00}, true); });
    EXPECT_EQ(harness->writes(trainer, ftms, controlPoint), (std::vector<Bytes>{{0x00}, {0x05, 0xC8, 0x00}}));
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x07}, false); });
    const auto rssi = bounded([&](std::stop_token) { return link->readRSSI(); });
    EXPECT_LE(rssi, 20);
    EXPECT_GE(rssi, -127);
}

TEST_P(LinkContract, EveryStreamGetsEveryNotification)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto link = linkOf(strap);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({heart}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(heart, s); });
    auto first = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    auto second = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    harness->notify(strap, heart, hrm, {0x00, 0x48});
    harness->notify(strap, heart, hrm, {0x00, 0x49});
    const auto a1 = nextOf(first), a2 = nextOf(first), b1 = nextOf(second), b2 = nextOf(second);
    ASSERT_TRUE(a1 && a2 && b1 && b2);
    EXPECT_EQ(a1->data, (Bytes{0x00, 0x48}));
    EXPECT_EQ(a2->data, (Bytes{0x00, 0x49}));
    EXPECT_EQ(*b1, *a1);
    EXPECT_EQ(*b2, *a2);
    EXPECT_LE(a1->at, a2->at);
}

TEST_P(LinkContract, NotificationsAndReadsStayApart)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto link = linkOf(strap);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({heart}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(heart, s); });
    auto stream = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    harness->holdReads(strap, heart, hrm);
    std::stop_source readStop;
    auto read = link->read(heart, hrm, readStop.get_token());
    harness->notify(strap, heart, hrm, {0x00, 0x50});
    const auto pushed = nextOf(stream);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->data, (Bytes{0x00, 0x50}));
    harness->releaseReads(strap, heart, hrm);
    EXPECT_EQ(finish(read, readStop), (Bytes{0x00, 0x48}));
}

TEST_P(LinkContract, RequestedDisconnectionIsReportedClean)
{
    const auto link = connected(strapSpec());
    ASSERT_TRUE(link);
    auto stream = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    auto drops = link->disconnected();
    bounded([&](std::stop_token s) { return link->disconnect(s); });
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    EXPECT_FALSE(*element);
    EXPECT_FALSE(nextOf(drops));
    EXPECT_FALSE(nextOf(stream));
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->read(battery, level, s); }); }),
              BLEError::notConnected());
}

TEST_P(LinkContract, DropFailsPendingRequestsAndReportsItsCause)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto link = linkOf(strap);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(battery, s); });
    bounded([&](std::stop_token s) { return link->characteristics(heart, s); });
    auto stream = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    auto drops = link->disconnected();
    harness->holdReads(strap, battery, level);
    std::stop_source readStop;
    auto read = link->read(battery, level, readStop.get_token());
    harness->drop(strap);
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    EXPECT_TRUE(*element) << "an unrequested drop carries its cause";
    EXPECT_THROW(finish(read, readStop), std::exception);
    EXPECT_FALSE(nextOf(stream));

    // The same link object serves the next connection.
    auto later = link->disconnected();
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({battery}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(battery, s); });
    harness->releaseReads(strap, battery, level);
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->read(battery, level, s); }), Bytes{87});
    bounded([&](std::stop_token s) { return link->disconnect(s); });
    ASSERT_TRUE(nextOf(later));
}

TEST_P(LinkContract, RadioOffFailsRequestsAndConnectWaitsForItsReturn)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto link = linkOf(strap);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({battery}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(battery, s); });
    auto states = central->state();
    auto drops = link->disconnected();
    harness->holdReads(strap, battery, level);
    std::stop_source readStop;
    auto read = link->read(battery, level, readStop.get_token());
    harness->setRadio(false);
    waitForState(states, CentralState::poweredOff);
    const auto off = BLEError::unavailable(CentralState::poweredOff);
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    EXPECT_EQ(bleErrorIn(*element), off);
    EXPECT_EQ(bleErrorOf([&] { finish(read, readStop); }), off);
    EXPECT_EQ(central->peripheral(strap), link);

    std::stop_source connectStop;
    auto connect = link->connect(connectStop.get_token());
    harness->setRadio(true);
    waitForState(states, CentralState::poweredOn);
    finish(connect, connectStop);
    harness->releaseReads(strap, battery, level);
    bounded([&](std::stop_token s) { return link->discoverServices({battery}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(battery, s); });
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->read(battery, level, s); }), Bytes{87});
}

TEST_P(LinkContract, CancellingAWaitingConnectEndsIt)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto link = linkOf(strap);
    ASSERT_TRUE(link);
    auto states = central->state();
    harness->setRadio(false);
    waitForState(states, CentralState::poweredOff);
    std::stop_source stop;
    auto connect = link->connect(stop.get_token());
    stop.request_stop();
    EXPECT_THROW(finish(connect, stop), runtime::CancelledError);
    std::stop_source early;
    early.request_stop();
    EXPECT_THROW(bounded([&](std::stop_token) { return link->connect(early.get_token()); }), runtime::CancelledError);
}

} // namespace taldo::ble::contract
