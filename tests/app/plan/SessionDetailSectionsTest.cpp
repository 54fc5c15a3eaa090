/*
 * Checks what each part of the session detail screen shows, and when its buttons work. The
 * functions are fed a calendar entry, and optionally its full session, a trainer program and the
 * athlete's FTP; much of the testing is about which source wins when several hold a value.
 * Sections come back as plain values, so whole results can be compared. The last tests cover
 * decoding the server's structure and building a free ride and a library copy.
 */
#include "app/screens/plan/SessionDetailSections.h"

#include "PlanFixtures.h"
#include "core/program/LiveRules.h"
#include "sync/PullWorker.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using S = SessionDetailSections;
using api::JSONValue;

api::PlanSession session(std::optional<std::string> name = {})
{
    api::PlanSession s;
    s.name = std::move(name);
    return s;
}

// A structure of one 10-minute step at 90 % of FTP, as the server sends it.
std::vector<std::map<std::string, JSONValue>> serverStructure()
{
    // Equal lower and upper bounds make a fixed target and not a range.
    JSONValue::Object target{{"type", "power"}, {"lo", 90}, {"hi", 90}, {"unit", "pct_ftp"}};
    return {{{"kind", "work"}, {"duration_s", 600}, {"target", target}}};
}

// Matches the server structure above: one 600-second work step at 225 W, which is 90 % of an FTP
// of 250 W. The optional argument is the FTP the program was built with.
core::TrainerProgram program(std::optional<double> ftpUsed = {})
{
    core::TrainerProgram p;
    p.kind = "planned";
    p.title = "Umbral";
    p.ftp_used_w = ftpUsed;
    core::ProgramStep step;
    step.kind = "work";
    step.duration_s = 600;
    step.erg_w = 225;
    p.steps = {step};
    p.total_s = 600;
    return p;
}

TEST(SessionDetailSections, HeaderTexts)
{
    auto item = planned("p", "2024-03-13", "Entrada");
    // The name is looked for in the session, then in the entry, and ends at the fixed word
    // "Sesión".
    EXPECT_EQ(S::title(item, session("Completa")), "Completa");
    EXPECT_EQ(S::title(item, session()), "Entrada");
    item.name.reset();
    EXPECT_EQ(S::title(item, std::nullopt), "Sesión");
    EXPECT_FALSE(S::planLine(item));
    item.plan_name = "Base";
    EXPECT_EQ(S::planLine(item), "Plan: Base");

    EXPECT_TRUE(S::availableOffline(item, {}, 250.0, true));
    // Without a loaded program, the key must match both the entry's id and the current FTP. A
    // program stored for 240 W does not count when the FTP is 250 W.
    EXPECT_TRUE(S::availableOffline(item, {sync::PullWorker::programKey("p", 250.0)}, 250.0, false));
    EXPECT_FALSE(S::availableOffline(item, {sync::PullWorker::programKey("p", 240.0)}, 250.0, false));
}

TEST(SessionDetailSections, BlocksSection)
{
    auto structured = planned("p", "2024-03-13");
    structured.structured = true;
    const auto plain = planned("q", "2024-03-13");
    // The session is built in a lambda because its structure has to be set before it is passed on.
    const auto structure = S::decodeStructure(
        [] {
            auto s = session();
            s.structure = serverStructure();
            return s;
        }(),
        std::nullopt);
    ASSERT_TRUE(structure);
    namespace plan = core::PlanHelpers;

    // The chart scales percentages by the program's own FTP, 260 W here, then by the athlete's 250
    // W, and can be drawn with neither.
    EXPECT_EQ(S::blocks(structured, structure, program(260.0), 250.0, false).chart, plan::blocks(*structure, 260.0))
        << "the program's FTP first";
    EXPECT_EQ(S::blocks(structured, structure, program(), 250.0, false).chart, plan::blocks(*structure, 250.0));
    EXPECT_EQ(S::blocks(structured, structure, std::nullopt, std::nullopt, false).chart,
              plan::blocks(*structure, std::nullopt));
    // With no structure the chart is drawn from the program's steps.
    EXPECT_EQ(S::blocks(structured, std::nullopt, program(), 250.0, false).chart, plan::blocks(program()));
    EXPECT_EQ(S::blocks(structured, std::nullopt, std::nullopt, 250.0, true), S::Blocks{}) << "nothing while loading";
    EXPECT_EQ(S::blocks(structured, std::nullopt, std::nullopt, 250.0, false).note,
              "Estructura faltante: sin conexión y sin copia en caché.");
    // An entry that never had a structure says so at once, with no need to wait for loading to
    // end.
    for (const bool loading : {true, false})
        EXPECT_EQ(S::blocks(plain, std::nullopt, std::nullopt, 250.0, loading).note, "Sesión sin estructura.");
}

TEST(SessionDetailSections, EstimateTiles)
{
    auto item = planned("p", "2024-03-13");
    item.duration_s = 5400;
    item.target_tss = 54.5;
    EXPECT_EQ(S::estimate(item, std::nullopt, std::nullopt),
              (S::Estimate{"1:30:00", "55", std::nullopt, {}, {}}))
        << "without a session only the entry's figures, and no lines";
    // The program's 600 seconds win over the entry's 5400. Further down, the session estimate's
    // 3600 win over both.
    EXPECT_EQ(S::estimate(item, std::nullopt, program()).duration, "10:00") << "the program's time first";

    auto s = session();
    s.estimate.duration_s = 3600;
    s.estimate.tss = -0.5;
    s.estimate.intensity = 0.825;
    s.estimate.missing = {{"ftp", "el FTP"}};
    const auto e = S::estimate(item, s, program());
    EXPECT_EQ(e.duration, "1:00:00");
    // Halves round away from zero, so -0.5 becomes -1, just as 54.5 became 55 above.
    EXPECT_EQ(e.tss, "-1");
    // The double nearest to 0.825 lies slightly below it, so two decimals give 0.82 and not 0.83.
    EXPECT_EQ(e.intensity, "0.82");
    EXPECT_TRUE(e.lines.empty());
    EXPECT_EQ(e.missing, std::vector<std::string>{"Falta el FTP"});

    // With the entry's figures gone and an empty session estimate, nothing is left to show.
    item.duration_s.reset();
    item.target_tss.reset();
    EXPECT_EQ(S::estimate(item, session(), std::nullopt), S::Estimate{}) << "IF never falls back";
}

TEST(SessionDetailSections, ThresholdRowsProgramFirst)
{
    auto s = session();
    api::PlanThreshold fromEstimate;
    fromEstimate.metric = "lthr";
    fromEstimate.value = 171.4;
    fromEstimate.unit = "bpm";
    fromEstimate.origin = "test";
    s.estimate.thresholds = {fromEstimate};
    // The estimate's thresholds appear only because there is no program; 171.4 is shown as a whole
    // number.
    EXPECT_EQ(S::thresholds(s, std::nullopt),
              (std::vector<S::ThresholdRow>{{"LTHR", "171 bpm", "test · solo esta sesión"}}));

    auto p = program();
    p.thresholds = {{"ftp", 249.5, "W", "2024-03-04", "manual", std::nullopt}};
    // The lists are not merged: once the program has a threshold, the estimate's LTHR row
    // disappears.
    EXPECT_EQ(S::thresholds(s, p), (std::vector<S::ThresholdRow>{{"FTP", "250 W", "manual · lun 4 mar"}}))
        << "the program's list alone";
    EXPECT_FALSE(S::missingThreshold(s, p));

    p.thresholds.clear();
    p.missing = "ftp";
    // The warning is held back as long as there are rows to show, even though the program names a
    // missing threshold.
    EXPECT_FALSE(S::missingThreshold(s, p)) << "the estimate's rows show";
    EXPECT_EQ(S::missingThreshold(session(), p), "Umbral faltante: FTP.");
    EXPECT_FALSE(S::missingThreshold(session(), program()));
    EXPECT_TRUE(S::thresholds(std::nullopt, std::nullopt).empty());
}

TEST(SessionDetailSections, NotesAndSteps)
{
    auto s = session();
    s.description = " \n\t \n";
    // A description of nothing but white space counts as no notes.
    EXPECT_FALSE(S::notes(s));
    s.description = "\n  Sube fácil.\nProtocolo TALDO: qv7_metabolic\n";
    EXPECT_EQ(S::notes(s), "Sube fácil.\nProtocolo TALDO: qv7_metabolic") << "the marker line shows";
    EXPECT_FALSE(S::notes(std::nullopt));

    // The row carries the step's index, a name for its kind "work", and the 600 seconds written as
    // 10 minutes.
    EXPECT_EQ(S::steps(program()), (std::vector<S::StepRow>{{0, "Intervalo", "10' @ 225 W"}}));
    auto empty = program();
    empty.steps.clear();
    EXPECT_TRUE(S::steps(empty).empty());
}

TEST(SessionDetailSections, ActionEnables)
{
    auto structured = planned("p", "2024-03-13");
    structured.structured = true;
    const auto plain = planned("q", "2024-03-13");
    // The item is a pointer to one of the two entries above, which outlive the table.
    struct Row {
        const api::PlanCalendarPlanned *item;
        bool busy, program, online, signedOut, enabled;
    };
    // A structured entry can be trained with a loaded program, even offline or signed out;
    // otherwise it needs both a connection and an account. An entry without structure needs
    // neither, and being busy blocks both kinds.
    const Row rows[] = {
        {&structured, false, true, false, true, true},   {&structured, false, false, true, false, true},
        {&structured, false, false, true, true, false},  {&structured, false, false, false, false, false},
        {&plain, false, false, false, true, true},       {&structured, true, true, true, false, false},
        {&plain, true, false, true, false, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(S::trainEnabled(*r.item, r.busy, r.program, r.online, r.signedOut), r.enabled)
            << r.item->id << r.busy << r.program << r.online << r.signedOut;

    // Saving needs a structure and the flag together; either one alone is not enough.
    EXPECT_TRUE(S::saveEnabled(core::LocalStructure{}, true));
    EXPECT_FALSE(S::saveEnabled(core::LocalStructure{}, false));
    EXPECT_FALSE(S::saveEnabled(std::nullopt, true));
}

TEST(SessionDetailSections, DecodingTheStructure)
{
    const core::LocalStructure current{};
    // A session that is absent or has no structure says nothing new, so the structure already held
    // is kept.
    EXPECT_EQ(S::decodeStructure(std::nullopt, current), current);
    auto s = session();
    EXPECT_EQ(S::decodeStructure(s, current), current) << "no structure";
    s.structure.emplace();
    EXPECT_EQ(S::decodeStructure(s, std::nullopt), std::nullopt) << "an empty one leaves it";
    s.structure = serverStructure();
    const auto decoded = S::decodeStructure(s, std::nullopt);
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->items.size(), 1u);
    // A structure that is present but cannot be decoded gives nothing, even though a good one is
    // passed as current. Keeping the old one would show steps the server no longer sends.
    s.structure = {{{"kind", "sprint"}, {"duration_s", 600}}};
    EXPECT_EQ(S::decodeStructure(s, decoded), std::nullopt) << "no local structure";
}

TEST(SessionDetailSections, FreeRideAndLibraryCopy)
{
    const auto free = S::freeRide("2024-03-13");
    EXPECT_EQ(free.kind, "free");
    EXPECT_EQ(free.title, "Rodaje libre");
    EXPECT_EQ(free.on, "2024-03-13");
    EXPECT_TRUE(free.steps.empty());
    EXPECT_FALSE(free.planned_id);
    EXPECT_FALSE(free.total_s);
    EXPECT_EQ(free.power_zones_model, "manual");
    EXPECT_EQ(free.hr_zones_model, "manual");
    // The ride carries the default live rules in full; the count below also fails when a rule is
    // added or dropped.
    EXPECT_EQ(free.rules, core::LiveRules::defaults().dictionary());
    EXPECT_EQ(free.rules.size(), 22u);

    auto item = planned("p", "2024-03-13");
    item.protocol_id = "ramp";
    const auto id = *core::Uuid::parse("0b7c1f9e-5a7d-4b6c-9a55-2f1e8c3d4a10");
    const auto now = at("2024-03-13T10:00:00Z");
    const core::LocalStructure structure{};
    // The id and the time are passed in, so the copy can be checked exactly. With no session and
    // no entry name it takes a fixed name, and the protocol id gives it the "test" tag.
    const auto copy = S::libraryCopy(item, std::nullopt, structure, id, now);
    EXPECT_EQ(copy.id, id);
    EXPECT_EQ(copy.name, "Sesión TALDO");
    EXPECT_EQ(copy.description, "");
    EXPECT_EQ(copy.sport, "cycling");
    EXPECT_EQ(copy.revision, 1);
    EXPECT_FALSE(copy.folder);
    EXPECT_EQ(copy.tags, std::vector<std::string>{"test"});
    EXPECT_EQ(copy.origin, core::WorkoutOrigin::taldo);
    EXPECT_EQ(copy.created_at, now);
    EXPECT_EQ(copy.updated_at, now);

    auto s = session("Completa");
    s.description = "Notas";
    // Without a protocol id the tag goes away, while the name and description now come from the
    // session.
    item.protocol_id.reset();
    const auto named = S::libraryCopy(item, s, structure, id, now);
    EXPECT_EQ(named.name, "Completa");
    EXPECT_EQ(named.description, "Notas");
    EXPECT_TRUE(named.tags.empty());
}

} // namespace
} // namespace taldo::app::test
