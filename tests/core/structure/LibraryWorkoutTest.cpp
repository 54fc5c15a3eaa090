/*
 * Covers the two JSON forms of a library workout and the rules for reading its fields. The
 * database form is compact and keeps dates as numbers with their fractions; the file form is
 * spread over lines, writes ISO dates in whole seconds and escapes slashes. Each reader refuses
 * the other form's dates. The field rules are checked by editing one valid record, one key at a
 * time.
 */
#include "core/structure/LibraryWorkout.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

// The fractional instants reveal which form keeps parts of a second, the slash in the name shows
// the escaping, and the absent folder beside the empty description separates a key that is left
// out from one that is written empty.
LibraryWorkout sample()
{
    return {.id = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"),
            .name = "Umbral 2/20",
            .description = "",
            .sport = "cycling",
            .structure = {{LocalItem::step({.kind = StepKind::work, .duration_s = 1200})}},
            .revision = 1,
            .folder = std::nullopt,
            .tags = {"umbral"},
            .origin = WorkoutOrigin::built,
            .created_at = Instant{756000000.25},
            .updated_at = Instant{756000100.75}};
}

TEST(LibraryWorkout, DatabaseFormRoundTrips)
{
    const auto w = sample();
    const auto text = w.databaseJson();
    // The exact text is compared, so a change in key order, spacing or number format fails here.
    // Keys are in alphabetical order and the absent folder has no key.
    EXPECT_EQ(text,
              R"({"created_at":756000000.25,"description":"","id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8",)"
              R"("name":"Umbral 2/20","origin":"built","revision":1,"sport":"cycling",)"
              R"("structure":[{"duration_s":1200,"kind":"work"}],"tags":["umbral"],"updated_at":756000100.75})");
    EXPECT_EQ(LibraryWorkout::fromDatabaseJson(text), w);
}

TEST(LibraryWorkout, FileFormHasIsoDatesAndEscapedSlashes)
{
    auto w = sample();
    w.folder = "TALDO";
    const auto text = w.fileJson();
    EXPECT_NE(text.find("\"Umbral 2\\/20\""), std::string::npos) << text;
    // The instant counts seconds from the start of 2001 in UTC: 756000000 is 8750 days of 86400 s,
    // which lands on 2024-12-16.
    EXPECT_NE(text.find("\"created_at\": \"2024-12-16T00:00:00Z\""), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    const auto back = LibraryWorkout::fromFileJson(text);
    auto expected = w;
    // The file form cuts the fraction off instead of rounding, so 756000100.75 comes back as
    // 756000100 and not 756000101.
    expected.created_at = Instant{756000000};
    expected.updated_at = Instant{756000100};
    EXPECT_EQ(back, expected);
}

TEST(LibraryWorkout, DateFormsDoNotMix)
{
    const auto w = sample();
    EXPECT_THROW(LibraryWorkout::fromFileJson(w.databaseJson()), json::DecodeError);
    EXPECT_THROW(LibraryWorkout::fromDatabaseJson(w.fileJson()), json::DecodeError);
    auto text = w.fileJson();
    // Only created_at ends in 00:00Z, as updated_at is 100 seconds later. The edit makes it
    // 00:00:00.5Z, and a fraction is refused.
    text.replace(text.find("00:00Z"), 6, "00:00.5Z");
    EXPECT_THROW(LibraryWorkout::fromFileJson(text), json::DecodeError);
}

TEST(LibraryWorkout, ReadingRules)
{
    auto base = json::encode(sample());
    // Each edit works on its own copy of the valid record, so edits do not add up.
    auto readWith = [&](auto edit) {
        auto j = base;
        edit(j);
        return json::decode<LibraryWorkout>(j);
    };
    // A null folder reads as absent and is then left out when written, not written back as null.
    EXPECT_EQ(readWith([](auto &j) { j["folder"] = nullptr; }).folder, std::nullopt);
    EXPECT_EQ(json::encode(readWith([](auto &j) { j["folder"] = nullptr; })).contains("folder"), false);
    EXPECT_TRUE(readWith([](auto &j) { j["tags"] = json::Json::array(); }).tags.empty());
    EXPECT_TRUE(readWith([](auto &j) { j["structure"] = json::Json::array(); }).structure.items.empty());
    // Hex digits in an id may be of either case; the parsed ids are equal.
    EXPECT_EQ(readWith([](auto &j) { j["id"] = "6ba7b810-9dad-11d1-80b4-00c04fd430c8"; }), sample());
    EXPECT_THROW(readWith([](auto &j) { j.erase("tags"); }), json::DecodeError);
    EXPECT_THROW(readWith([](auto &j) { j["origin"] = "ZWO"; }), json::DecodeError);
    EXPECT_THROW(readWith([](auto &j) { j["origin"] = "manual"; }), json::DecodeError);
    EXPECT_THROW(readWith([](auto &j) { j["id"] = "6ba7b810"; }), json::DecodeError);
    // The description may be empty but not null, unlike the folder.
    EXPECT_THROW(readWith([](auto &j) { j["description"] = nullptr; }), json::DecodeError);
    EXPECT_THROW(readWith([](auto &j) { j.erase("revision"); }), json::DecodeError);
}

TEST(LibraryWorkout, EmptyDescriptionIsWritten)
{
    // The search texts differ because the file form puts a space after the colon.
    EXPECT_NE(sample().databaseJson().find(R"("description":"")"), std::string::npos);
    EXPECT_NE(sample().fileJson().find(R"("description": "")"), std::string::npos);
}

} // namespace
} // namespace taldo::core
