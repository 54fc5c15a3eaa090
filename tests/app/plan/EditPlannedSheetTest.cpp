/*
 * Checks the rules of the sheet that edits a planned session, from the form it opens with to the
 * patch it sends. A description is split into editable notes and a protocol marker line, the form
 * shows only the notes, and the patch joins the marker back on. The patch holds just the fields
 * whose final value differs from the start, so most tests build a form, change it and compare the
 * patch whole. The printers at the top make a failed comparison readable.
 */
#include "app/screens/plan/EditPlannedSheet.h"

#include "PlanFixtures.h"

#include <gtest/gtest.h>

namespace taldo::app {

// GoogleTest finds PrintTo by argument-dependent lookup, so each printer has to live in the
// namespace of the type it prints.
void PrintTo(const EditPlannedSheet::Split &s, std::ostream *os)
{
    *os << "{\"" << s.editable << "\", " << (s.marker ? "\"" + *s.marker + "\"" : "none") << "}";
}
void PrintTo(const EditPlannedSheet::Form &f, std::ostream *os)
{
    *os << "{" << f.name << " | " << f.day << " | " << f.notes << " | " << f.key << "}";
}

} // namespace taldo::app

namespace taldo::api {
// Printing the patch as JSON text lets a failure show the patch in its encoded form.
void PrintTo(const PlanSessionPatch &p, std::ostream *os) { *os << core::json::encodeText(p); }
} // namespace taldo::api

namespace taldo::app::test {
namespace {

using Sheet = EditPlannedSheet;
const std::string marker = "Protocolo TALDO: qv7_metabolic";

api::PlanSession sessionWith(std::optional<std::string> name, std::optional<std::string> description)
{
    api::PlanSession s;
    s.name = std::move(name);
    s.description = std::move(description);
    return s;
}

TEST(EditPlannedSheet, SplitSeparatesTheMarker)
{
    struct Row {
        const char *name;
        std::optional<std::string> description;
        Sheet::Split split;
    };
    // The marker counts only when it fills a line by itself, spaces and tabs aside. Its line then
    // leaves the notes without a gap, so "Uno", marker, "Dos" becomes "Uno\nDos", and a repeated
    // marker is kept once.
    const Row rows[] = {
        {"absent", std::nullopt, {"", std::nullopt}},
        {"plain", "  Fácil\nsin prisa \n", {"Fácil\nsin prisa", std::nullopt}},
        {"marker last", "Visita 1\n" + marker, {"Visita 1", marker}},
        {"marker in the middle with spaces", "Uno\n \t" + marker + "  \nDos", {"Uno\nDos", marker}},
        {"two markers", marker + "\nTexto\n" + marker, {"Texto", marker}},
        {"marker alone", marker, {"", marker}},
        {"marker inside a line is text", "Ver " + marker, {"Ver " + marker, std::nullopt}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Sheet::split(row.description), row.split) << row.name;
}

TEST(EditPlannedSheet, DateReadsOnlyWholeDays)
{
    EXPECT_EQ(Sheet::date("2024-03-13"), QDate(2024, 3, 13));
    // Besides wrong formats, this holds well-formed texts that name no real day, such as 30
    // February.
    for (const char *bad : {"2024-13-40", "2024-02-30", "", "mañana", "2024/03/13"})
        EXPECT_FALSE(Sheet::date(bad)) << bad;
}

TEST(EditPlannedSheet, StartsFromTheSessionThenTheEntry)
{
    auto item = planned("p", "2024-03-13", "Entrada");
    item.key = true;
    // The name and notes come from the session, while the day and the key flag come from the
    // entry. Without a session name, the entry's "Entrada" is used.
    EXPECT_EQ(Sheet::start(item, sessionWith("Sesión completa", "Notas\n" + marker), "2024-03-01"),
              (Sheet::Form{"Sesión completa", "2024-03-13", "Notas", true}));
    EXPECT_EQ(Sheet::start(item, sessionWith(std::nullopt, std::nullopt), "2024-03-01"),
              (Sheet::Form{"Entrada", "2024-03-13", "", true}));
    item.name.reset();
    item.day = "2024-13-40";
    EXPECT_EQ(Sheet::start(item, std::nullopt, "2024-03-01"), (Sheet::Form{"", "2024-03-01", "", true}))
        << "an unreadable day starts on today";
}

TEST(EditPlannedSheet, PatchHoldsOnlyChanges)
{
    auto item = planned("p", "2024-03-13", "Entrada");
    const auto visit = sessionWith("Visita", "Primera visita\n" + marker);
    const auto plain = sessionWith(std::nullopt, "Notas viejas");
    // Plays one edit: opens the form, applies the change to a copy and asks for the patch. It
    // captures item by reference and passes the opening day on, because the patch needs to know
    // which day the form started with.
    auto patchOf = [&](const std::optional<api::PlanSession> &session, auto change) {
        const auto started = Sheet::start(item, session, "2024-03-01");
        auto edited = started;
        change(edited);
        return Sheet::patch(item, session, edited, started.day);
    };
    using P = api::PlanSessionPatch;
    // Builds the expected patch from an empty one, so the comparison also fails when an extra
    // field is sent.
    auto with = [](auto set) {
        P p;
        set(p);
        return p;
    };

    EXPECT_EQ(patchOf(visit, [](auto &) {}), P{}) << "untouched";
    EXPECT_TRUE(Sheet::isEmpty(patchOf(plain, [](auto &) {})));
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.notes = "Nuevas"; }),
              with([](P &p) { p.description = "Nuevas\n" + marker; }));
    // Emptied notes still send the marker line, otherwise clearing the text would also remove the
    // protocol from the description.
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.notes = ""; }), with([](P &p) { p.description = marker; }));
    EXPECT_EQ(patchOf(plain, [](auto &f) { f.notes = ""; }), with([](P &p) { p.description = ""; }))
        << "emptied notes without a marker clear them";
    EXPECT_EQ(patchOf(std::nullopt, [](auto &f) { f.notes = "Escritas"; }),
              with([](P &p) { p.description = "Escritas"; }));
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.key = true; }), with([](P &p) { p.key = true; }));
    // Only the final value counts: a flag switched on and off again leaves nothing to send.
    EXPECT_EQ(patchOf(visit, [](auto &f) {
                  f.key = true;
                  f.key = false;
              }),
              P{});
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.day = "2024-03-20"; }), with([](P &p) { p.date = "2024-03-20"; }));
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.name = ""; }), P{}) << "an emptied name is never sent";
    // Only a truly empty name is held back; two spaces are a change and go out untrimmed.
    EXPECT_EQ(patchOf(visit, [](auto &f) { f.name = "  "; }), with([](P &p) { p.name = "  "; }));
    EXPECT_EQ(patchOf(std::nullopt, [](auto &f) { f.name = "Otra"; }), with([](P &p) { p.name = "Otra"; }));
    EXPECT_EQ(patchOf(std::nullopt, [](auto &f) { f.name = "Entrada"; }), P{});
}

// An entry whose day does not read opens the picker on today; saving a new
// name must not move the session to today.
TEST(EditPlannedSheet, UnreadableDayIsNotSentUnlessPicked)
{
    const auto item = planned("p", "2024-13-40", "Vieja");
    const auto started = Sheet::start(item, std::nullopt, "2024-03-13");
    auto edited = started;
    edited.name = "Nueva";
    api::PlanSessionPatch nameOnly;
    nameOnly.name = "Nueva";
    // The form's day is 2024-03-13 and the entry's is 2024-13-40, yet no date is sent, because the
    // edited day still equals the one the form opened with.
    EXPECT_EQ(Sheet::patch(item, std::nullopt, edited, started.day), nameOnly);

    edited.day = "2024-03-15";
    nameOnly.date = "2024-03-15";
    EXPECT_EQ(Sheet::patch(item, std::nullopt, edited, started.day), nameOnly);
}

} // namespace
} // namespace taldo::app::test
