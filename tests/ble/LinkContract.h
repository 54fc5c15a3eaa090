/*
 * Runs each promise as a parameterised test against a world built by the factory under test. A
 * test puts peripherals in reach through the harness, acts on them through the central and its
 * links, and checks results, errors and streams. Requests on a link follow a fixed order: connect,
 * discover services, discover a service's characteristics, then read, write or subscribe. Streams
 * are opened before the event they should show is triggered, because an element sent earlier may
 * be missed. Tasks that must stay pending while something else happens are started by hand and
 * collected later with finish().
 */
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
// GCC warns about that for every coroutine frame that holds one. Include this
// header first in its test file, before anything includes runtime/Timeout.h.
#pragma GCC diagnostic ignored "-Wsubobject-linkage"

#include "ble/BLEError.h"
#include "ble/CentralLink.h"
#include "ble/LinkHarness.h"
#include "ble/PeripheralLink.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "runtime/Errors.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "runtime/Timeout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace taldo::ble::contract {

// The parameter is a factory, not a harness, so a test never meets peripherals, held reads or a
// radio state that another test left behind.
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
        // GetParam() returns the factory and the second pair of parentheses calls it, which builds
        // a new world for this test.
        harness = GetParam()();
        central = harness->central();
    }
    void TearDown() override
    {
        // The central is let go before the harness that supplied it. Links and streams held by the
        // test body are locals and are gone by now.
        central.reset();
        harness.reset();
    }

    // A trainer with Fitness Machine only, and a heart-rate strap with battery.
    PeripheralSpec trainerSpec() const
    {
        // The feature characteristic has neither notify nor indicate set;
        // DiscoveryGivesWhatThePeripheralHas needs that to see a subscription refused. The cycling
        // power service is left out of the table on purpose of the same test, which asks for it
        // and must not get it.
        return {"Trainer",
                {ftms},
                {{ftms,
                  {{bikeData, {0x44, 0x00, 0xB8, 0x0B, 0xB4, 0x00, 0xFA, 0x00}, true, false},
                   {controlPoint, {}, false, true},
                   {feature, {0x02, 0x40, 0x00, 0x00, 0x08, 0x20, 0x00, 0x00}, false, false}}}}};
    }
    PeripheralSpec strapSpec() const
    {
        // Battery is in the table but not in the advertised list, so a client learns of it by
        // discovery only. The heart-rate value ends in 0x48, which NotificationsAndReadsStayApart
        // tells from a pushed 0x50.
        return {"Strap", {heart}, {{heart, {{hrm, {0x00, 0x48}, true, false}}}, {battery, {{level, {87}, false, false}}}}};
    }

    std::shared_ptr<PeripheralLink> linkOf(const core::Uuid &id)
    {
        auto link = central->peripheral(id);
        // This check does not stop the test, since a fatal gtest assertion needs a function
        // returning void. Callers therefore test the returned pointer themselves with ASSERT_TRUE.
        EXPECT_TRUE(link) << "no link for a peripheral in reach";
        return link;
    }
    // A link that is connected, with every service and characteristic discovered.
    std::shared_ptr<PeripheralLink> connected(const PeripheralSpec &spec)
    {
        auto link = linkOf(harness->addPeripheral(spec));
        if (!link)
            return link;
        // Connecting comes first, as discovery on a disconnected link fails with notConnected.
        bounded([link](std::stop_token s) { return link->connect(s); });
        // An empty set asks for all services, not for none.
        const auto services = bounded([link](std::stop_token s) { return link->discoverServices({}, s); });
        // Characteristics have to be discovered service by service; until then a read fails with
        // missingCharacteristic even if the peripheral has the value.
        for (const auto &service : services)
            bounded([link, service](std::stop_token s) { return link->characteristics(service, s); });
        return link;
    }
    void waitForState(runtime::Channel<CentralState> &states, CentralState wanted)
    {
        // States other than the wanted one are skipped, such as the current state that a new
        // stream delivers first. kLimit bounds the wait for one element, not the loop as a whole.
        for (;;) {
            const auto state = nextOf(states);
            // A fatal assertion in a helper leaves only the helper, so after an ended stream the
            // calling test goes on with its next line.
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
    // An implementation may pass through other states before it is powered on, so the first stream
    // waits until it gets there.
    waitForState(states, CentralState::poweredOn);
    auto later = central->state();
    // Nothing has changed since the first stream saw poweredOn, so this element can come only from
    // the stream's opening with the current state.
    EXPECT_EQ(nextOf(later), CentralState::poweredOn);
}

TEST_P(LinkContract, ScanFindsPeripheralsByAdvertisedService)
{
    // Both scans are opened before the peripherals exist, so they have to report devices that come
    // into reach later.
    auto trainers = central->scan({ftms});
    auto everything = central->scan({});
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    std::vector<core::Uuid> before;
    // Ids heard on the filtered scan before the trainer's are collected in `before`, where a strap
    // that slipped through the filter would show.
    const auto found = heardFrom(*harness, trainers, trainer, &before);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->services.contains(ftms));
    EXPECT_FALSE(found->broadcast);
    // Only the strap is ruled out. Other devices offering Fitness Machine may be heard without
    // failing the test.
    EXPECT_EQ(std::count(before.begin(), before.end(), strap), 0);
    // The unfiltered scan must deliver the strap, which shows that its absence from the other scan
    // is the filter's work.
    EXPECT_TRUE(heardFrom(*harness, everything, strap));
}

TEST_P(LinkContract, StopScanEndsScansButNotAdvertisementStreams)
{
    const auto strap = harness->addPeripheral(strapSpec());
    auto scan = central->scan({});
    // The first part of the filter is services, the second ids; nullopt leaves that part open.
    auto adverts = central->advertisements(ScanFilter{std::nullopt, std::set{strap}});
    central->stopScan();
    // Elements queued before the stop may still come out, so they are drained until the stream
    // ends. If stopScan() left the scan open, nextOf() would run into its time limit and throw,
    // failing the test.
    while (nextOf(scan)) {
    }
    // The advertisement stream was opened before stopScan() and has to deliver what is advertised
    // afterwards.
    const auto advert = heardFrom(*harness, adverts, strap);
    ASSERT_TRUE(advert);
    EXPECT_TRUE(advert->services.contains(heart));
}

TEST_P(LinkContract, AdvertisementFilterByServiceAndId)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    auto strapsOnly = central->advertisements(ScanFilter{std::set{heart}, std::nullopt});
    auto trainerOnly = central->advertisements(ScanFilter{std::nullopt, std::set{trainer}});
    std::vector<core::Uuid> otherStraps, others;
    EXPECT_TRUE(heardFrom(*harness, strapsOnly, strap, &otherStraps));
    EXPECT_TRUE(heardFrom(*harness, trainerOnly, trainer, &others));
    // A service filter may let other straps through, so only the trainer's id is counted here. The
    // id filter below names one peripheral, so there nothing else may appear.
    EXPECT_EQ(std::count(otherStraps.begin(), otherStraps.end(), trainer), 0);
    EXPECT_TRUE(others.empty());
}

TEST_P(LinkContract, OneLinkObjectPerPeripheral)
{
    const auto strap = harness->addPeripheral(strapSpec());
    const auto trainer = harness->addPeripheral(trainerSpec());
    const auto link = central->peripheral(strap);
    ASSERT_TRUE(link);
    // The same object must come back, not an equal one: pointers are compared.
    EXPECT_EQ(central->peripheral(strap), link);
    EXPECT_EQ(link->id(), strap);
    EXPECT_FALSE(link->name().empty());
    const auto stranger = core::Uuid::random();
    const auto links = central->retrieve({trainer, stranger, strap});
    // Three ids are asked for and two links come back: the unknown one is left out without a gap
    // or a null, and the rest keep the order of the request, trainer before strap.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]->id(), trainer);
    EXPECT_EQ(links[1], link);
    EXPECT_FALSE(central->peripheral(stranger));
}

TEST_P(LinkContract, RequestsOnADisconnectedLinkFail)
{
    const auto link = linkOf(harness->addPeripheral(strapSpec()));
    ASSERT_TRUE(link);
    // Nothing has been discovered on this link either, so notConnected must win over
    // missingService and missingCharacteristic.
    const auto notConnected = BLEError::notConnected();
    // bounded() sits inside bleErrorOf() because the error surfaces when the task is awaited, not
    // when the request is made.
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
    // Disconnecting a link that is not connected completes without an error; a throw here would
    // fail the test.
    bounded([&](std::stop_token s) { return link->disconnect(s); });
}

TEST_P(LinkContract, DiscoveryGivesWhatThePeripheralHas)
{
    const auto link = linkOf(harness->addPeripheral(trainerSpec()));
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->connect(s); }); // already connected: at once
    // The trainer has this characteristic, but it counts as missing until it has been discovered
    // on the link.
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->read(ftms, feature, s); }); }),
              BLEError::missingCharacteristic(feature));
    // Likewise one level up: the characteristics of a service cannot be asked for before
    // discoverServices() has found it.
    EXPECT_EQ(bleErrorOf([&] { bounded([&](std::stop_token s) { return link->characteristics(ftms, s); }); }),
              BLEError::missingService(ftms));
    // Two services are requested and one exists. The result holds what was found, and the absent
    // one is no error.
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->discoverServices({ftms, power}, s); }),
              std::set<BLEUUID>{ftms});
    const auto characteristics = bounded([&](std::stop_token s) { return link->characteristics(ftms, s); });
    // Membership is checked instead of equality, so an implementation may report further
    // characteristics.
    EXPECT_TRUE(characteristics.contains(bikeData) && characteristics.contains(controlPoint) &&
                characteristics.contains(feature));
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->read(ftms, feature, s); }),
              (Bytes{0x02, 0x40, 0x00, 0x00, 0x08, 0x20, 0x00, 0x00}));
    // The characteristic has been discovered and can be read, yet subscribing reports it as
    // missing because it can neither notify nor indicate.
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
    // The last argument asks for a response. Awaiting each write before the next fixes the order
    // that is compared below.
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x00}, true); });
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x05, 0xC8, 0x00}, true); });
    // The comparison comes before the write without response, as the harness promises to list only
    // values written with one.
    EXPECT_EQ(harness->writes(trainer, ftms, controlPoint), (std::vector<Bytes>{{0x00}, {0x05, 0xC8, 0x00}}));
    // For a write without response the test asks only that it completes without an error.
    bounded([&](std::stop_token) { return link->write(ftms, controlPoint, {0x07}, false); });
    auto adverts = central->advertisements(ScanFilter{std::nullopt, std::set{trainer}});
    ASSERT_TRUE(heardFrom(*harness, adverts, trainer));
    const auto rssi = bounded([&](std::stop_token) { return link->readRSSI(); });
    // A range, both ends included, leaves room for implementations whose signal strength is not
    // predetermined.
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
    // Both subscriptions have completed before the first value is sent, so neither stream has an
    // excuse for missing it.
    auto first = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    auto second = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    harness->notify(strap, heart, hrm, {0x00, 0x48});
    harness->notify(strap, heart, hrm, {0x00, 0x49});
    // The first stream is emptied before the second is touched, so the second has to keep both
    // values, in order, until it is read.
    const auto a1 = nextOf(first), a2 = nextOf(first), b1 = nextOf(second), b2 = nextOf(second);
    ASSERT_TRUE(a1 && a2 && b1 && b2);
    EXPECT_EQ(a1->data, (Bytes{0x00, 0x48}));
    EXPECT_EQ(a2->data, (Bytes{0x00, 0x49}));
    // Whole elements are compared, not just their bytes: both streams must deliver the same
    // notification.
    EXPECT_EQ(*b1, *a1);
    EXPECT_EQ(*b2, *a2);
    // Times may be equal but must not run backwards.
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
    // Holding the answer keeps the read pending while a notification of the same characteristic
    // arrives.
    harness->holdReads(strap, heart, hrm);
    std::stop_source readStop;
    // The task is kept and not awaited here, because it cannot finish before releaseReads().
    auto read = link->read(heart, hrm, readStop.get_token());
    harness->notify(strap, heart, hrm, {0x00, 0x50});
    const auto pushed = nextOf(stream);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->data, (Bytes{0x00, 0x50}));
    harness->releaseReads(strap, heart, hrm);
    // The read must answer the table's 0x48. Getting 0x50 would mean that the notification had
    // been taken for the read's answer.
    EXPECT_EQ(finish(read, readStop), (Bytes{0x00, 0x48}));
}

TEST_P(LinkContract, RequestedDisconnectionIsReportedClean)
{
    const auto link = connected(strapSpec());
    ASSERT_TRUE(link);
    auto stream = bounded([&](std::stop_token s) { return link->notifications(heart, hrm, s); });
    // Opened before the disconnection, so that its report cannot be missed.
    auto drops = link->disconnected();
    bounded([&](std::stop_token s) { return link->disconnect(s); });
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    // The element is itself an exception pointer. The check above shows that a report arrived;
    // this one shows that it carries no cause.
    EXPECT_FALSE(*element);
    // The report is the last element: after it this stream ends, and the notification stream ends
    // with the connection too.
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
    // With its answer held back, the battery read is still pending when the connection drops.
    harness->holdReads(strap, battery, level);
    std::stop_source readStop;
    auto read = link->read(battery, level, readStop.get_token());
    harness->drop(strap);
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    EXPECT_TRUE(*element) << "an unrequested drop carries its cause";
    // Only the failure is promised, not its type, so any standard exception passes.
    EXPECT_THROW(finish(read, readStop), std::exception);
    EXPECT_FALSE(nextOf(stream));

    // The same link object serves the next connection.
    auto later = link->disconnected();
    // Discovery is repeated after reconnecting, since the test does not count on results of the
    // earlier connection.
    bounded([&](std::stop_token s) { return link->connect(s); });
    bounded([&](std::stop_token s) { return link->discoverServices({battery}, s); });
    bounded([&](std::stop_token s) { return link->characteristics(battery, s); });
    // The hold was set before the drop and is still in force; without the release the read below
    // would wait until kLimit.
    harness->releaseReads(strap, battery, level);
    EXPECT_EQ(bounded([&](std::stop_token s) { return link->read(battery, level, s); }), Bytes{87});
    bounded([&](std::stop_token s) { return link->disconnect(s); });
    // `drops` belonged to the first connection, so the end of the second is looked for on a stream
    // opened after it.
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
    // The stream opens with the current poweredOn, which waitForState() skips on its way to the
    // change.
    waitForState(states, CentralState::poweredOff);
    const auto off = BLEError::unavailable(CentralState::poweredOff);
    const auto element = nextOf(drops);
    ASSERT_TRUE(element);
    // The link's report and the pending read must both name the radio as the cause, with the state
    // it went to.
    EXPECT_EQ(bleErrorIn(*element), off);
    EXPECT_EQ(bleErrorOf([&] { finish(read, readStop); }), off);
    // Losing the radio must not replace the link object; the one in hand is used to connect again.
    EXPECT_EQ(central->peripheral(strap), link);

    std::stop_source connectStop;
    // Started while the radio is off, this connect may neither fail nor finish until the radio is
    // back.
    auto connect = link->connect(connectStop.get_token());
    harness->setRadio(true);
    waitForState(states, CentralState::poweredOn);
    finish(connect, connectStop);
    // The hold from before the radio went off has to be lifted before the battery can be read
    // again.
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
    // The stop comes while the connect is waiting for the radio, which stays off to the end of the
    // test, so only the cancellation can end it.
    stop.request_stop();
    EXPECT_THROW(finish(connect, stop), runtime::CancelledError);
    std::stop_source early;
    early.request_stop();
    // A token stopped before the call must give the same error. The lambda ignores the token
    // bounded() hands it, as the one under test is `early`.
    EXPECT_THROW(bounded([&](std::stop_token) { return link->connect(early.get_token()); }), runtime::CancelledError);
}

} // namespace taldo::ble::contract
