#pragma once

#include "app/support/DropPolicySetting.h"
#include "app/support/MaxEffortSetting.h"
#include "app/support/PausePolicySetting.h"
#include "app/support/PowerSourceSetting.h"
#include "store/SettingsRepository.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace taldo::app {

namespace SettingsKeys {
inline constexpr std::string_view pausePolicy = "ride.pausePolicy";
inline constexpr std::string_view maxEffortMode = "ride.maxEffortMode";
inline constexpr std::string_view powerSource = "ride.powerSource";
inline constexpr std::string_view powerMatch = "ride.powerMatch";
inline constexpr std::string_view dropPolicy = "ride.dropPolicy";
inline constexpr std::string_view audio = "ride.audio";
// Read by the sync engine too.
inline constexpr std::string_view retentionDays = "retention.days";
inline constexpr std::string_view shortcuts = "ride.shortcuts";
inline constexpr std::string_view tileSources = "ride.tileSources";
inline constexpr std::string_view primaryPower = "ride.primaryPower";
inline constexpr std::string_view primaryHR = "ride.primaryHR";
inline constexpr std::string_view roomTempC = "ride.roomTempC";
} // namespace SettingsKeys

// One athlete's ride settings, each kept as its own setting row of the
// partition. A plain value: whoever needs it loads a fresh copy, and a
// screen that changes a field saves the new copy against the one it had,
// which writes only the rows that changed.
struct TrainingPreferences {
    PausePolicySetting pausePolicy = PausePolicySetting::safePower;
    MaxEffortSetting maxEffort;
    PowerSourceSetting powerSource = PowerSourceSetting::trainer;
    bool powerMatch = false;
    DropPolicySetting dropPolicy = DropPolicySetting::keepTimeline;
    bool audio = true;
    std::int64_t retentionDays = 30;
    // Action raw value → key text; starts as defaultShortcuts().
    std::map<std::string, std::string> shortcuts;
    // "power", "cadence" or "hr" → a sensor slot id or "split".
    std::map<std::string, std::string> tileSources;
    std::optional<std::string> primaryPower;
    std::optional<std::string> primaryHR;
    std::optional<double> roomTempC;

    TrainingPreferences();

    // Never fails: a missing row, one that does not decode and a failed read
    // each give that field's default; the other fields are unaffected.
    static QCoro::Task<TrainingPreferences> load(store::SettingsRepository settings);

    // Writes, in field order, each field that differs from `previous`, one
    // row at a time; the first failed write is thrown and ends the save.
    QCoro::Task<void> save(store::SettingsRepository settings, TrainingPreferences previous) const;

    // `loaded` with each field in which this copy differs from `base` taken
    // from this copy: a screen's changes since it had `base`, kept over a
    // load that began before them.
    TrainingPreferences changesOver(const TrainingPreferences &base, TrainingPreferences loaded) const;

    friend bool operator==(const TrainingPreferences &, const TrainingPreferences &) = default;
};

} // namespace taldo::app
