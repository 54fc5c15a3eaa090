/*
 * Builds what the athlete can ride today using cached data alone: the open structured sessions of
 * the day, and a free ride program filled with the athlete's own thresholds and zones. Both paths
 * read the thresholds through cachedThresholds and take the FTP from them. Missing cache entries
 * lead to emptier results, not to errors.
 */
#include "app/models/AppModel.h"

#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerSessionsOut.h"
#include "app/support/LocalDate.h"
#include "core/program/LiveRules.h"

#include <array>

namespace taldo::app {

namespace {

// The first table of the kind for the bike, else of the kind for anything.
std::vector<core::Zone> zoneTable(const std::optional<api::ProfileZonesOut> &zones, std::string_view kind)
{
    if (!zones)
        return {};
    // Two passes, because a bike table must win even when another table of the same kind stands
    // before it.
    const api::ProfileZoneTableOut *chosen = nullptr;
    for (const auto &table : zones->zones)
        if (table.kind == kind && table.discipline == "bike") {
            chosen = &table;
            break;
        }
    if (!chosen)
        for (const auto &table : zones->zones)
            if (table.kind == kind) {
                chosen = &table;
                break;
            }
    // Stays empty if no table of the kind exists. A zone without a lower bound starts at 0, while
    // a missing upper bound is passed on as it is.
    std::vector<core::Zone> out;
    if (chosen)
        for (const auto &zone : chosen->zones)
            out.push_back(core::Zone{zone.name, zone.lo.value_or(0), zone.hi});
    return out;
}

std::optional<double> ftpOf(const std::vector<core::ThresholdUsed> &thresholds)
{
    for (const auto &threshold : thresholds)
        if (threshold.metric == "ftp")
            return threshold.value;
    return std::nullopt;
}

} // namespace

std::string AppModel::isoDay(core::Instant at) { return LocalDate::isoDay(at); }

// Returns at most one value per metric, in the fixed order of the list below, not in the order of
// the cache.
QCoro::Task<std::vector<core::ThresholdUsed>> AppModel::cachedThresholds() const
{
    const auto entry = co_await cached<api::ThresholdsOut>("thresholds");
    std::vector<core::ThresholdUsed> out;
    if (!entry)
        co_return out;
    for (const std::string_view metric : std::array<std::string_view, 5>{"ftp", "cp", "wprime", "lthr", "hr_max"}) {
        // Starts empty for each metric; the bike entry is tried first, then the first entry of any
        // discipline.
        const api::ThresholdEntry *chosen = nullptr;
        for (const auto &item : entry->items)
            if (item.metric == metric && item.discipline == "bike") {
                chosen = &item;
                break;
            }
        if (!chosen)
            for (const auto &item : entry->items)
                if (item.metric == metric) {
                    chosen = &item;
                    break;
                }
        // The entry is chosen before its value is checked: a bike entry with nothing in force
        // drops the metric, even if another discipline has a value.
        if (!chosen || !chosen->in_force)
            continue;
        const api::ThresholdValue &value = *chosen->in_force;
        out.push_back(core::ThresholdUsed{std::string(metric), value.value, value.unit, value.effective_from,
                                          value.origin, value.source});
    }
    co_return out;
}

QCoro::Task<std::vector<TodaySession>> AppModel::todaySessions() const
{
    const auto entry = co_await cached<api::TrainerSessionsOut>("trainer.sessions");
    std::vector<TodaySession> out;
    if (!entry)
        co_return out;
    // The local store may hold other days too, so the date is compared as ISO text with today's.
    const std::string today = isoDay(m_env.clock->wall());
    const auto thresholds = co_await cachedThresholds();
    const std::optional<double> ftp = ftpOf(thresholds);
    for (const auto &item : entry->items) {
        if (item.date != today || !item.structured || item.done)
            continue;
        // The FTP is part of the key, so a program cached for another FTP is not found. The
        // session is then still listed, just without a program.
        auto program = co_await cached<core::TrainerProgram>(sync::PullWorker::programKey(item.id, ftp));
        // The athlete's session name comes first, then the program's title, then a plain word.
        // This must precede the next line, which moves the program away.
        std::string title = item.name ? *item.name : program ? program->title : std::string("Sesión");
        out.push_back(TodaySession{item.id, std::move(title), item.duration_s, std::move(program)});
    }
    co_return out;
}

// Works with an empty cache as well: the program then has no FTP, thresholds or zones, but still
// its title, date and default rules.
QCoro::Task<core::TrainerProgram> AppModel::freeRideProgram() const
{
    const auto zones = co_await cached<api::ProfileZonesOut>("zones");
    auto thresholds = co_await cachedThresholds();
    core::TrainerProgram program;
    program.kind = "free";
    program.title = "Libre";
    program.on = isoDay(m_env.clock->wall());
    // Read before the next line moves the thresholds into the program; afterwards the FTP could no
    // longer be found in them.
    program.ftp_used_w = ftpOf(thresholds);
    program.thresholds = std::move(thresholds);
    program.power_zones = zoneTable(zones, "power");
    program.hr_zones = zoneTable(zones, "hr");
    program.power_zones_model = "manual";
    program.hr_zones_model = "manual";
    program.rules = core::LiveRules::defaults().dictionary();
    co_return program;
}

} // namespace taldo::app
