/*
 * Checks sensor slots, a kind plus a number, and the small enums and trainer commands used beside
 * them. A slot can be built with a number above 6, but text is only read for 1 to 6 and writing
 * refuses the rest, so whatever is stored can be read back. The id text, the order and the hash
 * all follow from kind and number.
 */
#include "ble/SensorSlot.h"
#include "ble/DeviceStatus.h"
#include "ble/SensorField.h"
#include "ble/TrainerCommand.h"
#include "ble/Transport.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace taldo::ble {
namespace {

using K = SensorKind;

TEST(SensorSlot, IdsAndConstruction)
{
    EXPECT_EQ(SensorSlot(K::power, 2).id(), "power_2");
    // Number 1 is written without a suffix, so the plain kind name and the first slot are the same
    // id.
    EXPECT_EQ(SensorSlot(K::power, 1).id(), "power");
    // Zero is taken as 1 when constructing, although the text power_0 is refused below.
    EXPECT_EQ(SensorSlot(K::power, 0), SensorSlot::power);
    EXPECT_EQ(SensorSlot(K::heart_rate, 6).description(), "heart_rate_6");
    EXPECT_TRUE(SensorSlot::isMulti(K::heart_rate));
    EXPECT_FALSE(SensorSlot::isMulti(K::cadence));
}

TEST(SensorSlot, FromId)
{
    // Kind names contain underscores themselves, so core_temp has to be recognised whole before a
    // number is looked for. The suffix must be plain ASCII digits worth 1 to 6: a leading zero
    // passes (06 is 6), while signs, spaces, other scripts and a number too large for 64 bits give
    // no slot. The spellings heart_rate2 and heart_rate_alt both lead to the second strap.
    const std::vector<std::pair<std::string, std::optional<SensorSlot>>> cases{
        {"core_temp", SensorSlot(K::core_temp, 1)},
        {"core_temp_2", SensorSlot(K::core_temp, 2)},
        {"core", std::nullopt},
        {"temp_2", std::nullopt},
        {"power_0", std::nullopt},
        {"power_7", std::nullopt},
        {"power_", std::nullopt},
        {"power_a", std::nullopt},
        {"power_+2", std::nullopt},
        {"power_-2", std::nullopt},
        {"power_ 2", std::nullopt},
        {"power_\xd9\xa2", std::nullopt}, // ARABIC-INDIC DIGIT TWO
        {"power_99999999999999999999", std::nullopt},
        {"power_06", SensorSlot(K::power, 6)},
        {"power_1", SensorSlot(K::power, 1)},
        {"trainer_3", SensorSlot(K::trainer, 3)},
        {"heart_rate2", SensorSlot(K::heart_rate, 2)},
        {"heart_rate_alt", SensorSlot(K::heart_rate, 2)},
        {"heart_rate_2", SensorSlot(K::heart_rate, 2)},
        {"HEART_RATE", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SensorSlot::fromId(text), expected) << text;
}

TEST(SensorSlot, NextFreeSlot)
{
    // The lowest gap is filled: with 1, 2 and 4 taken the answer is 3, not 5.
    EXPECT_EQ(SensorSlot::next(K::power, {SensorSlot(K::power, 1), SensorSlot(K::power, 2), SensorSlot(K::power, 4)}),
              SensorSlot(K::power, 3));
    EXPECT_EQ(SensorSlot::next(K::power, {}), SensorSlot::power);
    std::vector<SensorSlot> straps;
    for (int i = 1; i <= 6; ++i)
        straps.emplace_back(K::heart_rate, i);
    // All six numbers are taken, so there is no slot to give.
    EXPECT_EQ(SensorSlot::next(K::heart_rate, straps), std::nullopt);
    // The trainer has a single slot to hand out, so one in use already exhausts it.
    EXPECT_EQ(SensorSlot::next(K::trainer, {SensorSlot::trainer}), std::nullopt);
    EXPECT_EQ(SensorSlot::next(K::cadence, {SensorSlot::power, SensorSlot::trainer}), SensorSlot::cadence);
    // A taken number outside 1 to 6 blocks nothing, and the first slot is still free.
    EXPECT_EQ(SensorSlot::next(K::power, {SensorSlot(K::power, 9)}), SensorSlot::power);
}

TEST(SensorSlot, OrderAndHash)
{
    std::vector<SensorSlot> sorted{SensorSlot(K::power, 2), SensorSlot::room_temp, SensorSlot::trainer,
                                   SensorSlot::heart_rate, SensorSlot::power};
    std::sort(sorted.begin(), sorted.end());
    // Kinds follow their own fixed order, not the alphabet, and the number decides within a kind.
    const std::vector<SensorSlot> expected{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power,
                                           SensorSlot(K::power, 2), SensorSlot::room_temp};
    EXPECT_EQ(sorted, expected);
    // Numbers 0 and 1 make equal slots, so their hashes must agree or a hash table would hold the
    // same slot twice.
    EXPECT_EQ(std::hash<SensorSlot>{}(SensorSlot(K::power, 1)), std::hash<SensorSlot>{}(SensorSlot(K::power, 0)));
}

TEST(SensorSlot, Json)
{
    using namespace core::json;
    EXPECT_EQ(decodeText<SensorSlot>(R"("power_2")"), SensorSlot(K::power, 2));
    EXPECT_EQ(encodeText(SensorSlot(K::power, 2)), R"("power_2")");
    EXPECT_EQ(encodeText(SensorSlot(K::power, 6)), R"("power_6")");
    EXPECT_EQ(decodeText<SensorSlot>(encodeText(SensorSlot(K::power, 6))), SensorSlot(K::power, 6));
    try {
        decodeText<SensorSlot>(R"("power_9")");
        FAIL();
    } catch (const DecodeError &e) {
        EXPECT_STREQ(e.what(), "unknown sensor slot power_9");
    }
    EXPECT_THROW(decodeText<SensorSlot>("3"), DecodeError);
    // A slot that would not read back is refused rather than written.
    try {
        // Number 7 can be constructed, so the check has to happen on writing.
        encodeText(SensorSlot(K::power, 7));
        FAIL();
    } catch (const EncodeError &e) {
        EXPECT_STREQ(e.what(), "unknown sensor slot power_7");
    }
}

TEST(Vocabulary, EnumTextsAndJson)
{
    using namespace core::json;
    EXPECT_EQ(core::parseEnum<SensorKind>("room_temp"), K::room_temp);
    // Enum texts are matched exactly, including case.
    EXPECT_EQ(core::parseEnum<SensorKind>("Room_temp"), std::nullopt);
    EXPECT_EQ(encodeText(Transport::broadcast), R"("broadcast")");
    EXPECT_EQ(decodeText<DeviceStatus>(R"("reconnecting")"), DeviceStatus::reconnecting);
    EXPECT_THROW(decodeText<DeviceStatus>(R"("gone")"), DecodeError);
    // The text is a JSON number, and enums are read from strings only.
    EXPECT_THROW(decodeText<Transport>("1"), DecodeError);
    EXPECT_EQ(core::parseEnum<SensorField>("humidity_pct"), SensorField::humidity_pct);
    EXPECT_EQ(allSensorKinds().front(), K::trainer);
    // Cadence is looked for under the power service too, because power meters can report crank
    // turns.
    EXPECT_EQ(scanServices(K::cadence),
              (std::vector{core::blecodec::BLEService::cyclingSpeedCadence(), core::blecodec::BLEService::cyclingPower()}));
}

TEST(Vocabulary, TrainerCommandEquality)
{
    EXPECT_EQ(TrainerCommand::setResistance(40), TrainerCommand::setResistance(40));
    // The same number under another command is not equal.
    EXPECT_NE(TrainerCommand::setResistance(40), TrainerCommand::setPower(40));
    EXPECT_EQ(TrainerCommand::stop(), TrainerCommand::stop());
    // Only the last value differs, 0.51 against 0.5, so each simulation parameter has to count.
    EXPECT_NE(TrainerCommand::setSimulation({0, 2, 0.004, 0.51}), TrainerCommand::setSimulation({0, 2, 0.004, 0.5}));
}

} // namespace
} // namespace taldo::ble
