/*
 * Runs TrainingPreferences against a settings store backed by an in-memory database. Raw JSON rows
 * go in through the repository, load() turns them into typed fields, and save() writes back the
 * fields that differ from a baseline object. The fixture is built anew for each test, so rows
 * never pass from one test to another, though they do pile up inside one. The merge test at the
 * end needs no store, as it works on three plain values: the base, the screen's copy and the load.
 */
#include "app/support/ShortcutAction.h"
#include "app/support/TrainingPreferences.h"
#include "core/support/Record.h"
#include "core/support/RecordCoding.h"
#include "runtime/Tasks.h"
#include "store/SettingsRepository.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

class Preferences : public ::testing::Test {
protected:
    // Takes JSON text, not a typed value, so a test can plant a row of the wrong type or shape. A
    // string needs its own quotes inside the raw literal.
    void store(const std::string &key, const std::string &json)
    {
        runtime::syncWait(settings.set(key, core::json::parse(json)));
    }
    // Gives the row as JSON text, so a stored string comes back with its quotes. A missing row and
    // a null one both give nullopt, so this helper can't tell them apart.
    std::optional<std::string> row(const std::string &key)
    {
        const auto value = runtime::syncWait(settings.get<std::optional<core::json::Json>>(key, std::nullopt));
        return value ? std::optional(core::json::dump(*value)) : std::nullopt;
    }
    TrainingPreferences load() { return runtime::syncWait(TrainingPreferences::load(settings)); }

    store::Database db = store::Database::inMemory();
    // Built from db, so it must stay declared after it: members are initialised in declaration
    // order.
    store::SettingsRepository settings{db};
};

TEST_F(Preferences, NoRowsGiveTheDefaults)
{
    const TrainingPreferences loaded = load();
    EXPECT_EQ(loaded, TrainingPreferences());
    EXPECT_EQ(loaded.pausePolicy, PausePolicySetting::safePower);
    EXPECT_EQ(loaded.maxEffort, (MaxEffortSetting{MaxEffortMode::resistance, 40}));
    EXPECT_EQ(loaded.powerSource, PowerSourceSetting::trainer);
    EXPECT_TRUE(loaded.audio);
    EXPECT_EQ(loaded.retentionDays, 30);
    EXPECT_EQ(loaded.shortcuts, defaultShortcuts());
}

// Each row falls back alone: an unknown text, a wrong JSON type or a
// malformed object gives that field's default.
TEST_F(Preferences, RowsReadOneByOne)
{
    struct Case {
        std::string key;
        std::string json;
        std::function<bool(const TrainingPreferences &)> holds;
    };
    // Several keys have a bad and a good value. The two temperatures pin rounding to one decimal:
    // 21.25 is a true tie and goes up to 21.3, where rounding half to even would give 21.2.
    const std::vector<Case> cases{
        {"ride.powerSource", R"("METER")", [](auto &p) { return p.powerSource == PowerSourceSetting::trainer; }},
        {"ride.powerSource", R"("meter")", [](auto &p) { return p.powerSource == PowerSourceSetting::meter; }},
        {"ride.pausePolicy", "5", [](auto &p) { return p.pausePolicy == PausePolicySetting::safePower; }},
        {"ride.pausePolicy", R"("none")", [](auto &p) { return p.pausePolicy == PausePolicySetting::none; }},
        {"ride.dropPolicy", R"("autopause")", [](auto &p) { return p.dropPolicy == DropPolicySetting::autopause; }},
        {"ride.maxEffortMode", R"({"mode":"sim"})",
         [](auto &p) { return p.maxEffort == MaxEffortSetting{MaxEffortMode::resistance, 40}; }},
        {"ride.maxEffortMode", R"({"mode":"sim","value":8})",
         [](auto &p) { return p.maxEffort == MaxEffortSetting{MaxEffortMode::sim, 8}; }},
        {"retention.days", R"("7")", [](auto &p) { return p.retentionDays == 30; }},
        {"retention.days", "7", [](auto &p) { return p.retentionDays == 7; }},
        {"ride.audio", "false", [](auto &p) { return !p.audio; }},
        {"ride.roomTempC", "21.25", [](auto &p) { return p.roomTempC == 21.3; }},
        {"ride.roomTempC", "21.24", [](auto &p) { return p.roomTempC == 21.2; }},
        {"ride.roomTempC", "null", [](auto &p) { return !p.roomTempC; }},
        {"ride.tileSources", R"({"power":"split","hr":"heart_rate2"})",
         [](auto &p) {
             // The stored "heart_rate2" is read as "heart_rate_2", while "split" passes unchanged.
             // Comparing the whole map also shows that no other tile is added.
             return p.tileSources == std::map<std::string, std::string>{{"power", "split"}, {"hr", "heart_rate_2"}};
         }},
        {"ride.shortcuts", "[1]", [](auto &p) { return p.shortcuts == defaultShortcuts(); }},
    };
    // Rows from earlier cases stay in the store, so each predicate must look only at the field of
    // its own key.
    for (const auto &c : cases) {
        store(c.key, c.json);
        EXPECT_TRUE(c.holds(load())) << c.key << " = " << c.json;
    }
}

TEST_F(Preferences, StoredShortcutsOverTheDefaults)
{
    // "lap" replaces a default and adds no entry, while "zoom" is kept though no action has that
    // name: 13 + 1 = 14.
    store("ride.shortcuts", R"({"lap":"K","zoom":"Z"})");
    const auto shortcuts = load().shortcuts;
    EXPECT_EQ(shortcuts.size(), 14u) << "thirteen actions and the unknown pair";
    EXPECT_EQ(shortcuts.at("lap"), "K");
    EXPECT_EQ(shortcuts.at("zoom"), "Z");
    EXPECT_EQ(shortcuts.at("skip"), "S");
}

TEST_F(Preferences, SaveWritesOnlyWhatChanged)
{
    const TrainingPreferences before = load();
    // The second argument is the baseline. Saved against itself, an object leaves the store
    // without rows, so defaults are not written out as if the user had chosen them.
    runtime::syncWait(before.save(settings, before));
    EXPECT_EQ(row("ride.audio"), std::nullopt) << "nothing differs, nothing is written";

    TrainingPreferences after = before;
    after.audio = false;
    after.pausePolicy = PausePolicySetting::stop;
    after.primaryPower = "power_2";
    runtime::syncWait(after.save(settings, before));
    EXPECT_EQ(row("ride.audio"), "false");
    EXPECT_EQ(row("ride.pausePolicy"), R"("stop")");
    EXPECT_EQ(row("ride.primaryPower"), R"("power_2")");
    EXPECT_EQ(row("ride.powerSource"), std::nullopt);
    EXPECT_EQ(load(), after);

    TrainingPreferences cleared = after;
    cleared.primaryPower.reset();
    // Against `after`, which holds "power_2", the emptied field counts as a change, so the old row
    // is overwritten and doesn't come back on the next load.
    runtime::syncWait(cleared.save(settings, after));
    EXPECT_EQ(row("ride.primaryPower"), std::nullopt) << "a null row reads as absent";
    EXPECT_EQ(load().primaryPower, std::nullopt);
}

// A screen's changes since it had `base` stay over a load that began
// before them; every other field is the load's, and a screen that changed
// nothing takes the load whole.
TEST(PreferencesMerge, TheScreensChangesStayOverALateLoad)
{
    const TrainingPreferences base;
    TrainingPreferences mine = base;
    mine.audio = false;
    mine.tileSources["hr"] = "heart_rate_2";
    TrainingPreferences loaded;
    loaded.audio = true;
    loaded.powerMatch = true;
    loaded.retentionDays = 45;
    loaded.tileSources["power"] = "split";

    // Fields are judged against base, not against the load: audio went from true to false here, so
    // false wins, while powerMatch and retentionDays were not touched and take the load's values.
    const TrainingPreferences merged = mine.changesOver(base, loaded);
    EXPECT_FALSE(merged.audio);
    // Maps are not merged key by key: the load's "power" entry is lost because the screen changed
    // "hr".
    EXPECT_EQ(merged.tileSources, mine.tileSources) << "a changed field is taken whole";
    EXPECT_TRUE(merged.powerMatch);
    EXPECT_EQ(merged.retentionDays, 45);
    EXPECT_EQ(base.changesOver(base, loaded), loaded);
}

} // namespace
} // namespace taldo::app
