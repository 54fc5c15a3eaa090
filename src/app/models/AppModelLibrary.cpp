// The library's services of the app model: seeding, the launch check of a
// library workout and the live rules it is compiled with.

#include "app/models/AppModel.h"

#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibrarySeeds.h"
#include "core/support/RecordCoding.h"
#include "sync/LibraryLaunch.h"
#include "sync/Scheduling.h"

#include <QTimeZone>

namespace taldo::app {

QCoro::Task<void> AppModel::seedLibraryIfNeeded()
{
    // Without an open partition there is nowhere to put the workouts or the flag, so the call does
    // nothing.
    if (!m_library || !m_settings)
        co_return;
    const auto library = *m_library;
    const auto settings = *m_settings;
    bool failed = false;
    try {
        // The stored flag decides, not the state of the library: an athlete who deletes all the
        // included workouts does not get them back at the next call.
        const bool seeded = co_await settings.get(std::string(librarySeededKey), false);
        if (seeded)
            co_return;
        const auto stored = co_await library.all();
        // A library that already holds workouts gets none added, yet the flag is still set, so the
        // question is not asked again.
        if (stored.empty())
            for (auto &workout : core::LibrarySeeds::workouts(clock().wall()))
                co_await library.save(std::move(workout));
        co_await settings.set(std::string(librarySeededKey), true);
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed)
        setBanner(BannerLine{"No se pudieron crear los entrenamientos incluidos.", design::ChipTone::bad});
}

QCoro::Task<AppModel::LaunchCheck> AppModel::libraryProgram(core::LibraryWorkout workout)
{
    // Everything taken from the model before the first wait: nothing below
    // touches the model once it has suspended.
    const auto pull = m_pull;
    const auto cache = m_cache;
    const auto clock = m_env.clock;
    // A QCoro task starts running when it is called, so cachedRules reads m_cache now, while the
    // model is surely there. Its result is collected further down.
    auto rulesTask = cachedRules();

    std::optional<double> ftp;
    if (pull)
        ftp = co_await pull->cachedFTP();
    std::optional<api::ThresholdsOut> thresholds;
    std::optional<api::ProfileZonesOut> zones;
    if (cache) {
        // Each record on its own: one that cannot be read counts as absent.
        try {
            if (const auto entry = co_await cache->get<api::ThresholdsOut>("thresholds"))
                thresholds = entry->value;
        } catch (const std::exception &) {
            thresholds.reset();
        }
        try {
            if (const auto entry = co_await cache->get<api::ProfileZonesOut>("zones"))
                zones = entry->value;
        } catch (const std::exception &) {
            zones.reset();
        }
    }
    const auto rules = co_await std::move(rulesTask);
    // The athlete's calendar day in the system time zone, which near midnight can differ from the
    // day in UTC.
    const std::string day = sync::Scheduling::isoDate(clock->wall(), QTimeZone::systemTimeZone());
    try {
        co_return LaunchCheck::ready(sync::LibraryLaunch::program(
            workout, sync::LibraryLaunch::thresholds(ftp, thresholds), rules, zones, day));
    } catch (...) {
        // The exception itself goes into the result, so the caller learns the cause without a
        // throw crossing the wait.
        co_return LaunchCheck::failure(std::current_exception());
    }
}

// The clock function captures m_env.clock and not this, so reading the time does not go through
// the model.
QCoro::Task<AppModel::ScheduleResult> AppModel::scheduleWorkout(core::LibraryWorkout workout, core::Instant date)
{
    LibraryScheduling::Parts parts{m_authState, m_outboxWorker.get(), m_outbox, m_cache, m_pull,
                                   [clock = m_env.clock] { return clock->wall(); }, QTimeZone::systemTimeZone()};
    co_return co_await LibraryScheduling::schedule(std::move(parts), std::move(workout), date);
}

// The live rules come from the first cached key that starts with "program."; further programs are
// not looked at. No cache, no such key, an empty entry or a read that throws each lead to the
// defaults.
QCoro::Task<core::LiveRules> AppModel::cachedRules()
{
    if (!m_cache)
        co_return core::LiveRules::defaults();
    const auto cache = *m_cache;
    std::optional<core::LiveRules> rules;
    try {
        const auto keys = co_await cache.keys("program.");
        if (!keys.empty()) {
            const auto entry = co_await cache.get<core::TrainerProgram>(keys.front());
            if (entry)
                rules = core::LiveRules::fromDictionary(entry->value.rules);
        }
    } catch (const std::exception &) {
        rules.reset();
    }
    co_return rules.value_or(core::LiveRules::defaults());
}

} // namespace taldo::app
