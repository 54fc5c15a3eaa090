/*
 * Resolves displayed values through fallback chains, because the full session and the downloaded
 * program may each be absent while the calendar entry is always passed. The order differs by
 * value: names and estimates prefer the session, thresholds prefer the program, and the chart
 * prefers the decoded structure. decodeStructure yields the kind of structure that blocks,
 * saveEnabled and libraryCopy take, so a newly loaded session has to pass through it before they
 * can reflect it. Results are returned by value and no state is kept between calls.
 */
#include "app/screens/plan/SessionDetailSections.h"

#include "app/support/WholeNumber.h"
#include "core/program/LiveRules.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"
#include "design/Format.h"
#include "sync/PullWorker.h"

#include <QString>


namespace taldo::app {
namespace {

namespace plan = core::PlanHelpers;

// Goes through QString because its toUpper works on Unicode characters, whereas a byte-wise
// conversion would mishandle accented letters in UTF-8.
std::string upper(const std::string &s) { return QString::fromStdString(s).toUpper().toStdString(); }

// Shared by both threshold sources, whose element types differ. Metric "ftp", value 250, unit "W",
// origin "manual" and no date give "FTP", "250 W" and "manual · solo esta sesión".
SessionDetailSections::ThresholdRow row(const std::string &metric, double value, const std::string &unit,
                                        const std::string &origin, const std::optional<std::string> &since)
{
    return {upper(metric), wholeNumber(value) + " " + unit,
            origin + " · " + (since ? plan::shortDate(*since) : std::string("solo esta sesión"))};
}

// The pointer refers into the caller's optional, so it is valid only while that session lives and
// is not reassigned. Null stands for no session.
const api::PlanEstimate *estimateOf(const std::optional<api::PlanSession> &session)
{
    return session ? &session->estimate : nullptr;
}

} // namespace

std::string SessionDetailSections::title(const api::PlanCalendarPlanned &item,
                                         const std::optional<api::PlanSession> &session)
{
    // Only presence is tested, so a session name that is present but empty still wins over the
    // entry's.
    if (session && session->name)
        return *session->name;
    return item.name.value_or("Sesión");
}

std::optional<std::string> SessionDetailSections::planLine(const api::PlanCalendarPlanned &item)
{
    if (!item.plan_name)
        return std::nullopt;
    return "Plan: " + *item.plan_name;
}

bool SessionDetailSections::availableOffline(const api::PlanCalendarPlanned &item,
                                             const std::set<std::string> &cachedPrograms, std::optional<double> ftp,
                                             bool programLoaded)
{
    return programLoaded || cachedPrograms.contains(sync::PullWorker::programKey(item.id, ftp));
}

SessionDetailSections::Blocks SessionDetailSections::blocks(const api::PlanCalendarPlanned &item,
                                                            const std::optional<core::LocalStructure> &structure,
                                                            const std::optional<core::TrainerProgram> &program,
                                                            std::optional<double> planFtp, bool loading)
{
    // The structure wins even when a program exists too. The program then only supplies its
    // ftp_used_w, which goes ahead of planFtp: 240 against 250 scales the blocks by 240.
    if (structure) {
        const auto ftp = program && program->ftp_used_w ? program->ftp_used_w : planFtp;
        return {plan::blocks(*structure, ftp), std::nullopt};
    }
    if (program)
        return {plan::blocks(*program), std::nullopt};
    // Both fields stay empty here so that the structure is not reported missing while it may still
    // arrive. An entry that is not structured gets its note at once, even during loading.
    if (item.structured && loading)
        return {};
    return {std::nullopt, item.structured ? missingStructure : noStructure};
}

SessionDetailSections::Estimate SessionDetailSections::estimate(const api::PlanCalendarPlanned &item,
                                                                const std::optional<api::PlanSession> &session,
                                                                const std::optional<core::TrainerProgram> &program)
{
    const api::PlanEstimate *e = estimateOf(session);
    Estimate out;
    // The first duration present wins: session estimate, then program total, then calendar entry.
    // Zero counts as a value and does not fall through.
    std::optional<double> duration = e ? e->duration_s : std::nullopt;
    if (!duration && program)
        duration = program->total_s;
    if (!duration)
        duration = item.duration_s;
    if (duration)
        out.duration = design::Format::clock(duration);
    // TSS falls back to the entry's target and skips the program. Intensity has no fallback at all
    // and stays unset unless the session's estimate has it.
    const auto tss = e && e->tss ? e->tss : item.target_tss;
    if (tss)
        out.tss = wholeNumber(*tss);
    if (e && e->intensity)
        out.intensity = core::text::fixed(*e->intensity, 2);
    if (e) {
        out.lines = e->lines;
        for (const auto &missing : e->missing)
            out.missing.push_back("Falta " + missing.text);
    }
    return out;
}

std::vector<SessionDetailSections::ThresholdRow>
SessionDetailSections::thresholds(const std::optional<api::PlanSession> &session,
                                  const std::optional<core::TrainerProgram> &program)
{
    std::vector<ThresholdRow> out;
    // The two sources are not merged: a single program threshold is enough to hide all of the
    // estimate's, so rows from both never mix.
    if (program && !program->thresholds.empty()) {
        for (const auto &t : program->thresholds)
            out.push_back(row(t.metric, t.value, t.unit, t.origin, t.effective_from));
        return out;
    }
    // An empty effective_from becomes nullopt, so that row writes "solo esta sesión" rather than
    // passing an empty string to shortDate.
    if (const api::PlanEstimate *e = estimateOf(session))
        for (const auto &t : e->thresholds)
            out.push_back(row(t.metric, t.value, t.unit, t.origin,
                              t.effective_from.empty() ? std::nullopt : std::optional(t.effective_from)));
    return out;
}

std::optional<std::string> SessionDetailSections::missingThreshold(const std::optional<api::PlanSession> &session,
                                                                   const std::optional<core::TrainerProgram> &program)
{
    // Reuses thresholds so that the notice and the rows agree on what counts as a row. A program
    // missing "ftp" gives no notice if the estimate holds even one threshold.
    if (!thresholds(session, program).empty() || !program || !program->missing)
        return std::nullopt;
    return "Umbral faltante: " + upper(*program->missing) + ".";
}

std::optional<std::string> SessionDetailSections::notes(const std::optional<api::PlanSession> &session)
{
    if (!session || !session->description)
        return std::nullopt;
    const auto text = core::text::trimmed(*session->description);
    // A description of nothing but whitespace ends here, so the caller gets no notes rather than a
    // blank text.
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

std::vector<SessionDetailSections::StepRow>
SessionDetailSections::steps(const std::optional<core::TrainerProgram> &program)
{
    std::vector<StepRow> out;
    if (program)
        for (const auto &step : program->steps)
            out.push_back({step.index, plan::stepTitle(step), plan::stepLabel(step)});
    return out;
}

bool SessionDetailSections::trainEnabled(const api::PlanCalendarPlanned &item, bool busy, bool programLoaded,
                                         bool online, bool signedOut)
{
    // Being busy blocks training in every case. Otherwise one route is enough: a loaded program, a
    // connection with a signed-in user, or an entry without structure, for which freeRide can
    // build a program locally. Offline with nothing loaded, a structured entry gives false and an
    // unstructured one true.
    return !busy && (programLoaded || (online && !signedOut) || !item.structured);
}

bool SessionDetailSections::saveEnabled(const std::optional<core::LocalStructure> &structure, bool libraryOpen)
{
    return structure.has_value() && libraryOpen;
}

std::optional<core::LocalStructure>
SessionDetailSections::decodeStructure(const std::optional<api::PlanSession> &session,
                                       const std::optional<core::LocalStructure> &current)
{
    if (!session || !session->structure || session->structure->empty())
        return current;
    core::json::Json json;
    // JSON is the bridge between the API's structure type and the local one. An encoding failure
    // keeps current, while a decoding failure clears it, so a structure the local type cannot read
    // does not leave an older one in its place.
    try {
        json = core::json::encode(*session->structure);
    } catch (const std::exception &) {
        return current;
    }
    try {
        return core::json::decode<core::LocalStructure>(json);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

core::TrainerProgram SessionDetailSections::freeRide(const std::string &today)
{
    // Steps, thresholds and ftp_used_w are not assigned and keep TrainerProgram's defaults, while
    // the rules are filled explicitly from LiveRules.
    core::TrainerProgram program;
    program.kind = "free";
    program.title = "Rodaje libre";
    program.on = today;
    program.power_zones_model = "manual";
    program.hr_zones_model = "manual";
    program.rules = core::LiveRules::defaults().dictionary();
    return program;
}

core::LibraryWorkout SessionDetailSections::libraryCopy(const api::PlanCalendarPlanned &item,
                                                        const std::optional<api::PlanSession> &session,
                                                        const core::LocalStructure &structure, core::Uuid id,
                                                        core::Instant now)
{
    // The id and the time come from the caller, so equal arguments give equal records. Both
    // timestamps start out the same.
    core::LibraryWorkout w;
    w.id = id;
    // Follows the order of title but ends in a different default, so calling title here would
    // change the saved name of unnamed sessions.
    w.name = session && session->name ? *session->name : item.name.value_or("Sesión TALDO");
    w.description = session ? session->description.value_or("") : "";
    w.sport = "cycling";
    w.structure = structure;
    w.revision = 1;
    // The presence of a protocol id alone decides the tag; the id itself is not copied.
    if (item.protocol_id)
        w.tags = {"test"};
    w.origin = core::WorkoutOrigin::taldo;
    w.created_at = now;
    w.updated_at = now;
    return w;
}

} // namespace taldo::app
