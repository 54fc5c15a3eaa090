#include "ble/LinkHarness.h"

#include "FakeBluez.h"
#include "QtHarness.h"
#include "ble/drivers/TrainerDriver.h"
#include "runtime/ManualClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace taldo::ble::test {
namespace {

using namespace std::chrono_literals;
using contract::bounded;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::ControlResult;
using core::blecodec::FTMSCommand;

// A whole control exchange over the Qt link: the trainer driver takes
// control and sets a power on a trainer whose control point answers every
// command. The driver's own clock stands still, so no time-out races D-Bus.
TEST(TrainerControl, SetPowerOverTheQtLink)
{
    QtHarness harness;
    // Features: power (bit 14); targets: power (bit 3).
    const auto id = FakeBluez::addDevice(R"({"name":"Trainer","advertised":["1826"],"services":[
        {"uuid":"1826","characteristics":[{"uuid":"2acc","value":"0040000008000000"},
            {"uuid":"2ad2","notify":true},{"uuid":"2ad9","indicate":true,"answers":true},
            {"uuid":"2ada","notify":true}]}]})");
    auto link = harness.central()->peripheral(id);
    ASSERT_TRUE(link);
    bounded([&](std::stop_token s) { return link->connect(s); });

    runtime::ManualClock clock;
    auto hub = std::make_shared<EventHub>();
    auto events = hub->subscribe(4096);
    TrainerDriver driver(SensorSlot::trainer, EventSink{hub, nullptr, nullptr}, clock, 2s, 3s, CadenceProbeTiming{});
    const auto capabilities = bounded([&](std::stop_token s) { return driver.attach(link, s); });
    EXPECT_TRUE(capabilities.erg);
    EXPECT_TRUE(capabilities.power);

    EXPECT_EQ(runtime::syncWait(driver.perform(TrainerCommand::setPower(250))), ControlResult::success);
    EXPECT_EQ(harness.writes(id, BLEService::ftms(), BLECharacteristic::controlPoint()),
              (std::vector<contract::Bytes>{{0x00}, {0x07}, {0x05, 0xFA, 0x00}}));
    std::vector<DeviceEvent::CommandResult> results;
    while (auto event = contract::nextOf(events)) {
        if (const auto *result = event->as<DeviceEvent::CommandResult>())
            results.push_back(*result);
        if (results.size() == 3)
            break;
    }
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].command, FTMSCommand::requestControl());
    EXPECT_EQ(results[1].command, FTMSCommand::start());
    EXPECT_EQ(results[2].command, FTMSCommand::setTargetPower(250));
    for (const auto &result : results)
        EXPECT_EQ(result.result, ControlResult::success);

    // The set-power write's own answer may trail its indication: a read sent
    // after it is answered after it, so no write is left waiting at the end.
    bounded([&](std::stop_token s) {
        return link->read(BLEService::ftms(), BLECharacteristic::fitnessMachineFeature(), s);
    });
    driver.detach();
    bounded([&](std::stop_token s) { return link->disconnect(s); });
    runtime::runPending();
}

} // namespace
} // namespace taldo::ble::test
