/*
 * Checks a simulated fitness trainer from both sides: how it answers control commands and how it
 * packs the readings it sends. Commands are written to the control point, and the answer normally
 * comes back as a notification on that same characteristic. Some successful commands also announce
 * a status, and a command that decodes is recorded whether it was accepted or refused. Control
 * must be requested before other commands succeed, and a drop takes it away. The channels filled
 * by listen() belong to one connection, so after a reconnect or a change of trainer it has to run
 * again before anything is heard.
 */
#include "ble/sim/SimulatedTrainer.h"

#include "SimFixture.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>

namespace taldo::ble {
namespace {

using namespace std::chrono_literals;
using core::blecodec::BLECharacteristic;
using core::blecodec::BLEService;
using core::blecodec::ControlResult;
using core::blecodec::FTMS;
using core::blecodec::FTMSCommand;
using core::blecodec::HiddenField;
using core::blecodec::MachineFeature;
using core::blecodec::MachineStatus;
using core::blecodec::ValueRange;
using simtest::bleErrorOf;
using simtest::Bytes;

const MachineFeature kFeatures{{"power", "heart_rate", "resistance_level", "cadence"},
                               {"power", "resistance", "simulation"}};

struct SimulatedTrainerTest : simtest::SimFixture
{
    std::shared_ptr<SimulatedTrainer> trainer = make(true);
    runtime::Channel<Notification> answers;
    runtime::Channel<Notification> status;
    runtime::Channel<Notification> bikeData;

    // resistanceWide decides whether two-byte resistance targets are accepted; without it they are
    // answered as an invalid parameter. The other two flags decide whether the cycling power and
    // the speed and cadence services exist.
    std::shared_ptr<SimulatedTrainer> make(bool resistanceWide, bool cyclingPower = true, bool csc = true)
    {
        return std::make_shared<SimulatedTrainer>(clock, "Trainer", kFeatures, ValueRange{0, 2000, 1},
                                                  resistanceWide, cyclingPower, csc);
    }
    // Connected and listening to answers, status and bike data.
    void listen()
    {
        attach(*trainer);
        answers = subscribe(*trainer, BLEService::ftms(), BLECharacteristic::controlPoint());
        status = subscribe(*trainer, BLEService::ftms(), BLECharacteristic::machineStatus());
        bikeData = subscribe(*trainer, BLEService::ftms(), BLECharacteristic::indoorBikeData());
    }
    // Returning normally says nothing about acceptance: a refused command does not throw, and its
    // outcome has to be read from answers.
    void write(Bytes data)
    {
        runtime::syncWait(
            trainer->write(BLEService::ftms(), BLECharacteristic::controlPoint(), std::move(data), true));
    }
    Bytes read(const core::blecodec::BLEUUID &characteristic)
    {
        return runtime::syncWait(trainer->read(BLEService::ftms(), characteristic, {}));
    }
    // Needs listen() first. Taking the payloads out of bikeData here ties the returned packet to
    // this one call; with none sent, the test fails without indexing an empty list.
    Bytes emitted(std::optional<std::int64_t> power, std::optional<double> cadence,
                  std::optional<double> speed, std::optional<std::int64_t> hr)
    {
        trainer->emitReading(power, cadence, speed, hr);
        const auto sent = payloads(bikeData);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? Bytes{} : sent[0];
    }
};

TEST_F(SimulatedTrainerTest, ControlPointAnswers)
{
    struct Exchange
    {
        Bytes written;
        std::vector<Bytes> answers;
        std::vector<Bytes> status;
    };
    struct Row
    {
        std::string name;
        bool resistanceWide;
        bool refuseControl;
        std::vector<Exchange> exchanges;
        // Commands that decoded, in order of arrival, including refused ones. Bytes that do not
        // decode leave no entry.
        std::vector<FTMSCommand> recorded;
    };
    const Bytes take{0x00};
    const Bytes power250{0x05, 0xFA, 0x00};
    // An answer is 0x80, the command's first byte and a result: 0x01 success, 0x02 not supported,
    // 0x03 invalid parameter, 0x05 control not permitted. Control is checked before the parameter:
    // on a narrow trainer the wide target 0x01F4, 500 tenths or 50, first gets 0x05 and, once
    // control is held, 0x03, while the one-byte 0xFA, 25, succeeds. A bare 0x08 counts as stop.
    // Bytes that do not decode get 0x02, except for an empty write, which gets no answer.
    const Row rows[] = {
        {"control is needed",
         true,
         false,
         {{power250, {{0x80, 0x05, 0x05}}, {}},
          {take, {{0x80, 0x00, 0x01}}, {}},
          {power250, {{0x80, 0x05, 0x01}}, {{0x08, 0xFA, 0x00}}}},
         {FTMSCommand::setTargetPower(250), FTMSCommand::requestControl(), FTMSCommand::setTargetPower(250)}},
        {"control refused",
         true,
         true,
         {{take, {{0x80, 0x00, 0x05}}, {}}, {power250, {{0x80, 0x05, 0x05}}, {}}},
         {FTMSCommand::requestControl(), FTMSCommand::setTargetPower(250)}},
        {"narrow resistance only",
         false,
         false,
         {{{0x04, 0xF4, 0x01}, {{0x80, 0x04, 0x05}}, {}},
          {take, {{0x80, 0x00, 0x01}}, {}},
          {{0x04, 0xF4, 0x01}, {{0x80, 0x04, 0x03}}, {}},
          {{0x04, 0xFA}, {{0x80, 0x04, 0x01}}, {}}},
         {FTMSCommand::setTargetResistance(50, true), FTMSCommand::requestControl(),
          FTMSCommand::setTargetResistance(50, true), FTMSCommand::setTargetResistance(25, false)}},
        {"start, pause, stop",
         true,
         false,
         {{take, {{0x80, 0x00, 0x01}}, {}},
          {{0x07}, {{0x80, 0x07, 0x01}}, {{0x04}}},
          {{0x08, 0x02}, {{0x80, 0x08, 0x01}}, {}},
          {{0x08, 0x01}, {{0x80, 0x08, 0x01}}, {}},
          {{0x08}, {{0x80, 0x08, 0x01}}, {}}},
         {FTMSCommand::requestControl(), FTMSCommand::start(), FTMSCommand::pause(), FTMSCommand::stop(),
          FTMSCommand::stop()}},
        {"reset, spin-down and stop keep control",
         true,
         false,
         {{take, {{0x80, 0x00, 0x01}}, {}},
          {{0x01}, {{0x80, 0x01, 0x01}}, {}},
          {{0x13, 0x01}, {{0x80, 0x13, 0x01}}, {}},
          {{0x08, 0x01}, {{0x80, 0x08, 0x01}}, {}},
          {{0x05, 0x9C, 0xFF}, {{0x80, 0x05, 0x01}}, {{0x08, 0x9C, 0xFF}}}},
         {FTMSCommand::requestControl(), FTMSCommand::reset(), FTMSCommand::spinDown(), FTMSCommand::stop(),
          FTMSCommand::setTargetPower(-100)}},
        {"not understood: answered, not recorded",
         true,
         false,
         {{take, {{0x80, 0x00, 0x01}}, {}},
          {{0x11, 0x00, 0x00, 0x00, 0x00, 0x00}, {{0x80, 0x11, 0x02}}, {}},
          {{0x05, 0x01}, {{0x80, 0x05, 0x02}}, {}},
          {{0x04}, {{0x80, 0x04, 0x02}}, {}},
          {{0x99}, {{0x80, 0x99, 0x02}}, {}},
          {{}, {}, {}}},
         {FTMSCommand::requestControl()}},
    };
    for (const auto &row : rows) {
        // Each row needs a new trainer, as control and recorded commands would otherwise carry
        // over. listen() has to follow, because the old channels belong to the trainer just
        // replaced.
        trainer = make(row.resistanceWide);
        trainer->setRefuseControl(row.refuseControl);
        EXPECT_EQ(trainer->respondInvalidParameterToWideResistance(), !row.resistanceWide);
        listen();
        for (const auto &exchange : row.exchanges) {
            write(exchange.written);
            EXPECT_EQ(payloads(answers), exchange.answers) << row.name;
            EXPECT_EQ(payloads(status), exchange.status) << row.name;
        }
        EXPECT_EQ(trainer->receivedCommands(), row.recorded) << row.name;
    }
}

TEST_F(SimulatedTrainerTest, SwallowedAnswersAreStillRecorded)
{
    listen();
    // The swallowed commands still take effect: control is held, since the power target after them
    // succeeds. The swallowed start loses its status 0x04 as well, so 0x08 is the first one heard.
    trainer->setIgnoreNextResponses(2);
    write({0x00});
    write({0x07});
    write({0x05, 0x64, 0x00});
    EXPECT_EQ(payloads(answers), (std::vector<Bytes>{{0x80, 0x05, 0x01}}));
    EXPECT_EQ(payloads(status), (std::vector<Bytes>{{0x08, 0x64, 0x00}}));
    EXPECT_EQ(trainer->receivedCommands().size(), 3u);
    EXPECT_EQ(trainer->ignoreNextResponses(), 0);
    EXPECT_EQ(trainer->trace().back(), TraceEvent::controlResponse(0x05, 0x01));
}

TEST_F(SimulatedTrainerTest, SlowAnswersPileUp)
{
    listen();
    trainer->setResponseDelay(3s);
    write({0x00});
    write({0x05, 0x64, 0x00});
    write({0x05, 0xC8, 0x00});
    EXPECT_EQ(trainer->maxOutstandingCommands(), 3);
    clock.advance(2999ms);
    EXPECT_TRUE(payloads(answers).empty());
    clock.advance(1ms);
    // Each answer carries the outcome decided when its command arrived.
    EXPECT_EQ(payloads(answers),
              (std::vector<Bytes>{{0x80, 0x00, 0x01}, {0x80, 0x05, 0x01}, {0x80, 0x05, 0x01}}));
    // One command is outstanding now, yet the value stays at 3: it is a peak and not the current
    // number.
    write({0x07});
    EXPECT_EQ(trainer->maxOutstandingCommands(), 3);
    clock.advance(3s);
}

TEST_F(SimulatedTrainerTest, FailedWritesAreNeitherRecordedNorAnswered)
{
    listen();
    trainer->setFailWrites(true);
    EXPECT_EQ(bleErrorOf([&] { write({0x00}); }), BLEError::disconnected("simulated write error"));
    EXPECT_TRUE(trainer->receivedCommands().empty());
    EXPECT_TRUE(payloads(answers).empty());
    // Although the error is of the disconnected kind, the link stayed up: once the flag is
    // cleared, the next write works without a new attach.
    trainer->setFailWrites(false);
    write({0x00});
    EXPECT_EQ(payloads(answers).size(), 1u);
}

TEST_F(SimulatedTrainerTest, LostControlIsAnnouncedAndRefusesCommands)
{
    listen();
    write({0x00});
    // Announces the loss with status 0xFF. The power target after it is refused with 0x05 and
    // sends no status of its own, so 0xFF stands alone.
    trainer->loseControl(true);
    write({0x05, 0x64, 0x00});
    EXPECT_EQ(payloads(status), std::vector<Bytes>{{0xFF}});
    EXPECT_EQ(payloads(answers), (std::vector<Bytes>{{0x80, 0x00, 0x01}, {0x80, 0x05, 0x05}}));
    trainer->loseControl(false);
    EXPECT_TRUE(payloads(status).empty());
}

TEST_F(SimulatedTrainerTest, ADropTakesControlAway)
{
    listen();
    write({0x00});
    trainer->simulateDrop();
    trainer->setReachable(true);
    // The earlier streams ended with the drop, so they are subscribed anew. Reconnecting does not
    // bring control back: a target is refused until 0x00 has been written again.
    listen();
    write({0x05, 0x64, 0x00});
    EXPECT_EQ(payloads(answers), (std::vector<Bytes>{{0x80, 0x05, 0x05}}));
    write({0x00});
    write({0x05, 0x64, 0x00});
    EXPECT_EQ(payloads(answers), (std::vector<Bytes>{{0x80, 0x00, 0x01}, {0x80, 0x05, 0x01}}));
}

TEST_F(SimulatedTrainerTest, AnswersStillDueEndWithTheTrainer)
{
    listen();
    trainer->setResponseDelay(1h);
    write({0x00});
    EXPECT_EQ(clock.pendingSleeps(), 1u);
    // Gives up the test's pointer and so destroys the trainer; this is not the trainer's reset
    // command. The answer due in an hour must neither keep the trainer alive nor leave its sleep
    // on the clock, and runPending lets the abandoned wait finish.
    trainer.reset();
    runtime::runPending();
    EXPECT_EQ(clock.pendingSleeps(), 0u);
    EXPECT_TRUE(simtest::drain(answers).ended);
}

TEST_F(SimulatedTrainerTest, TakingCommandsEmptiesTheList)
{
    listen();
    write({0x00});
    write({0x07});
    EXPECT_EQ(trainer->takeReceivedCommands(),
              (std::vector{FTMSCommand::requestControl(), FTMSCommand::start()}));
    EXPECT_TRUE(trainer->receivedCommands().empty());
    trainer->setReceivedCommands({FTMSCommand::reset()});
    EXPECT_EQ(trainer->takeReceivedCommands(), std::vector{FTMSCommand::reset()});
}

TEST_F(SimulatedTrainerTest, EveryEncodedCommandDecodesToItself)
{
    const core::blecodec::Simulation grade{-2.5, 4.25, 0.004, 0.51};
    // The comparison is exact, so the values have to lie on steps that the encoding can carry.
    // Some sit at its limits: 32767 is the largest signed 16-bit power, and 25.5 as a narrow
    // resistance is 255 tenths, the most one byte holds.
    const FTMSCommand commands[] = {
        FTMSCommand::requestControl(),
        FTMSCommand::reset(),
        FTMSCommand::start(),
        FTMSCommand::stop(),
        FTMSCommand::pause(),
        FTMSCommand::spinDown(),
        FTMSCommand::setTargetPower(250),
        FTMSCommand::setTargetPower(-1),
        FTMSCommand::setTargetPower(32767),
        FTMSCommand::setTargetResistance(25.3, true),
        FTMSCommand::setTargetResistance(-3.2, true),
        FTMSCommand::setTargetResistance(12.7, false),
        FTMSCommand::setTargetResistance(25.5, false),
        FTMSCommand::setSimulation(grade),
        FTMSCommand::setSimulation({0, -12.34, 0.0255, 2.55}),
    };
    for (const auto &command : commands) {
        const auto bytes = FTMS::encode(command);
        EXPECT_EQ(SimulatedTrainer::decode(bytes), command) << ::testing::PrintToString(bytes);
    }
    // Parameters past the needed bytes are ignored; 0x13's is not looked at.
    EXPECT_EQ(SimulatedTrainer::decode(Bytes{0x05, 0x64, 0x00, 0x99}), FTMSCommand::setTargetPower(100));
    EXPECT_EQ(SimulatedTrainer::decode(Bytes{0x13, 0x02}), FTMSCommand::spinDown());
    EXPECT_EQ(SimulatedTrainer::decode(Bytes{}), std::nullopt);
}

TEST_F(SimulatedTrainerTest, IndoorBikeDataPackets)
{
    listen();
    // Speed goes out in hundredths and cadence in half turns per minute: 30 becomes 3000 (0x0BB8)
    // and 90 becomes 180 (0x00B4), followed by 250 (0x00FA) and 140 (0x8C). The first two bytes
    // flag which fields are present.
    EXPECT_EQ(emitted(250, 90, 30, 140), (Bytes{0x44, 0x02, 0xB8, 0x0B, 0xB4, 0x00, 0xFA, 0x00, 0x8C}));
    // The lowest flag bit works the other way round: when set, it says that speed is absent. That
    // is why a packet without any field starts with 0x01.
    EXPECT_EQ(emitted(std::nullopt, std::nullopt, std::nullopt, std::nullopt), (Bytes{0x01, 0x00}));
    EXPECT_EQ(emitted(-5, std::nullopt, std::nullopt, 300), (Bytes{0x41, 0x02, 0xFB, 0xFF, 0xFF}));
    trainer->setUndeclaredBytes({0xAA, 0xBB});
    EXPECT_EQ(emitted(std::nullopt, std::nullopt, std::nullopt, std::nullopt),
              (Bytes{0x01, 0x00, 0xAA, 0xBB}));

    trainer->setUndeclaredBytes({});
    // Puts a word at byte 6 that counts 0.5 per step: 85 / 0.5 = 170 = 0xAA. Flags and power fill
    // bytes 0 to 3, and bytes 4 and 5 are padded with zero. No flag announces the word, so the
    // codec finds no cadence while rpm does.
    trainer->setHiddenCadence(HiddenField{6, 0.5});
    const auto hidden = emitted(200, 85, std::nullopt, std::nullopt);
    EXPECT_EQ(hidden, (Bytes{0x41, 0x00, 0xC8, 0x00, 0x00, 0x00, 0xAA, 0x00}));
    EXPECT_EQ(trainer->hiddenCadence()->rpm(hidden), 85);
    EXPECT_EQ(FTMS::parseIndoorBikeData(hidden)->cadence_rpm, std::nullopt);
    // Undeclared bytes under the hidden word are overwritten; the rest stay.
    trainer->setUndeclaredBytes({1, 2, 3, 4, 5});
    EXPECT_EQ(emitted(200, 85, std::nullopt, std::nullopt),
              (Bytes{0x41, 0x00, 0xC8, 0x00, 1, 2, 0xAA, 0x00, 5}));
}

TEST_F(SimulatedTrainerTest, NumbersWithoutAPacketFormAreRefusedAndNothingIsSent)
{
    listen();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(trainer->emitReading(100, nan, 30, 120), std::invalid_argument);
    EXPECT_THROW(trainer->emitReading(100, 90, inf, 120), std::invalid_argument);
    EXPECT_THROW(trainer->emitCrank(nan, 100), std::invalid_argument);
    // With power as the sole field, it takes bytes 2 and 3, so a word starting at 3 would
    // overwrite its high byte.
    trainer->setHiddenCadence(HiddenField{3, 0.5}); // over the power field
    EXPECT_THROW(trainer->emitReading(200, 85, std::nullopt, std::nullopt), std::invalid_argument);
    trainer->setHiddenCadence(HiddenField{6, 0});
    EXPECT_THROW(trainer->emitReading(200, 85, std::nullopt, std::nullopt), std::invalid_argument);
    // Covers all the refused emitReading calls above: the error has to come before anything goes
    // out.
    EXPECT_TRUE(payloads(bikeData).empty());
    EXPECT_THROW(trainer->setResistanceRange({0, nan, 1}), std::invalid_argument);
    EXPECT_EQ(trainer->resistanceRange(), (ValueRange{0, 25, 0.1}));
    // A huge finite value saturates instead of overflowing.
    trainer->setHiddenCadence(std::nullopt);
    EXPECT_EQ(emitted(std::nullopt, 1e300, std::nullopt, std::nullopt), (Bytes{0x05, 0x00, 0xFF, 0xFF}));
}

TEST_F(SimulatedTrainerTest, CrankPacketsAdvanceTheCounters)
{
    listen();
    auto cps = subscribe(*trainer, BLEService::cyclingPower(), BLECharacteristic::cyclingPowerMeasurement());
    auto csc = subscribe(*trainer, BLEService::cyclingSpeedCadence(), BLECharacteristic::cscMeasurement());
    // One turn at 90 per minute takes 60 / 90 * 1024 = 682.67 ticks, rounded to 683 = 0x02AB. With
    // cadence 0 the counters stand still and just the power changes, from 200 to 210.
    trainer->emitCrank(90, 200);
    trainer->emitCrank(0, 210);
    EXPECT_EQ(payloads(cps), (std::vector<Bytes>{{0x20, 0x00, 0xC8, 0x00, 0x01, 0x00, 0xAB, 0x02},
                                                 {0x20, 0x00, 0xD2, 0x00, 0x01, 0x00, 0xAB, 0x02}}));
    EXPECT_EQ(payloads(csc),
              (std::vector<Bytes>{{0x02, 0x01, 0x00, 0xAB, 0x02}, {0x02, 0x01, 0x00, 0xAB, 0x02}}));

    // The codecs read them back; the time wraps at 65536.
    for (int i = 0; i < 100; ++i)
        trainer->emitCrank(60, 40000);
    const auto lastPower = payloads(cps).back();
    const auto measurement = core::blecodec::CyclingPower::parseMeasurement(lastPower);
    ASSERT_TRUE(measurement);
    EXPECT_EQ(measurement->power_w, 32767);
    EXPECT_EQ(measurement->crankRevolutions, 101);
    // The first turn ended at 683 and a hundred turns at 60 per minute add 1024 each: 683 + 102400
    // = 103083, which wraps to 37547. The revolutions come to 1 + 100, since the call with cadence
    // 0 added none.
    EXPECT_EQ(measurement->crankEventTime1024, static_cast<std::uint16_t>(683 + 100 * 1024));
    const auto wheel = core::blecodec::CSC::parse(payloads(csc).back());
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->crankRevolutions, 101);
    EXPECT_EQ(wheel->wheelRevolutions, std::nullopt);

    // Without those services nobody hears them.
    trainer = make(true, false, false);
    attach(*trainer);
    EXPECT_FALSE(trainer->serviceIDs().contains(BLEService::cyclingPower()));
    EXPECT_FALSE(trainer->serviceIDs().contains(BLEService::cyclingSpeedCadence()));
}

TEST_F(SimulatedTrainerTest, PublishedValuesReadBackThroughTheCodec)
{
    attach(*trainer);
    EXPECT_EQ(FTMS::parseMachineFeature(read(BLECharacteristic::fitnessMachineFeature())), kFeatures);
    EXPECT_EQ(FTMS::parsePowerRange(read(BLECharacteristic::supportedPowerRange())),
              (ValueRange{0, 2000, 1}));
    EXPECT_EQ(read(BLECharacteristic::supportedResistanceRange()),
              (Bytes{0x00, 0x00, 0xFA, 0x00, 0x01, 0x00}));
    // Updates the published value on the open connection. The range goes out in tenths, so 100
    // becomes 1000 (0x03E8) and the step becomes 10.
    trainer->setResistanceRange({0, 100, 1});
    EXPECT_EQ(read(BLECharacteristic::supportedResistanceRange()),
              (Bytes{0x00, 0x00, 0xE8, 0x03, 0x0A, 0x00}));
    EXPECT_EQ(FTMS::parseResistanceRange(read(BLECharacteristic::supportedResistanceRange())),
              (ValueRange{0, 100, 1}));
    const auto information = [&](const core::blecodec::BLEUUID &characteristic) {
        const auto bytes =
            runtime::syncWait(trainer->read(BLEService::deviceInformation(), characteristic, {}));
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(information(BLECharacteristic::manufacturerName()), "TALDO");
    EXPECT_EQ(information(BLECharacteristic::modelNumber()), "Simulated Zidezed");

    // Every name of either table, and names no table knows.
    const MachineFeature everything{
        {"avg_speed", "cadence", "total_distance", "resistance_level", "expended_energy", "heart_rate",
         "elapsed_time", "power"},
        {"resistance", "power", "simulation", "wheel_circumference", "spin_down"}};
    EXPECT_EQ(FTMS::parseMachineFeature(SimulatedTrainer::encodeFeature(everything)), everything);
    // Unknown names set no bit and raise no error, so the value keeps its eight bytes, all zero.
    EXPECT_EQ(SimulatedTrainer::encodeFeature({{"warp"}, {"teleport"}}), Bytes(8, 0));
    // Scaled by 10 and sent low byte first: -40 becomes -400 (0xFE70), 40 becomes 400 (0x0190) and
    // 0.5 becomes 5.
    EXPECT_EQ(SimulatedTrainer::encodeRange({-40, 40, 0.5}, 10), (Bytes{0x70, 0xFE, 0x90, 0x01, 0x05, 0x00}));
}

TEST_F(SimulatedTrainerTest, EmittedPayloadsReadBackThroughTheCodec)
{
    listen();
    struct Row
    {
        std::optional<std::int64_t> power;
        std::optional<double> cadence;
        std::optional<double> speed;
        std::optional<std::int64_t> hr;
    };
    for (const Row row : {Row{250, 90, 30, 140}, Row{0, 0, 0, 0}, Row{-20, 62.5, 12.34, std::nullopt},
                          Row{std::nullopt, 120, std::nullopt, 255}, Row{1999, std::nullopt, 65.5, 60}}) {
        const auto data = FTMS::parseIndoorBikeData(emitted(row.power, row.cadence, row.speed, row.hr));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->power_w, row.power);
        // The packet can carry half turns, but the codec returns whole ones: 62.5 is sent as 125
        // halves and read back as 63.
        EXPECT_EQ(data->cadence_rpm, row.cadence ? std::optional(std::round(*row.cadence)) : std::nullopt);
        EXPECT_EQ(data->speed_kmh, row.speed);
        EXPECT_EQ(data->hr_bpm, row.hr);
    }
    trainer->setUndeclaredBytes({0x10, 0x20, 0x30});
    const auto packet = emitted(250, 90, 30, 140);
    // The declared length is what the flags account for: 2 bytes each for flags, speed, cadence
    // and power, and 1 for heart rate. The three undeclared bytes come on top, giving 12.
    EXPECT_EQ(FTMS::indoorBikeDataDeclaredLength(packet), 9);
    EXPECT_EQ(packet.size(), 12u);

    write({0x00});
    write({0x05, 0x2C, 0x01});
    write({0x07});
    for (const auto &answer : payloads(answers)) {
        const auto response = FTMS::parseControlResponse(answer);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->result, ControlResult::success);
    }
    trainer->loseControl(true);
    const auto statuses = payloads(status);
    // Requesting control sends no status, so three are left: target power 0x012C = 300, started,
    // and control lost.
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(FTMS::parseMachineStatus(statuses[0]), MachineStatus{MachineStatus::TargetPower{300}});
    EXPECT_EQ(FTMS::parseMachineStatus(statuses[1]), MachineStatus{MachineStatus::Started{}});
    EXPECT_EQ(FTMS::parseMachineStatus(statuses[2]), MachineStatus{MachineStatus::ControlLost{}});
}

} // namespace
} // namespace taldo::ble
