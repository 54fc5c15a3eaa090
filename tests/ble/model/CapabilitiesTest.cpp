/*
 * Checks how Capabilities are read from JSON, written back and compared. The seven booleans are
 * required and everything else is optional; an optional value that is unset is left out on
 * writing, while the quirks are written even when empty. A value of the wrong shape fails the
 * whole decode with DecodeError.
 */
#include "ble/Capabilities.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using namespace core::json;

// Left without its closing brace so that withBooleans() can append further members.
const char *kBooleans = R"({"erg":true,"resistance":false,"simulation":true,"spinDown":false,"cadence":true,
  "power":true,"heartRate":false)";

// A non-empty rest has to start with its own comma, since it continues the open object.
std::string withBooleans(const std::string &rest) { return std::string(kBooleans) + rest + "}"; }

TEST(Capabilities, BooleansAloneDecodeToAnEmptyValueAndWriteBackWithQuirks)
{
    const auto c = decodeText<Capabilities>(withBooleans(""));
    EXPECT_TRUE(c.erg);
    EXPECT_FALSE(c.powerRange || c.resistanceRange || c.manufacturer || c.model || c.cadenceRoute || c.hiddenCadence);
    EXPECT_TRUE(c.quirks.empty());
    // The keys come out in alphabetical order, not in the order they were read.
    EXPECT_EQ(encodeText(c), R"({"cadence":true,"erg":true,"heartRate":false,"power":true,"quirks":[],)"
                             R"("resistance":false,"simulation":true,"spinDown":false})");
}

TEST(Capabilities, FullRoundTrip)
{
    // The quirk is listed twice and collapses to one in the set. The unknown key "future" is
    // ignored, so it does not survive the round trip either.
    const auto text = withBooleans(R"(,"powerRange":{"min":0,"max":2000,"inc":1},
      "resistanceRange":{"min":0,"max":100,"inc":0.1},"manufacturer":"Acme","model":"T1",
      "quirks":["resistance_uint8","resistance_uint8"],"cadenceRoute":"undeclared",
      "hiddenCadence":{"offset":10,"scale":0.5},"future":1)");
    const auto c = decodeText<Capabilities>(text);
    EXPECT_EQ(c.quirks, std::set<std::string>{std::string(Capabilities::resistanceUInt8)});
    EXPECT_EQ(c.cadenceRoute, CadenceRoute::undeclared);
    EXPECT_EQ(c.hiddenCadence, (core::blecodec::HiddenField{10, 0.5}));
    EXPECT_EQ(c.resistanceRange, (core::blecodec::ValueRange{0, 100, 0.1}));
    EXPECT_EQ(decodeText<Capabilities>(encodeText(c)), c);
    EXPECT_NE(encodeText(c).find(R"("quirks":["resistance_uint8"])"), std::string::npos);
}

TEST(Capabilities, QuirkOrderDoesNotMatterButRangesDo)
{
    Capabilities a{.erg = true};
    auto b = a;
    a.quirks = {"x", "a"};
    b.quirks = {"a", "x"};
    EXPECT_EQ(a, b);
    EXPECT_EQ(encodeText(a), encodeText(b));
    // Only the increment differs, 1 against 0.5, and that is enough to make the values unequal.
    a.resistanceRange = core::blecodec::ValueRange{0, 100, 1};
    b.resistanceRange = core::blecodec::ValueRange{0, 100, 0.5};
    EXPECT_NE(a, b);
}

TEST(Capabilities, NullOptionalsAreAbsentAndBadValuesFail)
{
    // An explicit null counts as absent, for the quirks list as well.
    EXPECT_EQ(decodeText<Capabilities>(withBooleans(R"(,"cadenceRoute":null,"quirks":null)")).cadenceRoute,
              std::nullopt);
    // Each text breaks a rule: missing booleans, a range without its increment or given as an
    // array, wrong types, an unknown route, a fractional offset. The last one is spelled out in
    // full because withBooleans() already sets heartRate.
    const std::vector<std::string> bad{
        R"({"erg":true})",
        withBooleans(R"(,"powerRange":{"min":0,"max":2000})"),
        withBooleans(R"(,"powerRange":[0,1,2])"),
        withBooleans(R"(,"manufacturer":3)"),
        withBooleans(R"(,"quirks":"resistance_uint8")"),
        withBooleans(R"(,"quirks":[1])"),
        withBooleans(R"(,"cadenceRoute":"pedal")"),
        withBooleans(R"(,"hiddenCadence":{"offset":1.5,"scale":1})"),
        R"({"erg":true,"resistance":false,"simulation":true,"spinDown":false,"cadence":true,"power":true,"heartRate":null})",
    };
    for (const auto &text : bad)
        EXPECT_THROW(decodeText<Capabilities>(text), DecodeError) << text;
}

} // namespace
} // namespace taldo::ble
