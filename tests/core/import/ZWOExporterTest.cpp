/*
 * Checks how a library workout is written as ZWO text. Small builders make steps and workouts,
 * blocks cuts out the part between the workout tags, and the results are compared with the exact
 * expected lines. ZWOExporter::write also reports how many targets the format could not hold,
 * while render gives just the text. The last test feeds a rendered file to ZWOImporter and expects
 * the same structure back.
 */
#include "core/import/ZWOExporter.h"
#include "core/import/ZWOImporter.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

// An empty duration is allowed and stands for a step that is not measured in time, such as the
// distance step below.
LocalStep step(StepKind kind, std::optional<double> duration, std::optional<Target> target = {},
               std::optional<Ramp> ramp = {})
{
    LocalStep s;
    s.kind = kind;
    s.duration_s = duration;
    s.target = std::move(target);
    s.ramp = ramp;
    return s;
}

// Bounds are in percent, whereas the file holds fractions: 50 here is written as 0.5.
Target pct(double lo, double hi) { return Target{TargetType::power, lo, hi, "pct_ftp"}; }

LibraryWorkout workout(std::vector<LocalItem> items, std::string name = "W", std::string description = "")
{
    LibraryWorkout w;
    w.name = std::move(name);
    w.description = std::move(description);
    w.structure.items = std::move(items);
    return w;
}

// The block lines of a render (between the workout tags).
std::string blocks(const LibraryWorkout &w)
{
    const std::string all = ZWOExporter::render(w, "TALDO Zidezed");
    // 14 is the length of the opening tag line with its indent and newline, so the result starts
    // at the first block. Changing the layout means changing this number too.
    const auto begin = all.find("    <workout>\n") + 14;
    const auto end = all.find("    </workout>\n");
    return all.substr(begin, end - begin);
}

std::string one(const LocalStep &s) { return blocks(workout({LocalItem::step(s)})); }

TEST(ZWOExporter, Layout)
{
    // A range without a ramp is written as its midpoint: 88 to 92 gives 90, hence Power 0.9.
    EXPECT_EQ(ZWOExporter::render(workout({LocalItem::step(step(StepKind::work, 300, pct(88, 92)))}, "Tempo", "Fácil"),
                                  "TALDO Zidezed"),
              "<workout_file>\n"
              "    <author>TALDO Zidezed</author>\n"
              "    <name>Tempo</name>\n"
              "    <description>Fácil</description>\n"
              "    <sportType>bike</sportType>\n"
              "    <workout>\n"
              "        <SteadyState Duration=\"300\" Power=\"0.9\"/>\n"
              "    </workout>\n"
              "</workout_file>\n");
}

TEST(ZWOExporter, Steps)
{
    LocalStep withCadence = step(StepKind::work, 60, pct(100, 100));
    withCadence.cadence = CadenceRange{85, 95};
    LocalStep notes = step(StepKind::work, 60, pct(50, 50));
    notes.notes = "Sube <ya> & \"fuerte\"";
    // This step has a power target that the file could express, but free control takes precedence,
    // so it becomes a FreeRide and the target counts as lost.
    LocalStep freeControl = step(StepKind::work, 60, pct(50, 50));
    freeControl.control = Control::free;
    // With a distance and no duration, the step becomes a FreeRide without a Duration attribute,
    // and its target is lost as well.
    LocalStep distance = step(StepKind::work, std::nullopt, pct(50, 50));
    distance.distance_m = 1000;
    // `lost`: the step had a target the file does not keep.
    struct Row {
        const char *name;
        LocalStep step;
        std::string text;
        int lost = 0;
    };
    // PowerLow and PowerHigh hold the start and end of a ramp, not its lower and higher value: a
    // cool-down from 70 to 40 gives 0.7 and 0.4. Without a ramp both take the midpoint, so 25 to
    // 75 gives 0.5 twice. Heart rate and watt targets cannot be kept and are counted as lost,
    // while a step that never had a target loses nothing.
    const Row rows[] = {
        {"warmup ramp", step(StepKind::warmup, 600, pct(25, 75), Ramp{25, 75}),
         "        <Warmup Duration=\"600\" PowerLow=\"0.25\" PowerHigh=\"0.75\"/>\n"},
        {"warmup without ramp", step(StepKind::warmup, 600, pct(25, 75)),
         "        <Warmup Duration=\"600\" PowerLow=\"0.5\" PowerHigh=\"0.5\"/>\n"},
        {"cooldown", step(StepKind::cooldown, 300, pct(40, 70), Ramp{70, 40}),
         "        <Cooldown Duration=\"300\" PowerLow=\"0.7\" PowerHigh=\"0.4\"/>\n"},
        {"rest ramp keeps its order", step(StepKind::rest, 120, pct(40, 60), Ramp{60, 40}),
         "        <Ramp Duration=\"120\" PowerLow=\"0.6\" PowerHigh=\"0.4\"/>\n"},
        {"six decimals", step(StepKind::work, 90.5, pct(83.33, 83.33)),
         "        <SteadyState Duration=\"90.5\" Power=\"0.8333\"/>\n"},
        {"cadence range", withCadence,
         "        <SteadyState Duration=\"60\" Power=\"1\" CadenceLow=\"85\" CadenceHigh=\"95\"/>\n"},
        {"heart rate", step(StepKind::work, 60, Target{TargetType::hr, 140, 150, "bpm"}),
         "        <FreeRide Duration=\"60\"/>\n", 1},
        {"watts", step(StepKind::work, 60, Target{TargetType::power, 200, 200, "w"}), "        <FreeRide Duration=\"60\"/>\n",
         1},
        {"no target", step(StepKind::free, 60), "        <FreeRide Duration=\"60\"/>\n"},
        {"free control", freeControl, "        <FreeRide Duration=\"60\"/>\n", 1},
        {"distance only", distance, "        <FreeRide/>\n", 1},
        {"notes", notes,
         "        <SteadyState Duration=\"60\" Power=\"0.5\">\n"
         "            <textevent timeoffset=\"0\" message=\"Sube &lt;ya&gt; &amp; &quot;fuerte&quot;\"/>\n"
         "        </SteadyState>\n"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(one(row.step), row.text) << row.name;
        EXPECT_EQ(ZWOExporter::write(workout({LocalItem::step(row.step)}), "TALDO Zidezed").lostTargets, row.lost)
            << row.name;
    }
}

TEST(ZWOExporter, Repeats)
{
    LocalStep on = step(StepKind::work, 30, pct(120, 120));
    on.cadence = CadenceRange{100, 100};
    const LocalStep off = step(StepKind::rest, 30, pct(50, 50));
    // A work step and a rest step, each with one power value and no notes, fit into a single
    // IntervalsT line. The cadence of the first step goes into Cadence.
    EXPECT_EQ(blocks(workout({LocalItem::repeat(5, {on, off})})),
              "        <IntervalsT Repeat=\"5\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1.2\" OffPower=\"0.5\" "
              "Cadence=\"100\"/>\n");

    // Notes that are present but empty are enough to rule out IntervalsT.
    LocalStep noted = on;
    noted.notes = "";
    LocalStep ranged = on;
    ranged.cadence = CadenceRange{90, 100};
    LocalStep wide = on;
    wide.target = pct(115, 125);
    // In order, these differ from the fitting pair by notes, a third step, a cadence range, a
    // power range and swapped steps.
    const std::vector<std::vector<LocalStep>> unfit{{noted, off}, {on, off, off}, {ranged, off}, {wide, off}, {off, on}};
    for (const auto &steps : unfit) {
        const std::string text = blocks(workout({LocalItem::repeat(5, steps)}));
        EXPECT_EQ(text.find("IntervalsT"), std::string::npos);
        std::size_t lines = 0;
        for (const char c : text)
            lines += c == '\n';
        // Each step is written on one line per pass, so two steps give 10 lines and three give 15.
        // The empty notes add no textevent line, or the first case would have more.
        EXPECT_EQ(lines, 5 * steps.size()) << text;
    }
    // A step of a repeat counts once, as the athlete wrote it, however many
    // passes were written out; an IntervalsT keeps its targets, and a repeat
    // played no times writes nothing and loses nothing.
    const LocalStep watts = step(StepKind::work, 30, Target{TargetType::power, 300, 300, "w"});
    const LocalStep heart = step(StepKind::rest, 30, Target{TargetType::hr, 120, 130, "bpm"});
    const auto mixed = workout({LocalItem::repeat(5, {on, off}), LocalItem::repeat(3, {watts, off}),
                                LocalItem::repeat(4, {watts, heart}), LocalItem::repeat(0, {watts, off})});
    const auto written = ZWOExporter::write(mixed, "TALDO Zidezed");
    std::size_t freeRides = 0;
    for (std::size_t at = written.text.find("<FreeRide"); at != std::string::npos;
         at = written.text.find("<FreeRide", at + 1))
        ++freeRides;
    // Three passes with one watt step give 3, and four passes with two unsupported targets give 8;
    // the repeat played zero times gives none.
    EXPECT_EQ(freeRides, 3u + 4u * 2u);
    // One lost target comes from the second repeat and two from the third, independent of their
    // passes.
    EXPECT_EQ(written.lostTargets, 1 + 2);
    EXPECT_EQ(written.text, ZWOExporter::render(mixed, "TALDO Zidezed"));
    // Zero passes produce no text in either form, written out or as IntervalsT.
    EXPECT_EQ(blocks(workout({LocalItem::repeat(0, {on, off, off})})), "");
    EXPECT_EQ(blocks(workout({LocalItem::repeat(0, {on, off})})), "");
}

TEST(ZWOExporter, EscapeAndNumbers)
{
    // The apostrophe stays as it is, which is valid because the attributes are delimited by double
    // quotes.
    EXPECT_EQ(ZWOExporter::escape("A & B \"c\" <d> 'e'"), "A &amp; B &quot;c&quot; &lt;d&gt; 'e'");
    // Tabs and line breaks must be character references, since an XML parser turns the literal
    // characters into spaces when they stand in an attribute, as step notes do.
    EXPECT_EQ(ZWOExporter::escape("a\tb\nc\rd"), "a&#9;b&#10;c&#13;d");
    // Characters XML 1.0 forbids, and broken UTF-8, are dropped.
    EXPECT_EQ(ZWOExporter::escape(std::string("a\x01" "b\x00" "c", 6) + "\xEF\xBF\xBE" "d\xFF" "é"), "abcdé");
    EXPECT_EQ(ZWOExporter::num(300), "300");
    // Negative zero must lose its sign, while real negative values keep it.
    EXPECT_EQ(ZWOExporter::num(-0.0), "0");
    EXPECT_EQ(ZWOExporter::num(-2), "-2");
    EXPECT_EQ(ZWOExporter::num(0.55), "0.55");
    EXPECT_EQ(ZWOExporter::num(62.5), "62.5");
    EXPECT_EQ(ZWOExporter::num(1e15), "1e+15");
}

TEST(ZWOExporter, ExportThenImportGivesTheSameWorkout)
{
    LocalStep warm = step(StepKind::warmup, 600, pct(25, 75), Ramp{25, 75});
    warm.notes = "Línea uno\nLínea dos\tcon tab\r\ny \"comillas\" & <más>";
    // 83.33 is written as 0.8333 and has to read back equal to 83.33, so scaling by 100 must not
    // leave a rounding error.
    LocalStep steady = step(StepKind::work, 300, pct(83.33, 83.33));
    steady.cadence = CadenceRange{85, 95};
    // A falling ramp outside a cool-down: the target is stored as 60 to 90 while the ramp runs
    // from 90 to 60, and both must survive.
    LocalStep ramp = step(StepKind::work, 120, pct(60, 90), Ramp{90, 60});
    LocalStep on = step(StepKind::work, 30, pct(120, 120));
    on.cadence = CadenceRange{100, 100};
    // The rest step has its own cadence, so the repeat has to carry two separate cadences and
    // still return as one item with 8 passes.
    LocalStep off = step(StepKind::rest, 30, pct(50, 50));
    off.cadence = CadenceRange{80, 80};
    // A cadence without any power target must also survive the trip.
    LocalStep open = step(StepKind::free, 90);
    open.cadence = CadenceRange{90, 90};
    // Equal start and end power has to be read back as a steady cool-down without a ramp.
    const LocalStep cool = step(StepKind::cooldown, 300, pct(40, 40));
    const LibraryWorkout original =
        workout({LocalItem::step(warm), LocalItem::step(steady), LocalItem::step(ramp), LocalItem::repeat(8, {on, off}),
                 LocalItem::step(open), LocalItem::step(cool)},
                "Umbral & \"VO2\" <8×30″>\nsegunda línea", "Descripción\ncon\tsaltos 'y' \x01 control");

    const std::string file = ZWOExporter::render(original, "TALDO Zidezed");
    const auto back = ZWOImporter::parse(std::vector<std::uint8_t>(file.begin(), file.end()));
    EXPECT_EQ(back.name, original.name);
    // The control character is dropped on export and leaves the spaces on both sides of it, so the
    // description is compared with this text and not with the original.
    EXPECT_EQ(back.description, "Descripción\ncon\tsaltos 'y'  control");
    // Full equality is possible because each target here is a single value or a ramp; a plain
    // range would come back as its midpoint.
    EXPECT_EQ(back.structure, original.structure);
    // The origin is set by the import, as the original workout was never given one here.
    EXPECT_EQ(back.origin, WorkoutOrigin::zwo);
}

} // namespace
} // namespace taldo::core
