/*
 * Moves one athlete's ride settings between the settings store and a plain value. Loading reads
 * the rows one after another and replaces what cannot be read with a default; saving compares
 * field by field with an earlier copy and writes the differences. Merging uses the same comparison
 * to carry a screen's changes over a fresher load. A new field needs a line in load, save and
 * changesOver, while the defaulted equality picks it up by itself.
 */
#include "app/support/TrainingPreferences.h"

#include "app/support/ShortcutAction.h"
#include "core/support/RecordCoding.h"
#include "session/DevicePanel.h"

#include <exception>

namespace taldo::app {

namespace {

// Takes the repository by reference and the key as a view, so both must outlive the task; load
// awaits each call at once.
template <class T>
QCoro::Task<T> readOr(const store::SettingsRepository &settings, std::string_view key, T fallback)
{
    // The await is inside the try as well, because a read can fail after it has been suspended.
    try {
        auto reading = settings.get<T>(std::string(key), fallback);
        co_return co_await std::move(reading);
    } catch (const std::exception &) {
        co_return fallback;
    }
}

template <class T>
QCoro::Task<void> writeIfChanged(const store::SettingsRepository &settings, std::string_view key, const T &value,
                                 const T &previous)
{
    // An optional that was cleared differs from one with a value, so clearing it is written too.
    if (value == previous)
        co_return;
    auto writing = settings.set(std::string(key), value);
    co_await std::move(writing);
}

} // namespace

// The default bindings are set here, so load starts from them before it lays the stored ones on
// top.
TrainingPreferences::TrainingPreferences() : shortcuts(defaultShortcuts()) {}

// The repository is taken by value: the coroutine's own copy lasts through every suspension.
QCoro::Task<TrainingPreferences> TrainingPreferences::load(store::SettingsRepository settings)
{
    using Keys = std::map<std::string, std::string>;
    TrainingPreferences out;

    const std::string pause = co_await readOr<std::string>(settings, SettingsKeys::pausePolicy, "safePower:50");
    // Only "stop" and "none" are told apart; any other text, the fallback included, gives
    // safePower.
    out.pausePolicy = pause == "stop"   ? PausePolicySetting::stop
                      : pause == "none" ? PausePolicySetting::none
                                        : PausePolicySetting::safePower;
    // Built apart: g++ 12 destroys an aggregate temporary of a co_await twice.
    const MaxEffortSetting defaultEffort;
    out.maxEffort = co_await readOr<MaxEffortSetting>(settings, SettingsKeys::maxEffortMode, defaultEffort);
    const std::string source = co_await readOr<std::string>(settings, SettingsKeys::powerSource, "trainer");
    out.powerSource = source == "meter" ? PowerSourceSetting::meter : PowerSourceSetting::trainer;
    out.powerMatch = co_await readOr<bool>(settings, SettingsKeys::powerMatch, false);
    const std::string drop = co_await readOr<std::string>(settings, SettingsKeys::dropPolicy, "keepTimeline");
    out.dropPolicy = drop == "autopause" ? DropPolicySetting::autopause : DropPolicySetting::keepTimeline;
    out.audio = co_await readOr<bool>(settings, SettingsKeys::audio, true);
    out.retentionDays = co_await readOr<std::int64_t>(settings, SettingsKeys::retentionDays, 30);

    // Stored bindings are laid over the defaults; keys naming no action stay.
    const Keys stored = co_await readOr<Keys>(settings, SettingsKeys::shortcuts, {});
    for (const auto &[action, key] : stored)
        out.shortcuts[action] = key;

    const Keys tiles = co_await readOr<Keys>(settings, SettingsKeys::tileSources, {});
    // A caller that saves against the loaded copy compares with the migrated map, so the migration
    // alone causes no write.
    out.tileSources = session::DevicePanel::migrateTileSources(tiles);

    out.primaryPower = co_await readOr<std::optional<std::string>>(settings, SettingsKeys::primaryPower, std::nullopt);
    out.primaryHR = co_await readOr<std::optional<std::string>>(settings, SettingsKeys::primaryHR, std::nullopt);
    const auto room = co_await readOr<std::optional<double>>(settings, SettingsKeys::roomTempC, std::nullopt);
    if (room)
        out.roomTempC = session::DevicePanel::roundRoomTemp(*room);
    co_return out;
}

// The fields are read through this object after each suspension, so it must stay alive and
// unchanged until the task ends. Nothing here undoes rows written before a failure.
QCoro::Task<void> TrainingPreferences::save(store::SettingsRepository settings, TrainingPreferences previous) const
{
    co_await writeIfChanged(settings, SettingsKeys::pausePolicy, pausePolicy, previous.pausePolicy);
    co_await writeIfChanged(settings, SettingsKeys::maxEffortMode, maxEffort, previous.maxEffort);
    co_await writeIfChanged(settings, SettingsKeys::powerSource, powerSource, previous.powerSource);
    co_await writeIfChanged(settings, SettingsKeys::powerMatch, powerMatch, previous.powerMatch);
    co_await writeIfChanged(settings, SettingsKeys::dropPolicy, dropPolicy, previous.dropPolicy);
    co_await writeIfChanged(settings, SettingsKeys::audio, audio, previous.audio);
    co_await writeIfChanged(settings, SettingsKeys::retentionDays, retentionDays, previous.retentionDays);
    co_await writeIfChanged(settings, SettingsKeys::shortcuts, shortcuts, previous.shortcuts);
    co_await writeIfChanged(settings, SettingsKeys::tileSources, tileSources, previous.tileSources);
    co_await writeIfChanged(settings, SettingsKeys::primaryPower, primaryPower, previous.primaryPower);
    co_await writeIfChanged(settings, SettingsKeys::primaryHR, primaryHR, previous.primaryHR);
    co_await writeIfChanged(settings, SettingsKeys::roomTempC, roomTempC, previous.roomTempC);
}

// A three-way merge. With retentionDays 30 in the base, 60 here and 45 loaded, the result is 60;
// had it still been 30 here, the loaded 45 would stay.
TrainingPreferences TrainingPreferences::changesOver(const TrainingPreferences &base, TrainingPreferences loaded) const
{
    const auto keep = [](auto &out, const auto &mine, const auto &was) {
        if (!(mine == was))
            out = mine;
    };
    keep(loaded.pausePolicy, pausePolicy, base.pausePolicy);
    keep(loaded.maxEffort, maxEffort, base.maxEffort);
    keep(loaded.powerSource, powerSource, base.powerSource);
    keep(loaded.powerMatch, powerMatch, base.powerMatch);
    keep(loaded.dropPolicy, dropPolicy, base.dropPolicy);
    keep(loaded.audio, audio, base.audio);
    keep(loaded.retentionDays, retentionDays, base.retentionDays);
    // Maps are compared and taken whole: one changed binding brings this copy's entire map,
    // replacing the loaded one.
    keep(loaded.shortcuts, shortcuts, base.shortcuts);
    keep(loaded.tileSources, tileSources, base.tileSources);
    keep(loaded.primaryPower, primaryPower, base.primaryPower);
    keep(loaded.primaryHR, primaryHR, base.primaryHR);
    keep(loaded.roomTempC, roomTempC, base.roomTempC);
    return loaded;
}

} // namespace taldo::app
