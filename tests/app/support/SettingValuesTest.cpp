/*
 * Pins the texts under which settings and shortcuts are stored, and the labels shown for them.
 * Enum values are parsed from exact raw text, while the maximum-effort setting is read from and
 * written to JSON as a whole. Changing a raw value here means that text already stored no longer
 * parses.
 */
#include "app/support/DropPolicySetting.h"
#include "app/support/MaxEffortSetting.h"
#include "app/support/PausePolicySetting.h"
#include "app/support/PowerSourceSetting.h"
#include "app/support/ShortcutAction.h"
#include "core/support/Record.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

TEST(SettingValues, RawValuesAreExact)
{
    EXPECT_EQ(core::parseEnum<PausePolicySetting>("safePower:50"), PausePolicySetting::safePower);
    // The ":50" belongs to the raw value; the bare name is not a shorter form of it.
    EXPECT_EQ(core::parseEnum<PausePolicySetting>("safePower"), std::nullopt);
    EXPECT_EQ(core::parseEnum<ShortcutAction>("lap"), ShortcutAction::lap);
    EXPECT_EQ(core::parseEnum<ShortcutAction>("Lap"), std::nullopt);
    EXPECT_EQ(core::parseEnum<PowerSourceSetting>("Meter"), std::nullopt);
    EXPECT_EQ(core::parseEnum<DropPolicySetting>("autopause"), DropPolicySetting::autopause);

    EXPECT_EQ(allPowerSources.front(), PowerSourceSetting::meter);
    // The order of the list is checked too, not just its contents.
    EXPECT_EQ((std::vector(allPausePolicies.begin(), allPausePolicies.end())),
              (std::vector{PausePolicySetting::safePower, PausePolicySetting::stop, PausePolicySetting::none}));
    EXPECT_EQ(label(PausePolicySetting::stop), "Detener el revavez");
    EXPECT_EQ(label(PowerSourceSetting::trainer), "Revavez");
    EXPECT_EQ(label(MaxEffortSetting::Mode::sim), "Pendiente simulada (%)");
    EXPECT_EQ(label(DropPolicySetting::keepTimeline), "Mantener el tiempo");
}

TEST(SettingValues, MaxEffortDecodesWholeOrFails)
{
    using core::json::decodeText;
    // An unknown key is ignored, so extra fields do not make a stored value unreadable.
    EXPECT_EQ(decodeText<MaxEffortSetting>(R"({"mode":"sim","value":6,"extra":true})"),
              (MaxEffortSetting{MaxEffortSetting::Mode::sim, 6}));
    // An unknown mode, a missing field or a number written as text each throws; no default is
    // filled in.
    for (const char *bad : {R"({"mode":"erg","value":6})", R"({"mode":"sim"})", R"({"value":6})",
                            R"({"mode":"sim","value":"6"})"})
        EXPECT_THROW(decodeText<MaxEffortSetting>(bad), core::json::DecodeError) << bad;
    // The text is compared exactly, so key order and the whole number written without a decimal
    // point matter.
    EXPECT_EQ(core::json::encodeText(MaxEffortSetting{MaxEffortSetting::Mode::resistance, 40}),
              R"({"mode":"resistance","value":40})");
}

TEST(ShortcutAction, ThirteenDefaults)
{
    const auto defaults = defaultShortcuts();
    ASSERT_EQ(defaults.size(), 13u);
    EXPECT_EQ(defaults.at("togglePause"), "espacio");
    // The command sign followed by a single backslash, which is escaped in the source.
    EXPECT_EQ(defaults.at("sidebar"), "\u2318\\");
    EXPECT_EQ(defaults.at("finish"), "\u2318.");
    EXPECT_EQ(defaults.at("intensityUp"), "\u2191");
    EXPECT_EQ(defaults.at("powerDown"), "\u2190");
    EXPECT_EQ(label(ShortcutAction::intensityUp), "Intensidad +5 %");
    EXPECT_EQ(label(ShortcutAction::intensityDown), "Intensidad \u22125 %") << "a minus sign, not a hyphen";
    EXPECT_EQ(label(ShortcutAction::powerDown), "\u221210 W");
    // The table repeats each raw value beside its action, so this guards against the two drifting
    // apart.
    for (const auto &entry : shortcutTable)
        EXPECT_EQ(core::toString(entry.action), entry.rawValue);
}

} // namespace
} // namespace taldo::app
