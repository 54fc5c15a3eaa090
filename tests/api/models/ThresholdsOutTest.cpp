#include "api/models/ThresholdsOut.h"

#include "RecordCases.h"

#include <gtest/gtest.h>

namespace taldo::api {
namespace {

using namespace testing;

const Json value = J(R"({"effective_from":"2024-03-01","origin":"test","unit":"W","value":250})");
const Json entry = J(R"({"by_source":{},"discipline":"bike","metric":"ftp"})");

TEST(ThresholdsOut, DecodesAndEncodesByItsKeys)
{
    const Json at = J(R"({"at":"2024-03-05T10:00:00Z","items":[]})");
    const auto items = [&](const Json &e) { return with(at, "/items", Json::array({e})); };
    checkCases<ThresholdsOut>({
        {"no items", at, at},
        {"an empty by_source", items(entry), items(entry)},
        {"without by_source", items(without(entry, "/by_source")), std::nullopt},
        {"by_source null", items(with(entry, "/by_source", nullptr)), std::nullopt},
        {"in_force and taldo null", items(with(with(entry, "/in_force", nullptr), "/taldo", nullptr)),
         items(entry)},
        {"in_force without unit", items(with(entry, "/in_force", without(value, "/unit"))), std::nullopt},
        {"values by source", items(with(entry, "/by_source/tp", with(value, "/source", "tp"))),
         items(with(entry, "/by_source/tp", with(value, "/source", "tp")))},
        {"a value with its activity", items(with(entry, "/in_force", with(value, "/activity_id", "a1"))),
         items(with(entry, "/in_force", with(value, "/activity_id", "a1")))},
    });
}

TEST(ThresholdsOut, AValueWithoutActivityAndSourceHasFourKeys)
{
    const auto decodedValue = decoded<ThresholdValue>(value);
    EXPECT_EQ(decodedValue.activity_id, std::nullopt);
    EXPECT_EQ(decodedValue.source, std::nullopt);
    EXPECT_EQ(core::json::encode(decodedValue).size(), 4u);
}

TEST(ThresholdsOut, BySourceComparesAsAMap)
{
    const Json a = with(with(entry, "/by_source/tp", value), "/by_source/taldo", with(value, "/value", 260));
    const Json b = J(R"({"discipline":"bike","metric":"ftp","by_source":{}})");
    const auto reordered =
        core::json::parse(R"({"by_source":{"taldo":)" + core::json::dump(with(value, "/value", 260)) +
                          R"(,"tp":)" + core::json::dump(value) + R"(},"discipline":"bike","metric":"ftp"})");
    EXPECT_EQ(decoded<ThresholdEntry>(a), decoded<ThresholdEntry>(reordered));
    EXPECT_NE(decoded<ThresholdEntry>(a), decoded<ThresholdEntry>(b));
    EXPECT_NE(decoded<ThresholdEntry>(with(entry, "/taldo", value)),
              decoded<ThresholdEntry>(with(entry, "/taldo", with(value, "/value", 251))));
}

TEST(ThresholdsOut, KeyNames)
{
    EXPECT_EQ(core::json::keys<ThresholdEntry>(),
              (std::vector<std::string>{"by_source", "discipline", "in_force", "metric", "taldo"}));
    EXPECT_EQ(core::json::keys<ThresholdsOut>(), (std::vector<std::string>{"at", "items"}));
}

} // namespace
} // namespace taldo::api
