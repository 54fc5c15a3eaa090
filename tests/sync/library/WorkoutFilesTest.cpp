/*
 * Checks how workouts enter and leave the library as files, by feeding literal text, exported JSON
 * and one FIT fixture to `WorkoutFiles` and comparing the resulting `LibraryWorkout` or the exact
 * error text. Most cases go through `import`, which turns text into bytes and supplies a fixed
 * clock, or through `errorOf`, which turns a refusal into a string that can be compared. The tests
 * share only constants, so they can run in any order.
 */
#include "support/TestPaths.h"
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "sync/WorkoutFiles.h"

#include <QFile>

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

using core::WorkoutOrigin;

const core::Instant now{800000000};
// The id in it belongs to no workout built here, so the tests also show that a marker is stripped
// whatever workout it names.
const std::string marker = "TALDO Zidezed \u00B7 workout 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \u00B7 rev 2";

// Goes byte by byte with no re-encoding, so text that is not valid UTF-8, such as the Latin-1
// course file below, reaches the reader intact.
std::vector<std::uint8_t> bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// The default fallback has a space on each side so that a test can tell whether a fallback name is
// trimmed.
core::LibraryWorkout import(std::string_view text, std::string_view extension, const std::string &fallback = " Archivo ")
{
    const auto data = bytes(text);
    return WorkoutFiles::importWorkout(data, extension, fallback, now);
}

// Gives the message of a `StructureError`, or an empty string when the import succeeds. Another
// exception type is not caught and fails the test.
std::string errorOf(std::string_view text, std::string_view extension)
{
    try {
        import(text, extension);
    } catch (const core::StructureError &e) {
        return e.message();
    }
    return "";
}

TEST(WorkoutFiles, ExportedWorkoutsComeBackAsNewOnes)
{
    core::LibraryWorkout w;
    w.id = core::Uuid::random();
    w.name = "  Umbral \n";
    // The marker and the blank lines after it must be gone after the round trip, leaving "Tres
    // series".
    w.description = "Tres series\n" + marker + "\n\n";
    w.sport = "running";
    w.structure = core::WorkoutText::parse("10' 50%\n3x (5' 95% / 2' 50%)");
    w.revision = 9;
    w.folder = "Bloque/2";
    w.tags = {"tempo"};
    w.origin = WorkoutOrigin::zwo;
    // Instants count seconds from 2001-01-01 UTC, so 1000 is 16 min 40 s past midnight, the text
    // expected in the export below.
    w.created_at = core::Instant{1000};
    w.updated_at = core::Instant{2000};
    const auto file = WorkoutFiles::exportJSON(w);
    const std::string text(file.begin(), file.end());
    EXPECT_NE(text.find("\"created_at\": \"2001-01-01T00:16:40Z\""), std::string::npos) << text;
    // The exporter writes a slash inside a string as `\/`, so the folder "Bloque/2" appears
    // escaped in the file.
    EXPECT_NE(text.find("Bloque\\/2"), std::string::npos);

    const auto back = WorkoutFiles::importWorkout(file, "Json", "x", now);
    // From here the checks split in two: structure, folder, tags and origin survive, while id,
    // sport, revision and both dates are set anew by the import.
    EXPECT_NE(back.id, w.id);
    EXPECT_EQ(back.name, "Umbral");
    EXPECT_EQ(back.description, "Tres series");
    EXPECT_EQ(back.sport, "cycling");
    EXPECT_EQ(back.structure, w.structure);
    EXPECT_EQ(back.revision, 0);
    EXPECT_EQ(back.folder, w.folder);
    EXPECT_EQ(back.tags, w.tags);
    EXPECT_EQ(back.origin, WorkoutOrigin::zwo);
    EXPECT_EQ(back.created_at, now);
    EXPECT_EQ(back.updated_at, now);

    // Dates with a fraction of a second are not the exported form: only the
    // name, description and structure are read.
    std::string fractional = text;
    // "00:16:40Z" is 9 characters long and occurs in `created_at` alone, since `updated_at` is
    // 2000 s, or 00:33:20. One fractional date is enough to lose the exported form.
    fractional.replace(fractional.find("00:16:40Z"), 9, "00:16:40.5Z");
    const auto planned = import(fractional, "json");
    // The file still says zwo and "Bloque/2", but neither is read in this form, so the origin
    // falls back to taldo and the folder stays unset.
    EXPECT_EQ(planned.origin, WorkoutOrigin::taldo);
    EXPECT_EQ(planned.folder, std::nullopt);
    EXPECT_EQ(planned.name, "Umbral");
}

TEST(WorkoutFiles, ReadsTheOtherJsonForms)
{
    const auto bare = import(R"([{"kind":"work","duration_s":600,"target":{"type":"power","lo":200,"hi":200,"unit":"w"}}])",
                             "JSON");
    EXPECT_EQ(bare.name, " Archivo "); // the fallback as given
    EXPECT_EQ(bare.description, "");
    EXPECT_EQ(bare.origin, WorkoutOrigin::taldo);
    EXPECT_EQ(bare.structure, core::WorkoutText::parse("10' 200w"));

    // Inside the raw strings `\n` is a JSON escape, not a line break. The unknown key "extra" must
    // not prevent the import.
    const auto planned = import(R"({"name":"Sesión","description":"Hacer esto\n)" + marker +
                                    R"(\n\n","structure":[{"kind":"rest","duration_s":60}],"extra":1})",
                                "json");
    EXPECT_EQ(planned.name, "Sesión");
    EXPECT_EQ(planned.description, "Hacer esto");

    // Valid JSON without a structure gets the same message as text that is not JSON at all.
    EXPECT_EQ(errorOf("{\"name\":\"x\"}", "json"),
              "el archivo JSON no es un entrenamiento exportado ni una estructura de TALDO");
    EXPECT_EQ(errorOf("not json", "json"), "el archivo JSON no es un entrenamiento exportado ni una estructura de TALDO");
    EXPECT_NE(errorOf("[]", "json"), ""); // read, then refused by the validator
}

// A JSON file past the item limit is refused by its count, before anything
// of it is decoded: in every form, whatever its items hold, with its real
// number of items. A file that holds no array of items is refused unread.
TEST(WorkoutFiles, JsonPastTheItemLimitIsRefusedByItsCount)
{
    const auto items = [](int n, std::string_view item) {
        std::string out = "[";
        for (int i = 0; i < n; ++i)
            out += std::string(i ? "," : "") + std::string(item);
        return out + "]";
    };
    const std::string rest = R"({"kind":"rest","duration_s":60})";
    const std::string tooMany = "un entrenamiento tiene como máximo 200 elementos y este tiene ";
    const std::string notAWorkout =
        "el archivo JSON no es un entrenamiento exportado ni una estructura de TALDO";
    // The first three rows differ in form and item content, yet each reports its own count; bare
    // numbers show that items are not decoded first. Broken JSON is refused as no workout, even
    // with 300 items. When "structure" is repeated the last one counts: 300 items followed by an
    // array of one import without error, and a string in last place is refused.
    const struct {
        std::string text;
        std::string error;
    } rows[] = {
        {items(201, rest), tooMany + "201"},
        {R"({"name":"Sesión","structure":)" + items(350, rest) + "}", tooMany + "350"},
        {items(262, "1"), tooMany + "262"},
        {items(300, rest) + " x", notAWorkout},
        {items(300, rest).substr(1), notAWorkout},
        {R"({"structure":)" + items(300, rest) + R"(,"structure":[)" + rest + "]}", ""},
        {R"({"structure":)" + items(300, rest) + R"(,"structure":"ninguna"})", notAWorkout},
    };
    for (const auto &row : rows)
        EXPECT_EQ(errorOf(row.text, "json"), row.error) << row.text.substr(0, 60);
    // The limit is inclusive: 200 items pass and 201 do not.
    EXPECT_EQ(import(items(200, rest), "json").structure.items.size(), 200u);
}

TEST(WorkoutFiles, ChoosesTheReaderByTheExtensionInAnyCase)
{
    // The same bytes are imported as both ERG and MRC, so the differing origin can come only from
    // the extension. `\xE9` is é in Latin-1 and is not valid UTF-8 on its own.
    const std::string mrc = "[COURSE HEADER]\nMINUTES PERCENT\n[END COURSE HEADER]\n[COURSE DATA]\n0 50\n10 50\n"
                            "[END COURSE DATA]\n[COURSE TEXT]\n60 \"Caf\xE9\"\n[END COURSE TEXT]\n";
    EXPECT_EQ(import(mrc, "ERG").origin, WorkoutOrigin::erg);
    const auto asMrc = import(mrc, "mrc");
    EXPECT_EQ(asMrc.origin, WorkoutOrigin::mrc);
    EXPECT_NE(core::WorkoutText::render(asMrc.structure).find("Café"), std::string::npos); // read as Latin-1

    const auto zwo = import("<workout_file><name>  Sweet spot </name><description>Uno\n" + marker +
                                "</description><workout><SteadyState Duration=\"600\" Power=\"0.9\"/></workout>"
                                "</workout_file>",
                            "Zwo");
    EXPECT_EQ(zwo.name, "Sweet spot");
    EXPECT_EQ(zwo.description, "Uno");
    EXPECT_EQ(zwo.origin, WorkoutOrigin::zwo);

    QFile fit(taldo::test::qFixturePath("fit/workout-no-name.fit"));
    ASSERT_TRUE(fit.open(QIODevice::ReadOnly));
    const QByteArray fitBytes = fit.readAll();
    // The fixture carries no workout name, so the fallback has to be used.
    const auto fromFit = WorkoutFiles::importWorkout(std::vector<std::uint8_t>(fitBytes.begin(), fitBytes.end()), "FIT",
                                                     "Sin nombre", now);
    EXPECT_EQ(fromFit.name, "Sin nombre");
    EXPECT_EQ(fromFit.origin, WorkoutOrigin::fit);

    // The message repeats the extension as it was given, "Txt", without lowering its case.
    EXPECT_EQ(errorOf("x", "Txt"), "formato no compatible: .Txt (usa .zwo, .mrc, .erg, .fit o .json)");
    EXPECT_EQ(WorkoutFiles::importExtensions, (std::array<std::string_view, 5>{"zwo", "mrc", "erg", "fit", "json"}));
}

TEST(WorkoutFiles, StripMarkerRemovesOnlyTrailingMarkersAndBlankLines)
{
    // Stripping works from the end and stops at the first line with other text: a marker followed
    // by "más" stays, as does the blank line before "Fin". Lines holding only spaces or tabs count
    // as blank, and an indented marker still counts as one.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"", ""},
        {"Texto\n" + marker + "\n\t\n" + marker, "Texto"},
        {"Texto\n" + marker + "\nmás", "Texto\n" + marker + "\nmás"},
        {"Texto\n\nFin\n \n", "Texto\n\nFin"},
        {"  " + marker, ""}};
    for (const auto &[given, expected] : rows)
        EXPECT_EQ(WorkoutFiles::stripMarker(given), expected) << given;
}

} // namespace
} // namespace taldo::sync
