/*
 * Runs small ZWO documents through ZWOImporter::parse and compares either the imported workout or
 * the whole text of the StructureError it throws. Documents are mostly built by file(), which
 * wraps blocks in a minimal bike workout, and read through first() for a single step or errorOf()
 * for the message. The earlier tests cover header fields and the way blocks become steps; the
 * later ones cover the precedence of errors, the limits on size and nesting, and damaged input.
 * The tests share constants and helpers but no changing state, so their order does not matter.
 */
#include "core/import/ZWOImporter.h"
#include "core/structure/StructureError.h"

#include <gtest/gtest.h>

namespace taldo::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string noSteps = "el archivo ZWO no contiene pasos de entrenamiento";
const std::string notXml = "el archivo ZWO no es un XML válido";

// Copies the text byte by byte, so a zero byte or an invalid byte such as 0xFF reaches the
// importer unchanged, and the view may point into a temporary string.
ImportedWorkout parse(std::string_view xml) { return ZWOImporter::parse(Bytes(xml.begin(), xml.end())); }

// Returns the message of the StructureError, or an empty string when the document is accepted, so
// comparing with "" is how a test asks for success. It also checks that the error carries no line.
// An exception of another type is not caught and fails the calling test.
std::string errorOf(std::string_view xml)
{
    try {
        parse(xml);
    } catch (const StructureError &e) {
        EXPECT_FALSE(e.line());
        return e.message();
    }
    return "";
}

// A header passed in replaces the default one whole: a test that gives only a name sends no
// sportType element, and the importer has to accept that as well.
std::string file(const std::string &blocks, const std::string &header = "<sportType>bike</sportType>")
{
    return "<workout_file>" + header + "<workout>" + blocks + "</workout></workout_file>";
}

// Only for documents whose first block becomes a plain step: the result of asStep() is
// dereferenced unchecked, so an IntervalsT does not fit here. The step is returned by value
// because w ends with the call.
LocalStep first(std::string_view xml)
{
    const auto w = parse(xml);
    return *w.structure.items.at(0).asStep();
}

TEST(ZWOImporter, HeaderFields)
{
    // The root is not called workout_file and the tags vary in case, yet the fields are found. The
    // description stands after the workout, and its CDATA text keeps the angle brackets.
    const auto w = parse("<Root><Name>  Umbral &amp; más </Name><workout><SteadyState Duration=\"60\" Power=\"0.5\"/>"
                         "</workout><DESCRIPTION><![CDATA[Con <CDATA>]]></DESCRIPTION></Root>");
    EXPECT_EQ(w.name, "Umbral & más");
    EXPECT_EQ(w.description, "Con <CDATA>");
    EXPECT_EQ(w.origin, WorkoutOrigin::zwo);
    const auto blank = parse(file("<FreeRide Duration=\"60\"/>", "<name> \n </name>"));
    EXPECT_EQ(blank.name, "Entrenamiento ZWO");
    EXPECT_EQ(blank.description, "");
}

TEST(ZWOImporter, SportType)
{
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/>", "<sportType>Bike</sportType>")), "");
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/>", "<sportType></sportType>")), "");
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/>", "<sportType>RUN</sportType>")),
              "solo se admiten entrenamientos de bicicleta (el archivo es de tipo 'run')");
}

TEST(ZWOImporter, WarmupsAndRamps)
{
    LocalStep s = first(file("<Warmup Duration=\"600\" PowerLow=\"0.25\" PowerHigh=\"0.75\"/>"));
    EXPECT_EQ(s.kind, StepKind::warmup);
    EXPECT_EQ(s.duration_s, 600);
    EXPECT_EQ(s.target, (Target{TargetType::power, 25, 75, "pct_ftp"}));
    EXPECT_EQ(s.ramp, (Ramp{25, 75}));
    s = first(file("<Warmup Duration=\"600\" PowerLow=\"0.5\" PowerHigh=\"0.5\"/>"));
    EXPECT_EQ(s.target, (Target{TargetType::power, 50, 50, "pct_ftp"}));
    EXPECT_FALSE(s.ramp);
    // The target is sorted while the ramp keeps its direction: 0.7 down to 0.4 gives the target 40
    // to 70 but the ramp 70 to 40, so only the ramp tells that the power falls.
    s = first(file("<Cooldown Duration=\"300\" PowerLow=\"0.7\" PowerHigh=\"0.4\"/>"));
    EXPECT_EQ(s.kind, StepKind::cooldown);
    EXPECT_EQ(s.target, (Target{TargetType::power, 40, 70, "pct_ftp"}));
    EXPECT_EQ(s.ramp, (Ramp{70, 40}));
    // PowerLow alone does not make a ramp. Without PowerHigh the single Power is used, and when
    // that is absent too the step has no target, not half of one.
    s = first(file("<Warmup Duration=\"600\" PowerLow=\"0.25\" Power=\"0.6\"/>"));
    EXPECT_EQ(s.target, (Target{TargetType::power, 60, 60, "pct_ftp"}));
    s = first(file("<Warmup Duration=\"600\" PowerLow=\"0.25\"/>"));
    EXPECT_FALSE(s.target);
    // PowerHigh without PowerLow is never looked at.
    s = first(file("<ramp duration=\"60\" powerhigh=\"x\" power=\"0.8333\"/>"));
    EXPECT_EQ(s.kind, StepKind::work);
    EXPECT_EQ(s.target, (Target{TargetType::power, 83.33, 83.33, "pct_ftp"}));
}

TEST(ZWOImporter, SteadyStateWithCadence)
{
    LocalStep s = first(file("<SteadyState Duration=\"300\" Power=\"0.88\" CadenceLow=\"95\" CadenceHigh=\"85\"/>"));
    EXPECT_EQ(s.kind, StepKind::work);
    EXPECT_EQ(s.target, (Target{TargetType::power, 88, 88, "pct_ftp"}));
    EXPECT_EQ(s.cadence, (CadenceRange{85, 95}));
    // Percentages are rounded to two decimals, 0.3333333 becoming 33.33. Durations keep their
    // fraction, and a single Cadence fills both ends of the range.
    s = first(file("<SolidState Duration=\"30.5\" Power=\"0.3333333\" Cadence=\"90\"/>"));
    EXPECT_EQ(s.duration_s, 30.5);
    EXPECT_EQ(s.target->lo, 33.33);
    EXPECT_EQ(s.cadence, (CadenceRange{90, 90}));
    // A cadence limit beats the single value even when it stands alone: CadenceHigh 100 gives 100
    // to 100 and the 90 is dropped. For held power it is the other way round, the single value
    // wins.
    s = first(file("<FreeRide Duration=\"60\" Cadence=\"90\" CadenceHigh=\"100\"/>"));
    EXPECT_EQ(s.kind, StepKind::free);
    EXPECT_EQ(s.cadence, (CadenceRange{100, 100}));
    EXPECT_FALSE(s.target);
}

// Steady blocks and intervals written with low and high power instead of one
// power keep their target; the one power wins when it is there.
TEST(ZWOImporter, HeldPowerFromLowAndHigh)
{
    const std::optional<Target> none;
    const auto pctFtp = [](double lo, double hi) { return std::optional<Target>(Target{TargetType::power, lo, hi, "pct_ftp"}); };
    // off is compared only when the block became a repeat, so rows for plain steps leave it at
    // none. A row with an error checks the message and nothing else.
    struct Row {
        const char *block;
        std::optional<Target> on, off;
        std::string error;
    };
    // With one limit given, both ends take it; with two, they are sorted, so 0.9 and 0.8 give 80
    // to 90. Beside a Power the limits are never read, so the x in that row does no harm. Once
    // they are needed, an unreadable limit is an error even if the other is good, and an empty one
    // counts as unreadable, not as absent.
    const Row rows[] = {
        {R"(<SteadyState Duration="300" PowerLow="0.88" PowerHigh="0.88"/>)", pctFtp(88, 88), none, ""},
        {R"(<SolidState Duration="300" PowerLow="0.9" PowerHigh="0.8"/>)", pctFtp(80, 90), none, ""},
        {R"(<SteadyState Duration="300" PowerHigh="0.75"/>)", pctFtp(75, 75), none, ""},
        {R"(<SteadyState Duration="300" powerlow="0.6"/>)", pctFtp(60, 60), none, ""},
        {R"(<SteadyState Duration="300" Power="0.5" PowerLow="0.9" PowerHigh="x"/>)", pctFtp(50, 50), none, ""},
        {R"(<SteadyState Duration="300"/>)", none, none, ""},
        {R"(<SteadyState Duration="300" PowerLow="abc" PowerHigh="0.8"/>)", none, none,
         "el valor 'abc' de powerlow en steadystate no es un número"},
        {R"(<SolidState Duration="300" PowerLow="0.8" PowerHigh="inf"/>)", none, none,
         "el valor 'inf' de powerhigh en solidstate no es un número"},
        {R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="60" PowerOnLow="1.1" PowerOnHigh="1.2" )"
         R"(PowerOffLow="0.5" PowerOffHigh="0.5"/>)",
         pctFtp(110, 120), pctFtp(50, 50), ""},
        {R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="60" PowerOnHigh="1.05" PowerOffLow="0.4"/>)",
         pctFtp(105, 105), pctFtp(40, 40), ""},
        {R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="60" OnPower="1.3" PowerOnLow="1.1" )"
         R"(OffPower="0.45" PowerOffHigh="0.6"/>)",
         pctFtp(130, 130), pctFtp(45, 45), ""},
        {R"(<IntervalsT Repeat="3" OnDuration="30" OffDuration="60" PowerOnLow="1.1" PowerOffHigh=""/>)", none, none,
         "el valor '' de poweroffhigh en intervalst no es un número"},
    };
    for (const auto &row : rows) {
        const std::string xml = file(row.block);
        SCOPED_TRACE(row.block);
        if (!row.error.empty()) {
            EXPECT_EQ(errorOf(xml), row.error);
            continue;
        }
        const ImportedWorkout w = parse(xml);
        const auto &item = w.structure.items.at(0);
        if (const Repeat *r = item.asRepeat()) {
            EXPECT_EQ(r->steps.at(0).target, row.on);
            EXPECT_EQ(r->steps.at(1).target, row.off);
            EXPECT_FALSE(r->steps[0].ramp || r->steps[1].ramp);
        } else {
            EXPECT_EQ(item.asStep()->kind, StepKind::work);
            EXPECT_EQ(item.asStep()->duration_s, 300);
            EXPECT_EQ(item.asStep()->target, row.on);
            EXPECT_FALSE(item.asStep()->ramp);
        }
    }
}

TEST(ZWOImporter, IntervalsT)
{
    const auto w = parse(file("<IntervalsT Repeat=\"5\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1.2\" "
                              "OffPower=\"0.5\" Cadence=\"100\"><textevent message=\"Ya\"/></IntervalsT>"));
    ASSERT_EQ(w.structure.items.size(), 1u);
    const Repeat &r = *w.structure.items[0].asRepeat();
    EXPECT_EQ(r.times, 5);
    // The expected steps are written out and compared whole, so fields left untouched have to be
    // at their defaults too. That is how the test shows that the cadence and the text event go to
    // the work step and the rest step gets neither.
    LocalStep on;
    on.kind = StepKind::work;
    on.duration_s = 30;
    on.target = Target{TargetType::power, 120, 120, "pct_ftp"};
    on.cadence = CadenceRange{100, 100};
    on.notes = "Ya";
    LocalStep off;
    off.kind = StepKind::rest;
    off.duration_s = 30;
    off.target = Target{TargetType::power, 50, 50, "pct_ftp"};
    EXPECT_EQ(r.steps, (std::vector<LocalStep>{on, off}));
    // The count is read as a number and then checked to be whole, so 3.0 passes and 2.5 below does
    // not.
    EXPECT_EQ(parse(file("<IntervalsT Repeat=\"3.0\" OnDuration=\"30\" OffDuration=\"30\"/>"))
                  .structure.items[0]
                  .asRepeat()
                  ->times,
              3);
    const std::string count = "las repeticiones de IntervalsT deben ser un número entero de 1 a 100";
    for (const char *repeat : {"0", "101", "2.5"})
        EXPECT_EQ(errorOf(file(std::string("<IntervalsT Repeat=\"") + repeat + "\" OnDuration=\"30\" OffDuration=\"30\"/>")),
                  count)
            << repeat;
    EXPECT_EQ(errorOf(file("<IntervalsT Repeat=\"abc\" OnDuration=\"30\" OffDuration=\"30\"/>")),
              "el valor 'abc' de repeat en intervalst no es un número");
    EXPECT_EQ(errorOf(file("<IntervalsT Repeat=\"2\" OnDuration=\"30\"/>")),
              "a intervalst le falta el atributo offduration");
}

TEST(ZWOImporter, Numbers)
{
    struct Row {
        const char *value;
        std::string error;
    };
    const std::string bad = "' de power en steadystate no es un número";
    // White space around a number is dropped, the no-break space included; that literal is split
    // in two because the 0 after it would otherwise join the hex escape. XML turns a plain tab in
    // an attribute into a space but keeps a newline written as a character reference, and that row
    // is refused. 1e999 is too large for a double and counts as no number.
    const Row rows[] = {
        {" 0.5\t", ""},
        {"\xC2\xA0" "0.5", ""},
        {"x", "el valor 'x" + bad},
        {"", "el valor '" + bad},
        {"inf", "el valor 'inf" + bad},
        {"nan", "el valor 'nan" + bad},
        {"1e999", "el valor '1e999" + bad},
        {"0.5&#10;", "el valor '0.5\n" + bad},
    };
    for (const auto &row : rows)
        EXPECT_EQ(errorOf(file(std::string("<SteadyState Duration=\"60\" Power=\"") + row.value + "\"/>")), row.error)
            << row.value;
    EXPECT_EQ(errorOf(file("<SteadyState Power=\"0.5\"/>")), "a steadystate le falta el atributo duration");
    // A long value, or a long sport type, is quoted by its first characters.
    const std::string word(100'000, 'x');
    EXPECT_EQ(errorOf(file("<SteadyState Duration=\"60\" Power=\"" + word + "\"/>")),
              "el valor '" + std::string(40, 'x') + "\u2026" + bad);
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/>", "<sportType>" + word + "</sportType>")),
              "solo se admiten entrenamientos de bicicleta (el archivo es de tipo '" + std::string(40, 'x') +
                  "\u2026')");
    // A cadence beside CadenceLow must still be a number.
    EXPECT_EQ(errorOf(file("<SteadyState Duration=\"60\" Cadence=\"?\" CadenceLow=\"90\"/>")),
              "el valor '?' de cadence en steadystate no es un número");
}

TEST(ZWOImporter, TextEvents)
{
    // Messages are joined by a space, a middle dot and a space. The empty one adds neither text
    // nor separator, and messages are not trimmed, hence the two spaces before B: one from the
    // separator and one from " B ".
    const LocalStep s = first(file("<SteadyState Duration=\"60\" Power=\"0.5\"><textevent timeoffset=\"0\" message=\"A\"/>"
                                   "<TextEvent message=\"\"/><textevent Message=\" B \"/></SteadyState>"));
    EXPECT_EQ(s.notes, "A \xC2\xB7  B ");
    // MaxEffort produces no step, so its text event has nothing to attach to, and an event between
    // blocks belongs to none. Neither may end up in the notes of the FreeRide that follows.
    const auto w = parse(file("<MaxEffort Duration=\"10\"><textevent message=\"perdido\"/></MaxEffort>"
                              "<textevent message=\"suelto\"/><FreeRide Duration=\"60\"/>"));
    ASSERT_EQ(w.structure.items.size(), 1u);
    EXPECT_FALSE(w.structure.items[0].asStep()->notes);
}

TEST(ZWOImporter, DocumentShape)
{
    // The workout element counts only as a direct child of the root. One level deeper it is not
    // found, which is reported as a file without steps and not as bad XML.
    EXPECT_EQ(errorOf("<a><b><workout><FreeRide Duration=\"60\"/></workout></b></a>"), noSteps);
    EXPECT_EQ(errorOf(file("<MaxEffort Duration=\"10\"/><Other/>")), noSteps);
    // Two workout elements add up; header elements after the workout count.
    const auto w = parse("<x><workout><FreeRide Duration=\"60\"/></workout><workout><FreeRide Duration=\"30\"/></workout>"
                         "<name>Tarde</name></x>");
    EXPECT_EQ(w.structure.items.size(), 2u);
    EXPECT_EQ(w.name, "Tarde");
}

TEST(ZWOImporter, FirstErrorWins)
{
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/><SteadyState Duration=\"x\"/><SteadyState Duration=\"y\"/>")),
              "el valor 'x' de duration en steadystate no es un número");
    // The block error stays even when the document breaks later.
    EXPECT_EQ(errorOf("<w><workout><SteadyState Duration=\"x\"/></workout><broken"),
              "el valor 'x' de duration en steadystate no es un número");
    // A block error comes before the sport type.
    EXPECT_EQ(errorOf(file("<SteadyState/>", "<sportType>run</sportType>")), "a steadystate le falta el atributo duration");
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\"/>", "<sportType>run</sportType>")),
              "solo se admiten entrenamientos de bicicleta (el archivo es de tipo 'run')");
}

TEST(ZWOImporter, UntrustedXml)
{
    EXPECT_EQ(errorOf(""), notXml);
    EXPECT_EQ(errorOf("<w><workout><FreeRide Duration=\"60\"/></workout>"), notXml);
    EXPECT_EQ(errorOf("<w>\xFF</w>"), notXml);
    // Declarations of the document's own DTD are never processed: a file
    // that carries them (entities, parameter entities expanded in place,
    // default attributes) is refused before the parser reads them.
    const std::string body = "<w><name>&x;</name><workout><SteadyState Duration=\"60\"/></workout></w>";
    EXPECT_EQ(errorOf("<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + body), notXml);
    EXPECT_EQ(errorOf("<?xml version=\"1.0\"?>\n<!-- a -->\n<!DOCTYPE w [<!ENTITY x \"hola\">]>" + body), notXml);
    // The system identifier has a closing angle bracket inside its quotes. A scan that took it for
    // the end of the document type would miss the ATTLIST behind it, which would give the step a
    // Power that is not written on it.
    EXPECT_EQ(errorOf("<!DOCTYPE w SYSTEM 'a>b' [<!ATTLIST SteadyState Power CDATA \"9\">]>"
                      "<w><workout><SteadyState Duration=\"60\"/></workout></w>"),
              notXml);
    // A document of about 7 KB that would expand to about 4 MB: a comment of some 4,000
    // characters, referenced 1,000 times inside the DTD.
    std::string expanding = "<!DOCTYPE w [<!ENTITY % p \"<!-- " + std::string(4000, 'x') + " -->\">";
    for (int i = 0; i < 1000; ++i)
        expanding += "%p;";
    EXPECT_EQ(errorOf(expanding + "]><w><workout><FreeRide Duration=\"60\"/></workout></w>"), notXml);
    // The parser also takes a document type inside or after the root element.
    EXPECT_EQ(errorOf("<w><workout><FreeRide Duration=\"60\"/></workout>" + expanding + "]></w>"), notXml);
    EXPECT_EQ(errorOf("<w><workout><FreeRide Duration=\"60\"/></workout></w>" + expanding + "]>"), notXml);
    // Markup-like text inside comments and CDATA sections is only text.
    EXPECT_EQ(parse("<w><!-- <!DOCTYPE w [ --><name><![CDATA[<!DOCTYPE w [x]>]]></name>"
                    "<workout><FreeRide Duration=\"60\"/></workout></w>")
                  .name,
              "<!DOCTYPE w [x]>");
    // The same in UTF-16 with its byte-order mark.
    const std::u16string wide = u"\uFEFF<!DOCTYPE w [<!ENTITY x \"hola\">]><w><name>&x;</name>"
                                u"<workout><FreeRide Duration=\"60\"/></workout></w>";
    Bytes wideBytes;
    // The low byte goes first, so the leading U+FEFF becomes FF FE, the mark of little-endian
    // UTF-16. Each ASCII character is then followed by a zero byte, and a search for the plain
    // bytes of DOCTYPE would find nothing.
    for (const char16_t c : wide) {
        wideBytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        wideBytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    try {
        ZWOImporter::parse(wideBytes);
        ADD_FAILURE() << "a UTF-16 file with DTD declarations was read";
    } catch (const StructureError &e) {
        EXPECT_EQ(e.message(), notXml);
    }
    // A document type without declarations of its own is read; its external
    // DTD is never fetched.
    EXPECT_EQ(parse("<!DOCTYPE w SYSTEM \"file:///etc/[passwd]\"><w><name>Uno</name>"
                    "<workout><FreeRide Duration=\"60\"/></workout></w>")
                  .name,
              "Uno");
    // Entity expansion is bounded.
    std::string laughs = "<!DOCTYPE w [<!ENTITY a0 \"lol\">";
    // Each entity holds ten references to the one before, so a11 stands for 10^11 copies of "lol",
    // about 300 GB of text from a document of about a kilobyte.
    for (int i = 1; i < 12; ++i)
        laughs += "<!ENTITY a" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int k = 0; k < 10; ++k)
                refs += "&a" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><w><name>&a11;</name><workout><FreeRide Duration=\"60\"/></workout></w>";
    EXPECT_EQ(errorOf(laughs), notXml);
}

// A file past the item limit is refused with its real number of blocks: the
// rest is only counted, its attributes and text events unread, while the
// errors that come before the structure check still do.
TEST(ZWOImporter, PastTheItemLimitBlocksAreCounted)
{
    std::string blocks;
    for (int i = 0; i < 201; ++i)
        blocks += "<FreeRide Duration=\"60\"/>";
    const std::string tooMany = "un entrenamiento tiene como máximo 200 elementos y este tiene ";
    EXPECT_EQ(errorOf(file(blocks)), tooMany + "201");
    // Read normally, this block would fail on its count and on its missing durations. Past the
    // limit it only adds one: 201 + 201 + 1 = 403.
    const std::string broken = "<IntervalsT Repeat=\"x\"><textevent message=\"a\"/></IntervalsT>";
    EXPECT_EQ(errorOf(file(blocks + blocks + broken)), tooMany + "403");
    EXPECT_EQ(errorOf("<w><workout>" + blocks + "<broken"), notXml);
    EXPECT_EQ(errorOf(file(blocks + blocks, "<sportType>run</sportType>")),
              "solo se admiten entrenamientos de bicicleta (el archivo es de tipo 'run')");
    // The first slash belongs to the end of the first block, so the second block begins two
    // characters after it. That leaves 200 blocks, exactly the limit, which is still accepted.
    EXPECT_EQ(parse(file(blocks.substr(blocks.find('/') + 2))).structure.items.size(), 200u);
}

// The parser keeps hundreds of bytes for each open element: a document
// nested deeper than a workout file could ever need is refused.
TEST(ZWOImporter, DeepNestingIsRefused)
{
    // The three elements around them count as well: 253 nested ones make 256 open at once, the
    // deepest document accepted here, and 254 make 257.
    const auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<a>";
            close += "</a>";
        }
        return "<w><workout><FreeRide Duration=\"60\">" + open + close + "</FreeRide></workout></w>";
    };
    EXPECT_EQ(parse(nested(253)).structure.items.size(), 1u);
    EXPECT_EQ(errorOf(nested(254)), notXml);
    EXPECT_EQ(errorOf(nested(100'000)), notXml);
}

// Text events past the notes a step may carry still refuse the step, and a
// document read in pieces reads as a whole: texts across the pieces' edges,
// wide encodings included.
TEST(ZWOImporter, LongNotesAndLargeDocuments)
{
    const std::string event = "<textevent message=\"a\"/>";
    // 3,000 one-letter messages joined by three-character separators make 3,000 + 2,999 * 3 =
    // 11,997 characters, far over the limit of 2,000.
    std::string events;
    for (int i = 0; i < 3000; ++i)
        events += event;
    const std::string tooLong = "las notas de un paso tienen como máximo 2000 caracteres";
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"60\">" + events + "</FreeRide>")), "elemento 1: " + tooLong);
    // The reading stops at the text event that crosses the limit: the rest
    // of the file is never read, and the check judges the blocks so far.
    const std::string endless = "<FreeRide Duration=\"60\">" + events + "<broken";
    // The unclosed tail would be an XML error if it were read. The three cases after this one show
    // which errors still come before the long notes: a fault in an earlier item, a missing
    // attribute of the same block, and the sport type.
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"30\"/>" + endless)), "elemento 2: " + tooLong);
    EXPECT_EQ(errorOf(file("<FreeRide Duration=\"0\"/>" + endless)),
              "elemento 1: la duración debe ser mayor que 0");
    EXPECT_EQ(errorOf(file("<SteadyState>" + events + "<broken")),
              "a steadystate le falta el atributo duration");
    EXPECT_EQ(errorOf(file(endless, "<sportType>run</sportType>")),
              "solo se admiten entrenamientos de bicicleta (el archivo es de tipo 'run')");
    // 500 events give 500 + 499 * 4 = 2,496 bytes but only 500 + 499 * 3 = 1,997 characters,
    // because the middle dot takes two bytes in UTF-8. The step is accepted, so the limit counts
    // characters.
    EXPECT_EQ(first(file("<FreeRide Duration=\"60\">" + events.substr(0, 500 * event.size()) + "</FreeRide>")).notes->size(),
              500 + 499 * 4u);

    const std::string description(200'000, 'd');
    const std::string xml = "<w><description>" + description + "</description><name>" + std::string(70'000, ' ') +
                            "Nombre</name><workout><FreeRide Duration=\"60\"/></workout></w>";
    const auto w = parse(xml);
    EXPECT_EQ(w.description, description);
    EXPECT_EQ(w.name, "Nombre");
    Bytes wide{0xFF, 0xFE};
    // Adding a zero byte is a correct widening only because xml is pure ASCII; the UTF-8 bytes of
    // an accented letter would become two wrong characters.
    for (const char c : xml) {
        wide.push_back(static_cast<std::uint8_t>(c));
        wide.push_back(0);
    }
    EXPECT_EQ(ZWOImporter::parse(wide), w);
}

TEST(ZWOImporter, ValidatorVerdictIsPassedOn)
{
    // The reader accepts 0 as a number; it is the structure check afterwards that refuses it and
    // names the item.
    EXPECT_EQ(errorOf(file("<SteadyState Duration=\"0\" Power=\"0.5\"/>")), "elemento 1: la duración debe ser mayor que 0");
}

// Every cut and every single-byte change of a real file reads or fails with
// a StructureError.
TEST(ZWOImporter, DamagedFilesFailCleanly)
{
    const std::string good = file("<Warmup Duration=\"600\" PowerLow=\"0.25\" PowerHigh=\"0.75\"/>"
                                  "<IntervalsT Repeat=\"5\" OnDuration=\"30\" OffDuration=\"30\" OnPower=\"1.2\" "
                                  "OffPower=\"0.5\"><textevent message=\"Ya\"/></IntervalsT>",
                                  "<name>N</name><sportType>bike</sportType>");
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Six bytes are tried at each position: a zero byte, three characters with a meaning in
        // XML, a plain letter, and 0xC3, which opens a two-byte UTF-8 sequence. The result is not
        // checked, since a changed letter may still leave a good file; an exception of another
        // type ends the test as a failure.
        for (const char c : {'\0', '<', '"', '&', 'x', '\xC3'}) {
            std::string damaged = good;
            damaged[at] = c;
            try {
                parse(damaged);
            } catch (const StructureError &) {
            }
        }
        try {
            parse(good.substr(0, at));
        } catch (const StructureError &) {
        }
    }
}

} // namespace
} // namespace taldo::core
