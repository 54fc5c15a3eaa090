/*
 * Checks how FitDev turns the sources of power, cadence and heart rate into FIT developer fields.
 * A slot key such as "power_2" is split into base and number and then mapped to a field number,
 * name and unit. multiSources and switchedMetrics scan the whole ride to decide which fields are
 * worth writing, devLayout collects them in a fixed order, and recordFields fills that layout for
 * one sample. The protocol version is 2 once the layout has a field, otherwise 1.
 */
#include "core/fit/FitActivity.h"
#include "core/fit/FitDev.h"

#include <gtest/gtest.h>

#include <limits>

namespace taldo::core {
namespace {

// A sample with nothing but a time, so each test shows exactly the readings that matter to it.
FitSample at(std::int64_t t)
{
    FitSample s{};
    s.t = t;
    return s;
}

std::vector<std::int64_t> nums(const FitDev::DevLayout &layout)
{
    std::vector<std::int64_t> out;
    for (const auto &d : layout.descriptions)
        out.push_back(d.num);
    return out;
}

TEST(FitDev, SlotNumber)
{
    // Only digits after the last underscore count as a number, so "power_x" and "power_" stay
    // whole and get slot 1. Leading zeros are dropped, and a number too large for 64 bits stops at
    // INT64_MAX.
    struct Row {
        const char *key;
        FitDev::Slot slot;
    };
    const Row rows[] = {
        {"heart_rate", {"heart_rate", 1}},     {"power_3", {"power", 3}},  {"power_x", {"power_x", 1}},
        {"power_02", {"power", 2}},            {"power_", {"power_", 1}},  {"trainer", {"trainer", 1}},
        {"heart_rate_12", {"heart_rate", 12}}, {"power_99999999999999999999", {"power", INT64_MAX}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FitDev::slotNumber(row.key), row.slot) << row.key;
}

TEST(FitDev, SlotField)
{
    using M = MultiMetric;
    struct Row {
        M metric;
        const char *key;
        std::optional<std::int64_t> num;
        const char *name;
    };
    // Numbered slots map into ranges: power_2 to power_6 start at 10, cadence from power_3 is 21,
    // and heart rates start at 30. Slots past the sixth, unknown keys, other letter case and
    // sources that don't fit the metric have no field.
    const Row rows[] = {
        {M::power, "trainer", 0, "Zidezed Power"},
        {M::power, "power", 1, "Powermeter Power"},
        {M::power, "power_2", 10, "Powermeter Power 2"},
        {M::power, "power_6", 14, "Powermeter Power 6"},
        {M::power, "power_7", {}, ""},
        {M::power, "trainer_2", {}, ""},
        {M::power, "cadence", {}, ""},
        {M::cadence, "trainer", 2, "Zidezed Cadence"},
        {M::cadence, "power", 3, "Powermeter Cadence"},
        {M::cadence, "power_3", 21, "Powermeter Cadence 3"},
        {M::cadence, "cadence", 25, "Sensor Cadence"},
        {M::cadence, "cadence_2", {}, ""},
        {M::hr, "heart_rate", 30, "Heart Rate 1"},
        {M::hr, "heart_rate_6", 35, "Heart Rate 6"},
        {M::hr, "hr", {}, ""},
        {M::hr, "Heart_rate", {}, ""},
        {M::power, "heart_rate", {}, ""},
    };
    for (const auto &row : rows) {
        const auto entry = FitDev::slotField(row.metric, row.key);
        EXPECT_EQ(entry ? std::optional(entry->num) : std::nullopt, row.num) << row.key;
        if (entry) {
            EXPECT_EQ(entry->name, row.name) << row.key;
        }
    }
    // The unit follows the metric and not the source: a power meter's cadence is in rpm.
    EXPECT_EQ(FitDev::slotField(M::cadence, "power_2")->units, "rpm");
    EXPECT_EQ(FitDev::slotField(M::power, "power_2")->type, FitBaseType::uint16);
}

// One source repeats what the normal record field already holds, so it gets no developer field,
// whether it comes from the map or from the fixed members.
TEST(FitDev, SingleSourceGivesNoField)
{
    std::vector<FitSample> byMap(3, at(0));
    for (auto &s : byMap)
        s.power_by = SourceReadings{{"trainer", 200}};
    EXPECT_TRUE(FitDev::multiSources(byMap, MultiMetric::power).empty());
    std::vector<FitSample> byFixed(3, at(0));
    for (auto &s : byFixed)
        s.trainer_power_w = 200;
    EXPECT_TRUE(FitDev::multiSources(byFixed, MultiMetric::power).empty());
    EXPECT_EQ(FitDev::fitProtocol(byFixed), 1);
}

TEST(FitDev, FixedTwoSourceFieldsInDifferentSamples)
{
    FitActivity a{};
    a.samples = {at(0), at(1000)};
    a.samples[0].trainer_power_w = 200;
    a.samples[1].meter_power_w = 190;
    // Sources are counted over the whole ride: the two never appear in the same sample here and
    // still make a pair.
    EXPECT_EQ(FitDev::multiSources(a.samples, MultiMetric::power), (std::vector<std::string>{"trainer", "power"}));
    EXPECT_TRUE(a.hasDualPower());
    EXPECT_FALSE(a.hasDualCadence());
    // Both keys are present even when one has no reading, so a missing value can be told from an
    // unknown source.
    EXPECT_EQ(FitDev::bySlot(a.samples[0], MultiMetric::power),
              (SourceReadings{{"trainer", 200}, {"power", std::nullopt}}));
    // A map, when present, wins over the fixed fields.
    a.samples[0].power_by = SourceReadings{};
    EXPECT_TRUE(FitDev::bySlot(a.samples[0], MultiMetric::power).empty());
}

TEST(FitDev, KeysSortByFieldNumberAndUnknownSlotsDoNotCount)
{
    std::vector<FitSample> samples(2, at(0));
    // The result follows the field numbers 0, 1 and 10, which puts the trainer first, where
    // sorting the keys as text would put it last. power_7 has no field and is dropped.
    samples[0].power_by = SourceReadings{{"power", 1}, {"power_2", 2}, {"trainer", 3}, {"power_7", 4}};
    EXPECT_EQ(FitDev::multiSources(samples, MultiMetric::power),
              (std::vector<std::string>{"trainer", "power", "power_2"}));
    // "power" never has a reading and "power_7" has no field, so only the trainer is left, and one
    // source isn't enough.
    samples[0].power_by = SourceReadings{{"trainer", 3}, {"power_7", 4}, {"power", std::nullopt}};
    EXPECT_TRUE(FitDev::multiSources(samples, MultiMetric::power).empty());
    samples[0].hr_by = SourceReadings{{"heart_rate", 120}, {"hr", 121}};
    samples[1].hr_by = SourceReadings{{"heart_rate_2", 122}};
    EXPECT_EQ(FitDev::multiSources(samples, MultiMetric::hr),
              (std::vector<std::string>{"heart_rate", "heart_rate_2"}));
    samples[0].cadence_by = SourceReadings{{"cadence", 90}, {"trainer", 91}};
    EXPECT_EQ(FitDev::multiSources(samples, MultiMetric::cadence), (std::vector<std::string>{"trainer", "cadence"}));
}

TEST(FitDev, SwitchedMetrics)
{
    std::vector<FitSample> samples(6, at(0));
    // Power changes source at sample 3. Heart rate is only named in even samples, but a gap
    // between equal names isn't a switch, and neither is a sample without a stamp.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SourceStamp src{};
        src.power = i < 3 ? "trainer" : "power";
        if (i % 2 == 0)
            src.hr = "heart_rate";
        src.cadence = "trainer";
        src.speed = i == 5 ? std::optional<std::string>("") : std::nullopt;
        samples[i].src = src;
    }
    samples[4].src.reset();
    EXPECT_EQ(FitDev::switchedMetrics(samples), (std::vector<SourceMetric>{SourceMetric::power}));
    samples[5].src->speed = "trainer";
    samples[2].src->speed = "power";
    samples[1].src->hr = "heart_rate_2";
    // The order is fixed by metric, not by time: heart rate is the first to change, at sample 1,
    // and still comes after power.
    EXPECT_EQ(FitDev::switchedMetrics(samples),
              (std::vector<SourceMetric>{SourceMetric::power, SourceMetric::hr, SourceMetric::speed}));
    EXPECT_EQ((*samples[2].src)[SourceMetric::speed], "power");
}

TEST(FitDev, LayoutOrderAndRecordValues)
{
    std::vector<FitSample> samples(3, at(0));
    samples[0].power_by = SourceReadings{{"trainer", 250}, {"power", 245}};
    samples[0].hr_by = SourceReadings{{"heart_rate", 120}, {"heart_rate_2", 121}};
    samples[0].src = SourceStamp{"trainer", {}, "heart_rate", {}};
    samples[1].src = SourceStamp{"power", {}, {}, {}};
    samples[1].room_c = 20.5;
    // Infinity doesn't count as a reading, so skin temperature gets no field.
    samples[2].skin_c = std::numeric_limits<double>::infinity();
    samples[2].hsi = 1.5;
    const auto layout = FitDev::devLayout(samples);
    // Sources per metric come first (0, 1 and 30, 31), then 4 for the switched power source, 9 for
    // the hsi value and 40 for the room temperature. Heart rate names just one source, so it adds
    // no switch field.
    EXPECT_EQ(nums(layout), (std::vector<std::int64_t>{0, 1, 30, 31, 4, 9, 40}));
    EXPECT_FALSE(layout.hasSkin);
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // \xB0 escape.
    EXPECT_EQ(layout.descriptions.back().units, "\xC2\xB0" "C");
    EXPECT_EQ(FitDev::fitProtocol(samples), 2);

    const std::vector<FitDevice> devices{{"A", "power", {}, {}}, {"B", "trainer", {}, {}}, {"C", "trainer", {}, {}}};
    std::vector<FitDevField> out;
    FitDev::recordFields(layout, samples[0], devices, out);
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], (FitDevField{0, FitBaseType::uint16, 250, 0}));
    EXPECT_EQ(out[3], (FitDevField{31, FitBaseType::uint8, 121, 0}));
    // The source is written as its place in the device list, counted from 1. Two devices are
    // trainers, and the first of them, at place 2, is taken.
    EXPECT_EQ(out[4], (FitDevField{4, FitBaseType::uint8, 2, 0}));
    EXPECT_EQ(out[6], (FitDevField{40, FitBaseType::float32, std::nullopt, 0}));
    // The same vector is used again: each call replaces its contents, so an index keeps its
    // meaning from sample to sample.
    FitDev::recordFields(layout, samples[1], devices, out);
    EXPECT_EQ(out[0].value, std::nullopt);
    EXPECT_EQ(out[4].value, 1);
    EXPECT_EQ(out[6].value, 20.5);
    FitDev::recordFields(layout, samples[2], devices, out);
    EXPECT_EQ(out[4].value, std::nullopt);
}

TEST(FitDev, NothingToDescribe)
{
    std::vector<FitSample> samples(2, at(0));
    const auto layout = FitDev::devLayout(samples);
    EXPECT_TRUE(layout.descriptions.empty());
    // The layout keeps an entry for each of the three metrics even when none has a field, with
    // heart rate last.
    ASSERT_EQ(layout.perSource.size(), 3u);
    EXPECT_EQ(layout.perSource[2].metric, MultiMetric::hr);
    EXPECT_EQ(FitDev::fitProtocol(samples), 1);
}

} // namespace
} // namespace taldo::core
