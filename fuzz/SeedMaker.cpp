// Writes the seed corpus of every fuzz target into <folder>/<Target>/: small
// inputs made with the project's own writers (workout texts, ZWO files, FIT
// files, journal lines, stored rows, API records) and a few written by hand,
// each in the input form its target reads. Run after changing a format:
//   cmake --build build --target fuzz_seed_maker && build/fuzz/fuzz_seed_maker fuzz/corpus

#include "api/JSONValue.h"
#include "api/TaldoAPIContract.h"
#include "core/fit/FitActivityEncoder.h"
#include "core/fit/FitWriter.h"
#include "core/import/ZWOExporter.h"
#include "core/structure/LibrarySeeds.h"
#include "store/CacheRepository.h"
#include "store/Columns.h"
#include "store/JournalLine.h"
#include "store/LibraryRepository.h"
#include "store/OutboxItem.h"
#include "store/RideRecord.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace taldo;
using namespace taldo::core;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

namespace {

// Set once by main before the first generator runs; after that it is only read, by write.
fs::path root;

// Puts one seed at root/target/name, making the folders when needed. A seed of the same name is
// replaced, but files whose names are no longer produced stay on disk, so renaming or renumbering
// seeds leaves the old ones in the corpus.
void write(const std::string &target, const std::string &name, const Bytes &bytes)
{
    const fs::path folder = root / target;
    fs::create_directories(folder);
    // Binary mode stops the platform from turning a line feed into CR LF, which would change both
    // the text seeds and the packed ones.
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
}

// Takes a view with its own length, so a zero byte inside the text is kept. A caller that needs a
// leading zero byte must build a std::string first, because a plain literal converted to a view
// ends at its first zero.
void write(const std::string &target, const std::string &name, std::string_view text)
{
    write(target, name, Bytes(text.begin(), text.end()));
}

// Turns pairs of hex digits into bytes, with spaces between them skipped: "44 00 10" gives 0x44,
// 0x00, 0x10. A lone last digit is dropped by the loop's bound, and a pair that does not start
// with a number makes std::stoi throw.
Bytes hex(std::string_view text)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

void workoutTexts()
{
    // One counter serves both loops, so the examples are numbered on from the library seeds: with
    // 8 seeds the first example would be example-9. Adding a library seed therefore renames every
    // example.
    int n = 0;
    for (const auto &seed : LibrarySeeds::seeds())
        write("WorkoutText", "seed-" + std::to_string(++n), seed.text);
    const char *examples[] = {
        "10' 200w", "5km 75% rest", "1:30 250w\n1:00:00 60%", "20' rampa 50-80% @90rpm -- Nombre // notas",
        "3x (\n  4' 105%\n  2' 50%\n)", "4x 1' 300w / 1' 150w", "3x(30s 400w / 30s 100w)", "10' hr 140-150bpm erg",
        "10' hrmax 85-90%", "10' fc 85%", "10' pace 270-300 s_per_km", "400m css 100%", "1' all-out",
        "open free # comentario", "10' 65% sin-erg\n2' rpe 6-7", "10 ' 200 W @ 85 - 95 rpm warm-up",
        "1h30min 55%", "2'30\" 120%",
    };
    for (const char *text : examples)
        write("WorkoutText", "example-" + std::to_string(++n), text);
    // Past the item limit, with lines that are only counted; a long word.
    std::string many;
    for (int i = 0; i < 210; ++i)
        many += "1' 50%\n";
    // After the 210 one-step lines come a repeat with stray text behind its slash, a closed block,
    // and a closing bracket that has no opening one.
    write("WorkoutText", "hostile-many-items", many + "3x 1' 50% / nada\n2x (\n1' 50%\n)\n)\n");
    write("WorkoutText", "hostile-long-word",
          "10' 50%\n10' " + std::string(300, 'a') + "\u00F1" + std::string(300, 'a'));
}

void zwoFiles()
{
    int n = 0;
    for (const auto &w : LibrarySeeds::workouts(Instant{}))
        write("ZwoImport", "export-" + std::to_string(++n), ZWOExporter::render(w, "TALDO Zidezed"));
    // Neighbouring literals join into one string, so only the commas separate the files; losing
    // one would merge two seeds. The files also vary the letter case of element and attribute
    // names, as in textevent and TextEvent, or SteadyState and steadystate.
    const char *files[] = {
        R"(<workout_file><name>A &amp; B</name><sportType>bike</sportType><workout>)"
        R"(<Warmup Duration="600" PowerLow="0.25" PowerHigh="0.75" Cadence="90"/>)"
        R"(<SteadyState Duration="300" PowerLow="0.88" PowerHigh="0.9" CadenceLow="85" CadenceHigh="95"/>)"
        R"(<IntervalsT Repeat="5" OnDuration="30" OffDuration="30" PowerOnLow="1.1" PowerOnHigh="1.2" )"
        R"(PowerOffLow="0.5" PowerOffHigh="0.5" Cadence="100" CadenceResting="80"><textevent message="Ya"/></IntervalsT>)"
        R"(<FreeRide Duration="120"/><MaxEffort Duration="10"/><Cooldown Duration="300" PowerLow="0.7" PowerHigh="0.4"/>)"
        R"(</workout></workout_file>)",
        R"(<?xml version="1.0" encoding="UTF-8"?><root><description><![CDATA[Texto <libre>]]></description>)"
        R"(<workout><SolidState Duration="60" Power="0.5"><textevent timeoffset="0" message="a"/>)"
        R"(<TextEvent message="b"/></SolidState><Ramp Duration="90" PowerLow="0.6" PowerHigh="0.9"/></workout></root>)",
        R"(<!DOCTYPE w><w><sporttype>run</sporttype><workout><steadystate duration="1" power="1"/></workout></w>)",
    };
    for (const char *file : files)
        write("ZwoImport", "file-" + std::to_string(++n), file);
    // Past the item limit; text events past the notes a step may carry.
    std::string blocks;
    for (int i = 0; i < 210; ++i)
        blocks += "<FreeRide Duration=\"60\"/>";
    // The interval block comes last, behind 210 others, and has a text but neither durations nor
    // powers.
    write("ZwoImport", "hostile-many-blocks",
          "<w><workout>" + blocks +
              "<IntervalsT Repeat=\"2\"><textevent message=\"a\"/></IntervalsT></workout></w>");
    std::string events;
    for (int i = 0; i < 3; ++i)
        events += "<textevent message=\"" + std::string(700, 'a') + "\"/>";
    // Three texts of 700 letters give 2100 on a single step. The free ride before it makes that
    // step the second one.
    write("ZwoImport", "hostile-long-notes",
          "<w><workout><FreeRide Duration=\"60\"/><SteadyState Duration=\"60\" Power=\"0.5\">" + events +
              "</SteadyState></workout></w>");
}

// Each input starts with the byte whose parity picks the kind in the import target: 0 for MRC, 1
// for ERG.
void mrcFiles()
{
    // Two rows at the same minute make a jump, as at 5.00 from 50 to 95, while rows at different
    // minutes with different values, 60 at 15.00 and 40 at 20.00, make a ramp.
    const std::string mrc = "[COURSE HEADER]\nVERSION = 2\nUNITS = ENGLISH\nDESCRIPTION = Umbral\nFILE NAME = umbral.mrc\n"
                            "MINUTES PERCENT\n[END COURSE HEADER]\n[COURSE DATA]\n0.00\t50\n5.00\t50\n5.00\t95\n"
                            "15.00\t95\n15.00\t60\n20.00\t40\n[END COURSE DATA]\n[COURSE TEXT]\n30\t\"Arriba\"\n"
                            "900\t\"Suave\"\n[END COURSE TEXT]\n";
    // Starts with a UTF-8 byte order mark, separates values with commas and ends its lines in CR
    // LF. As it already holds carriage returns, the target skips its own LF against CR LF
    // comparison for this seed.
    const std::string erg = "\xEF\xBB\xBF[COURSE HEADER]\r\nMINUTES WATTS\r\n[END COURSE HEADER]\r\n[COURSE DATA]\r\n"
                            "0, 100\r\n10, 250\r\n10, 150\r\n12.5, 150\r\n[END COURSE DATA]\r\n";
    write("MrcImport", "mrc", std::string(1, '\0') + mrc);
    write("MrcImport", "erg", std::string(1, '\1') + erg);
    // The text section precedes the data here, and there is no header to name a unit.
    write("MrcImport", "text-first", std::string(1, '\0') + "[COURSE TEXT]\n10 \"a\"\n[COURSE DATA]\n0 50\n1 60\n");
    // An interval file past the item limit: 262 blocks joined by jumps.
    std::string intervals = "[COURSE HEADER]\nMINUTES WATTS\n[END COURSE HEADER]\n[COURSE DATA]\n0\t100\n";
    // Each block is two rows with the same watts, and the next starts at the minute where the last
    // ended: block 0 gives 0 and 2 at 140, block 1 gives 2 and 4 at 280. Alternating the watts is
    // what keeps neighbouring blocks apart.
    for (int i = 0; i < 262; ++i) {
        const std::string watts = i % 2 ? "280" : "140";
        intervals +=
            std::to_string(i * 2) + "\t" + watts + "\n" + std::to_string(i * 2 + 2) + "\t" + watts + "\n";
    }
    write("MrcImport", "hostile-many-segments", std::string(1, '\1') + intervals + "[END COURSE DATA]\n");
}

// A FIT file's records as the wrapping input form: any first byte but a header size.
Bytes wrapped(const Bytes &file)
{
    // Zero is neither 12 nor 14, so fuzz::fitFile drops this byte and builds a fresh header and
    // CRC around the rest.
    Bytes out{0};
    // Byte 0 of a FIT file is its header size and the last two bytes are its CRC, so this copies
    // just the records. The input must be a complete file: with a 14-byte header and 100 bytes of
    // records, 116 bytes become 101.
    out.insert(out.end(), file.begin() + file[0], file.end() - 2);
    return out;
}

void fitFiles()
{
    using T = FitBaseType;
    FitWriter w;
    w.message(0, {FitField::numeric(0, T::enum_, 5)});
    w.message(26, {FitField::string(8, "Umbral", 16)});
    // The arguments fill fields 1, 2, 3, 5, 6 and 7 of message 27, in that order; field 4 is
    // always written as 0.
    const auto step = [&](double durationType, double duration, double targetType, double low, double high,
                          double intensity) {
        w.message(27, {FitField::string(0, "Paso", 8), FitField::numeric(1, T::enum_, durationType),
                       FitField::numeric(2, T::uint32, duration), FitField::numeric(3, T::enum_, targetType),
                       FitField::numeric(4, T::uint32, 0), FitField::numeric(5, T::uint32, low),
                       FitField::numeric(6, T::uint32, high), FitField::numeric(7, T::enum_, intensity),
                       FitField::string(8, "Notas", 8)});
    };
    step(0, 300000, 4, 95, 105, 2);
    step(0, 60000, 7, 1250, 1300, 0);
    step(1, 150000, 13, 240, 250, 4);
    step(6, 1, 0, 0, 0, 0); // repeat marker from step 1
    // Written without the helper because this marker needs 3 in field 4, which step fixes at 0. It
    // also leaves out the name, notes and target fields.
    w.message(27, {FitField::numeric(1, T::enum_, 6), FitField::numeric(2, T::uint32, 1),
                   FitField::numeric(4, T::uint32, 3)});
    step(5, 0, 3, 0, 95, 3);
    const Bytes workout = w.bytes(false);
    write("FitWorkout", "workout", workout);
    write("FitWorkout", "workout-records", wrapped(workout));

    // Past the item limit, then a marker that folds more steps than a repeat may hold.
    FitWriter many;
    for (int i = 0; i < 260; ++i)
        many.message(27, {FitField::numeric(1, T::enum_, 0), FitField::numeric(2, T::uint32, 60000)});
    // With steps counted from 0, going back to step 100 after 260 steps covers steps 100 to 259,
    // which is 160 of them.
    many.message(27, {FitField::numeric(1, T::enum_, 6), FitField::numeric(2, T::uint32, 100),
                      FitField::numeric(4, T::uint32, 2)});
    write("FitWorkout", "hostile-many-steps", wrapped(many.bytes(false)));

    FitActivity a;
    a.start = 1'700'000'000'000;
    a.serial = 7;
    a.productName = "TALDO Trainer";
    a.devices = {FitDevice{"Rodillo", "trainer", "Acme", "T2"}, FitDevice{"Banda", "heart_rate", {}, {}}};
    // One sample per second, with distance in keeping with speed: 9.5 m/s gives 0 m at the first
    // sample and 180.5 m at the last, 19 seconds in. The lap below ends a second after that, and
    // the pause falls between samples that exist.
    for (int i = 0; i < 20; ++i) {
        FitSample s;
        s.t = a.start + i * 1000;
        s.power_w = 150 + i;
        s.hr_bpm = 120 + i;
        s.cadence_rpm = 85;
        s.speed_ms = 9.5;
        s.distance_m = 9.5 * i;
        s.power_by = SourceReadings{{"trainer", 150 + i}, {"power", 149 + i}};
        s.core_c = 37.5;
        a.samples.push_back(s);
    }
    a.laps = {FitLap{a.start, a.start + 20'000, 0, LapTrigger::time}};
    a.pauses = {Pause{a.start + 5'000, a.start + 7'000}};
    const Bytes ride = FitActivityEncoder::encode(a);
    // The same ride goes in twice: whole, so that mutations can hit its header and CRC, and as
    // bare records, which get a correct header and CRC again after each mutation.
    write("FitContainer", "ride", ride);
    write("FitContainer", "ride-records", wrapped(ride));
    write("FitContainer", "workout", workout);
}

void blePayloads()
{
    // Commas end a payload, not quotes: the third one is a single packet spread over several
    // joined literals.
    const char *payloads[] = {
        "44 00 10 27 5A 00 C8 00", "44 00 10 27 5A 00 C8 00 B4 00 07", "FE 1F 10 27 20 03 5A 00 5A 00 10 27 00 "
                                                                     "0A 00 C8 00 C8 00 64 00 0A 00 01 78 3C 00 "
                                                                     "0A 00",
        "41 00 38 FF", "86 54 00 00 08 20 00 00", "00 00 D0 07 01 00", "00 00 E8 03 0A 00", "80 05 01",
        "80 13 01 02 0A", "04 00 0A", "12 01", "08 1E 00 00", "03 A0 86 01 00 40 00 C8 00 48 00",
        "20 00 C8 00 4B 00 40 00", "16 5A 00 04 03 02 01", "00 48", "64", "0A 09", "9C FF 01",
        "06 72 01 00 FF 01 02 03 04 05 06 07", "88 EC 00 02 8E 4C 64 00",
        "01 00 01 01 0A 18 4E 0B 64 00 00", "02 5F 11 00 01", "8F 0E 0C 00 00 FF 01 00 00 00 5A 00",
    };
    int n = 0;
    for (const char *p : payloads)
        write("BleDecoders", "payload-" + std::to_string(++n), hex(p));
}

// Writes the records CadenceLearnerFuzz reads back: packet length, presence bits, power, speed,
// milliseconds since the last packet, then the packet. Numbers of two bytes go low byte first. A
// change to the order there must be made here too.
void cadenceSequences()
{
    // Indoor Bike Data with speed and power, and a cadence word the flags do
    // not declare, while the rider pedals, then coasts.
    Bytes out;
    // At one second each, this is 40 seconds of pedalling and 20 of coasting.
    for (int i = 0; i < 60; ++i) {
        const bool pedalling = i < 40;
        const std::uint16_t speed = pedalling ? 3000 : 1500;
        const std::uint16_t power = pedalling ? 200 + i % 7 : 0;
        // Stored in half revolutions, so 85 to 89 rpm become 170 to 178 and the matching scale is
        // 0.5. It drops to zero together with the power.
        const std::uint16_t cadence = pedalling ? 2 * (85 + i % 5) : 0;
        // Flags take bytes 0 and 1, speed 2 and 3, power 4 and 5, which leaves the undeclared word
        // at offset 6.
        const Bytes packet{0x40, 0x00, std::uint8_t(speed), std::uint8_t(speed >> 8), std::uint8_t(power),
                           std::uint8_t(power >> 8), std::uint8_t(cadence), std::uint8_t(cadence >> 8)};
        // The target takes this modulo 24; 8 passes unchanged, so the reader stays in step with
        // the packets.
        out.push_back(static_cast<std::uint8_t>(packet.size()));
        // Bits 1 and 2 are both set, so the target reads a power and a speed next.
        out.push_back(3);
        out.push_back(std::uint8_t(power));
        out.push_back(std::uint8_t(power >> 8));
        out.push_back(std::uint8_t(speed / 10));
        out.push_back(std::uint8_t((speed / 10) >> 8));
        out.push_back(0xE8); // 1000 ms
        out.push_back(0x03);
        out.insert(out.end(), packet.begin(), packet.end());
    }
    write("CadenceLearner", "pedal-then-coast", out);
}

// The order matters: storedRows takes the event at index 2 as a Chunk, and std::get throws if
// another kind stands there. The position also numbers the journal seeds.
std::vector<store::JournalEvent> journalEvents()
{
    using namespace store::journal;
    FitSample s;
    s.t = 1'700'000'000'000;
    s.power_w = 200;
    s.hr_bpm = 140;
    s.speed_ms = 9.25;
    s.src = SourceStamp{"trainer", "trainer", "heart_rate", {}};
    return {Transition{store::RideState::ready, store::RideState::running, 123456789, 1'700'000'000'000},
            Command{"erg 200 W", 987654321},
            Chunk{3, {s, s}},
            Overlay{store::OverlayEvent{1'700'000'000'500, "skip", 2, 1.5}},
            ClockJump{-3600000, 42},
            DeviceStatus{"trainer", "connected", 7},
            Notice{"autopause", 1'700'000'001'000}};
}

void journals()
{
    std::string journal;
    int n = 0;
    for (const auto &event : journalEvents()) {
        const std::string line = store::JournalLine::encode(event);
        journal += line;
        // A leading 0 has the target take the rest as a whole line. The final line feed is cut
        // because decode is given lines without it.
        write("JournalLine", "line-" + std::to_string(++n), std::string(1, '\0') + line.substr(0, line.size() - 1));
        // A leading 1 has the target add the comma and checksum itself, so both are cut here. The
        // search runs from the end because the JSON has commas of its own.
        write("JournalLine", "json-" + std::to_string(n),
              std::string(1, '\1') + line.substr(0, line.rfind(',')));
    }
    // Encoded lines already end in a line feed, so the extra one makes a blank line. It and a line
    // with zeros as checksum stand between two copies of the journal, so reading must carry on
    // past them.
    write("JournalReader", "journal", journal + "\n" + "{\"notice\":{\"_0\":\"x\"}},00000000\n" + journal);
}

void workoutJsons()
{
    int n = 0;
    for (const auto &w : LibrarySeeds::workouts(Instant{7.5e8}))
        write("WorkoutJson", "export-" + std::to_string(++n), w.fileJson());
    const std::string step =
        R"({"kind":"work","duration_s":600,"target":{"type":"power","lo":90,"hi":95,"unit":"pct_ftp"}})";
    const std::string repeat = R"({"repeat":{"times":3,"steps":[{"kind":"rest","duration_s":60}]}})";
    write("WorkoutJson", "bare", "[" + step + "," + repeat + "]");
    write("WorkoutJson", "planned", R"({"name":"Sesión","description":"x","structure":[)" + step + "]}");
    // Past the item limit, in items of no use; a repeated and an escaped key.
    std::string items = "[";
    // The array is left open on purpose: each use below adds its own closing bracket.
    for (int i = 0; i < 262; ++i)
        items += std::string(i ? "," : "") + "1";
    // The brackets in the name are inside a string, so they must not be counted as the start or
    // end of an array.
    write("WorkoutJson", "hostile-many-items", R"({"name":"[x]","structure":)" + items + "]}");
    // The first structure holds the 262 useless items and the second one valid step, so the result
    // depends on which of the two is used.
    write("WorkoutJson", "repeated-key", R"({"structure":)" + items + R"(],"structure":[)" + step + "]}");
}

// Sends a record through a real SQLite table and packs what comes back: a byte for the table, then
// for each column a type tag and its value. The seed thus has the storage types the project's own
// binding produces.
template <store::sql::TableRecord T>
void storedRow(const std::string &name, const T &record)
{
    namespace sql = store::sql;
    // Each call opens its own private in-memory database, so creating the table cannot clash with
    // an earlier row.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    std::string columns;
    // Columns are declared without a type, so SQLite applies no conversion and returns each value
    // in the type it was bound with. SELECT * later gives them in this same order.
    for (const auto column : sql::columnNames<T>())
        columns += (columns.empty() ? "" : ", ") + sql::quoted(column);
    db.exec("CREATE TABLE " + sql::quoted(T::tableName) + " (" + columns + ")");
    SQLite::Statement insert(db, sql::insertText<T>());
    sql::bindAll(insert, record);
    insert.exec();
    SQLite::Statement select(db, "SELECT * FROM " + sql::quoted(T::tableName));
    select.executeStep();

    // The position in this list is the seed's first byte, from 0 for ride to 5 for setting.
    // Reordering it changes which table existing seeds name; a table not listed would get 6.
    static const std::vector<std::string> tables{"ride", "ride_chunk", "outbox", "library_workout", "cache", "setting"};
    Bytes out{static_cast<std::uint8_t>(std::find(tables.begin(), tables.end(), T::tableName) - tables.begin())};
    // Low byte first, so 300 becomes 2C 01. Only 16 bits are kept, so a text or blob must be
    // shorter than 65536 bytes.
    const auto u16 = [&](std::size_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (int i = 0; i < select.getColumnCount(); ++i) {
        const SQLite::Column c = select.getColumn(i);
        // Tags are 0 for null, 1 for integer, 2 for float, 3 for text and 4 for blob. Null has no
        // value after it, numbers have eight bytes, and the other two have a length and their
        // bytes.
        if (c.isNull()) {
            out.push_back(0);
        } else if (c.isInteger()) {
            // Unsigned, so that shifting a negative value yields its two's complement bytes: -1
            // becomes eight bytes of FF.
            const auto v = static_cast<std::uint64_t>(c.getInt64());
            out.push_back(1);
            for (int k = 0; k < 8; ++k)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        } else if (c.isFloat()) {
            const double v = c.getDouble();
            std::uint64_t raw;
            // Copies the bit pattern; a cast would convert the number instead, turning 1.5 into 1.
            std::memcpy(&raw, &v, sizeof raw);
            out.push_back(2);
            for (int k = 0; k < 8; ++k)
                out.push_back(static_cast<std::uint8_t>(raw >> (8 * k)));
        } else {
            const bool text = c.isText();
            // Text is read as raw bytes too, so a zero inside it does not cut it short. The
            // pointer belongs to the statement, hence the copy into out before anything else is
            // done with it.
            const auto *bytes = static_cast<const std::uint8_t *>(c.getBlob());
            out.push_back(text ? 3 : 4);
            u16(static_cast<std::size_t>(c.getBytes()));
            out.insert(out.end(), bytes, bytes + c.getBytes());
        }
    }
    write("StoredRows", name, out);
}

void storedRows()
{
    // One fixed id links the ride, its chunk and its outbox item, and stays the same from run to
    // run.
    const auto id = Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301").value();
    store::RideRecord ride;
    ride.id = id;
    ride.athleteId = "atleta";
    ride.state = store::RideState::running;
    ride.startedAtMs = 1'700'000'000'000;
    ride.laps = {FitLap{1'700'000'000'000, 1'700'000'060'000, 0, LapTrigger::time}};
    ride.overlay = {store::OverlayEvent{1'700'000'000'500, "skip", 2, 1.5}};
    ride.updatedAt = Instant{7.5e8};
    storedRow("ride", ride);
    storedRow("ride_chunk", store::RideChunkRow{id, 4, std::get<store::journal::Chunk>(journalEvents()[2]).samples});
    storedRow("outbox", store::OutboxItem(id, store::OutboxKind::uploadRide, {1, 2, 3}, 2, std::nullopt, "sin red",
                                          store::OutboxState::pending, Instant{7.5e8}));
    const auto workouts = LibrarySeeds::workouts(Instant{7.5e8});
    storedRow("library", store::LibraryRow::from(workouts.front()));
    storedRow("cache", store::CacheRow{"plan/2024-03", {'{', '}'}, Instant{7.5e8}});
    storedRow("setting", store::SettingRow{"taldo.units", {'"', 'm', '"'}});
}

// The fold over the comma operator calls the lambda once per model, from left to right, so k is
// the model's position in the list. Inserting a model in the middle renumbers those after it.
template <class... T>
void apiModels(api::ModelList<T...>)
{
    std::size_t k = 0;
    (
        [&] {
            const std::string body = json::encodeText(T{});
            // Splits k over two bytes, with the low two bits of the first always 2. Model 70 gives
            // 6 * 4 + 2 = 26 and 1, and comes back as 26 / 4 + 64 * 1 = 70. The largest first byte
            // is 254, so it fits.
            std::string input{static_cast<char>((k % 64) * 4 + 2), static_cast<char>(k / 64)};
            write("ApiRecords", "model-" + std::to_string(k), input + body);
            ++k;
        }(),
        ...);
}

void apiAnswers()
{
    // The list object is passed only so that the model types can be deduced from it.
    apiModels(api::TaldoAPIContract::Models{});
    const std::string problem = R"({"title":"Conflicto","detail":{"campo":["ya existe"]},"type":"about:blank"})";
    // Braces build the string from single characters, so the leading zero is kept. Read low byte
    // first, the next two bytes are 409 here and 400 in the seed below.
    write("ApiRecords", "problem", std::string{'\0', '\x99', '\x01'} + problem);
    write("ApiRecords", "auth-problem",
          std::string{'\0', '\x90', '\x01'} + R"({"error":"invalid_grant","error_description":"Credenciales"})");
    write("ApiRecords", "any-value", std::string{'\1'} + R"({"a":[1,2.5,-0,1e300,"x\u00e9",true,null,{}],"b":{"c":[]}})");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    // The generators share nothing but root, so their order is free; storedRows builds its own
    // journal events rather than relying on journals.
    workoutTexts();
    zwoFiles();
    mrcFiles();
    fitFiles();
    workoutJsons();
    blePayloads();
    cadenceSequences();
    journals();
    storedRows();
    apiAnswers();
    return 0;
}
