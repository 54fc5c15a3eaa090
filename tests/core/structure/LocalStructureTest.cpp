/*
 * Checks how a workout structure, a list of single steps and repeats, is written to JSON and read
 * back. Reading judges the form alone: required keys, value types and known enum texts, with
 * ranges left to the validator. The tests compare exact text on writing, go through lists of
 * refused inputs, and use equality to prove round trips. The last tests cover enum parsing and the
 * line number in a structure error.
 */
#include "core/structure/LocalStructure.h"
#include "core/structure/StructureError.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::core {
namespace {

LocalStructure read(std::string_view text) { return json::decodeText<LocalStructure>(text); }

TEST(LocalStructure, WritesTheExampleWorkout)
{
    LocalStep warm{.kind = StepKind::warmup,
                   .duration_s = 600,
                   .target = Target{TargetType::power, 50, 75, "pct_ftp"},
                   .ramp = Ramp{50, 75}};
    LocalStep on{.kind = StepKind::work, .duration_s = 180, .target = Target{TargetType::power, 105, 105, "pct_ftp"}};
    LocalStep off{.kind = StepKind::rest, .duration_s = 120, .target = Target{TargetType::power, 55, 55, "pct_ftp"}};
    const LocalStructure s{{LocalItem::step(warm), LocalItem::repeat(5, {on, off})}};

    // Keys come out in alphabetical order, absent fields have no key, and whole numbers have no
    // decimal part although the fields can hold fractions.
    EXPECT_EQ(json::encodeText(s),
              R"([{"duration_s":600,"kind":"warmup","ramp":{"from":50,"to":75},)"
              R"("target":{"hi":75,"lo":50,"type":"power","unit":"pct_ftp"}},)"
              R"({"repeat":{"steps":[{"duration_s":180,"kind":"work","target":{"hi":105,"lo":105,"type":"power","unit":"pct_ftp"}},)"
              R"({"duration_s":120,"kind":"rest","target":{"hi":55,"lo":55,"type":"power","unit":"pct_ftp"}}],"times":5}}])");
    EXPECT_EQ(read(json::encodeText(s)), s);
}

TEST(LocalStructure, EmptyArrayAndOpenStep)
{
    EXPECT_TRUE(read("[]").items.empty());
    EXPECT_EQ(json::encodeText(LocalStructure{}), "[]");
    // A step with neither duration nor distance is representable; only its kind is written.
    const LocalStructure open{{LocalItem::step({.kind = StepKind::free})}};
    EXPECT_EQ(json::encodeText(open), R"([{"kind":"free"}])");
}

TEST(LocalStructure, NullReadsAsAbsent)
{
    // Null optionals and the unknown key are both dropped on reading, so writing the result gives
    // just the two real values.
    const auto s = read(R"([{"kind":"work","duration_s":null,"distance_m":400,"notes":null,"extra":1}])");
    ASSERT_EQ(s.items.size(), 1u);
    EXPECT_EQ(*s.items[0].asStep(), (LocalStep{.kind = StepKind::work, .distance_m = 400}));
    EXPECT_EQ(json::encodeText(s), R"([{"distance_m":400,"kind":"work"}])");
}

TEST(LocalStructure, RepeatKeyDecidesTheCase)
{
    // The presence of "repeat" is what selects the case, so the "kind" beside it is ignored. Zero
    // times and no steps are accepted, since ranges are not checked on reading.
    const auto s = read(R"([{"kind":"work","repeat":{"times":0,"steps":[]}}])");
    ASSERT_TRUE(s.items[0].isRepeat());
    EXPECT_EQ(*s.items[0].asRepeat(), (Repeat{0, {}}));
    // Inside "steps" a repeat is only an unknown key of a step.
    const auto inner = read(R"([{"repeat":{"times":2,"steps":[{"kind":"rest","repeat":{"times":3,"steps":[]}}]}}])");
    EXPECT_EQ(inner.items[0].asRepeat()->steps.at(0).kind, StepKind::rest);
}

TEST(LocalStructure, RefusesMalformedInput)
{
    // A null repeat is refused rather than taken as absent, because the key alone has already
    // chosen the repeat case. A repeat nested in "steps" fails for a different reason: it is read
    // as a step, and that step has no kind.
    const char *bad[] = {
        R"({"kind":"work"})",
        R"([1])",
        R"([{"kind":"Work"}])",
        R"([{"kind":"sprint"}])",
        R"([{}])",
        R"([{"repeat":null}])",
        R"([{"repeat":{"steps":[]}}])",
        R"([{"repeat":{"times":2.5,"steps":[]}}])",
        R"([{"repeat":{"times":2,"steps":null}}])",
        R"([{"repeat":{"times":2,"steps":[{"repeat":{"times":2,"steps":[]}}]}}])",
        R"([{"kind":"work","target":{"type":"power","lo":1,"hi":2}}])",
        R"([{"kind":"work","target":{"type":"watts","lo":1,"hi":2,"unit":"w"}}])",
        R"([{"kind":"work","ramp":{"from":1}}])",
        R"([{"kind":"work","cadence":{"hi":1}}])",
        R"([{"kind":"work","control":"auto"}])",
        R"([{"kind":"work","duration_s":"600"}])",
        R"([{"kind":"work","name":3}])",
    };
    for (const char *text : bad)
        EXPECT_THROW(read(text), json::DecodeError) << text;
}

TEST(LocalStructure, ReadsWithoutRangeChecks)
{
    // A duration of 0 and rpm on a power target both read without error, though StructureValidator
    // refuses each of them.
    const auto s = read(R"([{"kind":"work","duration_s":0,"target":{"type":"power","lo":1,"hi":2,"unit":"rpm"}}])");
    EXPECT_EQ(s.items[0].asStep()->target->unit, "rpm");
}

TEST(LocalStructure, RoundTripKeepsEveryField)
{
    // 0.1 has no exact binary form, so the equality below holds only if numbers are written with
    // enough digits to read back as the same double. The slash and the quotes test escaping in the
    // same way.
    LocalStep full{.kind = StepKind::cooldown,
                   .duration_s = 0.1,
                   .target = Target{TargetType::power, 40.5, 60.25, "w"},
                   .ramp = Ramp{60.25, 40.5},
                   .cadence = CadenceRange{85, 95},
                   .name = "Vuelta / calma",
                   .notes = "suave \"y\" largo",
                   .control = Control::free};
    const LocalStructure s{{LocalItem::step(full), LocalItem::repeat(3, {full, full})}};
    EXPECT_EQ(read(json::encodeText(s)), s);
}

TEST(LocalStructure, NonFiniteNumbersDoNotWrite)
{
    // JSON has no way to write NaN, so encoding throws rather than putting something else in its
    // place.
    const LocalStructure s{{LocalItem::step({.kind = StepKind::work, .duration_s = std::nan("")})}};
    EXPECT_THROW(json::encodeText(s), json::EncodeError);
}

TEST(LocalStructure, EqualityLooksAtEveryField)
{
    LocalStep a{.kind = StepKind::work, .duration_s = 60, .notes = "a"};
    LocalStep b = a;
    b.notes = "b";
    EXPECT_NE(a, b);
    // A step and a repeat that does it once describe the same work, but they are different values.
    EXPECT_NE(LocalItem::step(a), LocalItem::repeat(1, {a}));
    // Durations are compared as doubles, and NaN is not equal to itself, so a step that holds one
    // differs even from itself.
    LocalStep n{.kind = StepKind::work, .duration_s = std::nan("")};
    EXPECT_NE(n, n);
}

TEST(LocalStructure, EnumsReadExactRawStrings)
{
    EXPECT_EQ(parseEnum<StepKind>("cooldown"), StepKind::cooldown);
    // An unknown text gives an empty result instead of throwing, and case matters.
    EXPECT_EQ(parseEnum<StepKind>("Cooldown"), std::nullopt);
    EXPECT_EQ(toString(TargetType::css), "css");
    EXPECT_EQ(parseEnum<Control>("erg"), Control::erg);
}

TEST(StructureError, TextCarriesTheLine)
{
    StructureError e("algo falla");
    EXPECT_EQ(e.text(), "algo falla");
    // The line can be set after construction, and what() must then include it just as text() does.
    e.setLine(12);
    EXPECT_EQ(e.text(), "línea 12: algo falla");
    EXPECT_STREQ(e.what(), "línea 12: algo falla");
}

} // namespace
} // namespace taldo::core
