/*
 * Turns a fixed list of workout texts into library records. seeds() holds the texts with their
 * ids, names and tags in one shared list; workouts() walks it in order, parses each text into a
 * structure and wraps that with the seed's own data and the caller's time. Parsing happens on each
 * call to workouts(), so the list itself stays plain text and each caller gets records of its own.
 */
#include "core/structure/LibrarySeeds.h"

#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"

namespace taldo::core::LibrarySeeds {

namespace {

// Text that does not parse as a UUID falls back to a random id, which would change from one run to
// the next, so a mistyped id raises no error here.
Uuid fixedId(std::string_view text) { return Uuid::parse(text).value_or(Uuid::random()); }

} // namespace

const std::vector<Seed> &seeds()
{
    // The ids are written out so that a seed keeps the same one in every run; a new seed needs an
    // id not yet in the list.
    static const std::vector<Seed> list{
        {fixedId("7a1d0000-0000-4000-8000-000000000001"),
         "Sweet spot 3 \u00D7 12'",
         "Tres bloques de sweet spot con recuperación corta.",
         {"sweet spot"},
         "10' 55-65% warmup -- Calentamiento\n"
         "3x (12' 88-94% -- Sweet spot / 4' 55% rest -- Recuperación)\n"
         "5' 50% cooldown -- Vuelta a la calma"},
        {fixedId("7a1d0000-0000-4000-8000-000000000002"),
         "VO\u2082 5 \u00D7 3'",
         "Intervalos de VO\u2082 máx. con recuperación igual al trabajo.",
         {"vo2"},
         "15' 50-65% warmup -- Calentamiento\n"
         "5x (3' 115-120% -- VO\u2082 / 3' 50% rest -- Recuperación)\n"
         "10' 50% cooldown -- Vuelta a la calma"},
        {fixedId("7a1d0000-0000-4000-8000-000000000003"),
         "Rampas 4 \u00D7 8' 60\u219295 %",
         "Cuatro rampas progresivas del 60 al 95 % del FTP.",
         {"rampas"},
         "10' 50-65% warmup -- Calentamiento\n"
         "4x (8' rampa 60-95% -- Rampa / 4' 55% rest -- Recuperación)\n"
         "10' 50% cooldown -- Vuelta a la calma"},
        {fixedId("7a1d0000-0000-4000-8000-000000000004"),
         "Sprints 8 \u00D7 30\"",
         "Sprints a máximo esfuerzo con recuperación completa.",
         {"sprints"},
         "15' 50-65% warmup -- Calentamiento\n"
         "8x (30\" 180-220% all-out -- Sprint / 2' 50% rest -- Recuperación)\n"
         "10' 50% cooldown -- Vuelta a la calma"},
        {fixedId("7a1d0000-0000-4000-8000-000000000005"),
         "Resistencia Z2 90'",
         "Rodaje largo y constante en zona 2.",
         {"resistencia"},
         "5' 50-60% warmup -- Calentamiento\n"
         "80' 62-72% -- Zona 2\n"
         "5' 50% cooldown -- Vuelta a la calma"},
        {fixedId("7a1d0000-0000-4000-8000-000000000006"),
         "Calibración HR 4 \u00D7 5'",
         "Test de calibración de frecuencia cardiaca: cuatro escalones de 5 minutos.\n"
         "Los escalones son porcentajes de la potencia crítica (CP); en esta versión se escriben como % del FTP.",
         {"test"},
         "10' 50-60% warmup -- Calentamiento\n"
         "5' 40% -- Escalón 1\n"
         "5' 55% -- Escalón 2\n"
         "5' 70% -- Escalón 3\n"
         "5' 85% -- Escalón 4\n"
         "5' 50% cooldown -- Vuelta a la calma"},
    };
    return list;
}

std::vector<LibraryWorkout> workouts(Instant now)
{
    std::vector<LibraryWorkout> out;
    for (const auto &seed : seeds()) {
        LocalStructure structure;
        try {
            structure = WorkoutText::parse(seed.text);
        } catch (const StructureError &) {
            // A text the parser refuses with StructureError drops just that seed and the rest
            // still load; any other exception leaves workouts().
            continue;
        }
        // The designated initializers must follow the field order of LibraryWorkout. The seed's
        // strings are copied because the list is shared and const, while the local structure can
        // be moved out.
        out.push_back({.id = seed.id,
                       .name = seed.name,
                       .description = seed.description,
                       .sport = "cycling",
                       .structure = std::move(structure),
                       .revision = 1,
                       .folder = "TALDO",
                       .tags = seed.tags,
                       .origin = WorkoutOrigin::built,
                       .created_at = now,
                       .updated_at = now});
    }
    return out;
}

} // namespace taldo::core::LibrarySeeds
