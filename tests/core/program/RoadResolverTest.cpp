/*
 * Checks how a program gets the road parameters used for virtual speed. defaults builds a
 * reference road from an optional body weight; resolve then chooses between a cached road, the
 * program's own road and that reference, and sets road and road_missing together. A road is usable
 * only if its mass is finite and above zero, the same condition under which params gives a value.
 * The last case covers the JSON form of these records.
 */
#include "core/program/RoadResolver.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace taldo::core {
namespace {

ProgramRoad roadWithMass(double mass)
{
    // Only the mass and the method differ from the reference road. The other method text keeps the
    // result unequal to the reference, so a comparison shows which road was chosen; the mass is
    // set directly and is not the sum of rider and bike here.
    auto road = RoadResolver::defaults(std::nullopt);
    road.mass_kg = mass;
    road.method = "servidor";
    return road;
}

TrainerProgram program(std::optional<ProgramRoad> road, std::optional<std::string> missing)
{
    // Kind, title and date are filled so that the resolution table can see them come through
    // unchanged.
    TrainerProgram p;
    p.kind = "library";
    p.title = "Umbral";
    p.on = "2026-12-16";
    p.road = std::move(road);
    p.road_missing = std::move(missing);
    return p;
}

TEST(RoadResolver, ReferenceRoadWithoutWeight)
{
    const auto road = RoadResolver::defaults(std::nullopt);
    // The assumed rider of 65 kg plus the 9 kg bike.
    EXPECT_EQ(road.mass_kg, 74);
    // The source texts are in Spanish and compared in full, so a change of wording must be made
    // here as well.
    EXPECT_EQ(road.rider_kg, (ProgramRoadValue{65, "kg", std::nullopt, "estimado (65 kg): anota tu peso en Perfil"}));
    EXPECT_EQ(road.bike_kg, (ProgramRoadValue{9, "kg", std::nullopt, "referencia: bici de ruta"}));
    EXPECT_EQ(road.cda_m2.unit, "m²");
    EXPECT_EQ(road.cda_m2.value, 0.358);
    EXPECT_EQ(road.crr, (ProgramRoadValue{0.00527, "", std::nullopt, "Grappe et al. 1999 a 80 psi, asfalto liso"}));
    EXPECT_EQ(road.eta.value, 0.976);
    EXPECT_EQ(road.rho_kg_m3, (ProgramRoadValue{1.2041, "kg/m³", std::nullopt, "aire seco a 20 °C, nivel del mar (ISA)"}));
    EXPECT_EQ(road.params(), (RoadParams{74, 0.358, 0.00527, 0.976, 1.2041}));
    EXPECT_EQ(road.method, "Estimación en ruta plana sin viento (Martin et al. 1998): la potencia de cada segundo "
                           "mueve una bici virtual con inercia. La velocidad del revavez solo cuenta en los "
                           "segundos sin potencia.");
}

TEST(RoadResolver, ReferenceRoadFromWeight)
{
    const auto road = RoadResolver::defaults(RoadResolver::Weight{70.25, "2026-12-01"});
    EXPECT_EQ(road.rider_kg, (ProgramRoadValue{70.25, "kg", "2026-12-01", "registro de peso"}));
    // 70.25 + 9 = 79.25, and the total is rounded to one decimal, 79.3, while the rider's own
    // value keeps both decimals.
    EXPECT_DOUBLE_EQ(road.mass_kg, 79.3);

    // An unusable weight is dropped as a whole: the date goes with it, so the assumed 65 kg never
    // carries the date of a bad record.
    for (double bad : {0.0, -70.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        const auto r = RoadResolver::defaults(RoadResolver::Weight{bad, "2026-12-01"});
        EXPECT_EQ(r.rider_kg.value, 65) << bad;
        EXPECT_EQ(r.rider_kg.date, std::nullopt) << bad;
        EXPECT_EQ(r.mass_kg, 74) << bad;
    }
}

TEST(RoadResolver, ResolutionTable)
{
    const auto reference = RoadResolver::defaults(std::nullopt);
    const auto serverRoad = roadWithMass(80);
    const auto ownRoad = roadWithMass(70);
    // A mass of zero makes a road that is present but unusable, which the table treats differently
    // from an absent one.
    const auto dead = roadWithMass(0);
    struct Row {
        const char *name;
        TrainerProgram in;
        std::optional<CachedRoad> cached;
        std::optional<ProgramRoad> road;
        std::optional<std::string> missing;
    };
    // The rows follow the order of choice. A usable cached road wins and clears both reasons;
    // failing that, a cached reason leaves the program without a road, even if its own is usable.
    // Otherwise the program's usable road stays together with its reason, then a reason alone
    // removes an unusable road, and only with neither does the reference road step in.
    const Row rows[] = {
        {"nothing anywhere gives the reference road", program(std::nullopt, std::nullopt), std::nullopt, reference,
         std::nullopt},
        {"usable cache wins over everything", program(ownRoad, "sin báscula"), CachedRoad{serverRoad, "x"}, serverRoad,
         std::nullopt},
        {"cached reason without usable road", program(ownRoad, std::nullopt), CachedRoad{dead, "sin datos"},
         std::nullopt, "sin datos"},
        {"dead cache without reason falls to the program", program(ownRoad, std::nullopt), CachedRoad{dead, std::nullopt},
         ownRoad, std::nullopt},
        {"empty cache falls to the program", program(ownRoad, "nota"), CachedRoad{}, ownRoad, "nota"},
        {"program road and reason kept as they are", program(ownRoad, "nota"), std::nullopt, ownRoad, "nota"},
        {"unusable program road dropped for its reason", program(dead, "sin peso"), std::nullopt, std::nullopt,
         "sin peso"},
        {"unusable program road replaced by the reference", program(dead, std::nullopt), std::nullopt, reference,
         std::nullopt},
        {"non-finite mass is unusable", program(roadWithMass(std::numeric_limits<double>::quiet_NaN()), std::nullopt),
         std::nullopt, reference, std::nullopt},
    };
    for (const auto &row : rows) {
        // No weight is passed, so the reference road in the result is the 74 kg one built above.
        const auto out = RoadResolver::resolve(row.in, row.cached, std::nullopt);
        EXPECT_EQ(out.road, row.road) << row.name;
        EXPECT_EQ(out.road_missing, row.missing) << row.name;
        // Every other field comes back as it went in.
        auto rest = out;
        // The two resolved fields are cleared on both sides, so one comparison covers the whole
        // rest of the record, including fields added later that take part in equality.
        rest.road = std::nullopt;
        rest.road_missing = std::nullopt;
        auto in = row.in;
        in.road = std::nullopt;
        in.road_missing = std::nullopt;
        EXPECT_EQ(rest, in) << row.name;
    }
}

TEST(RoadResolver, WeightReachesTheReferenceRoad)
{
    // The weight has no date, and it is still used: only the number decides whether it counts.
    const auto out = RoadResolver::resolve(program(std::nullopt, std::nullopt), std::nullopt,
                                           RoadResolver::Weight{70.25, std::nullopt});
    ASSERT_TRUE(out.road);
    EXPECT_DOUBLE_EQ(out.road->mass_kg, 79.3);
    EXPECT_EQ(RoadResolver::cacheKey, "trainer.road");
}

TEST(ProgramRoad, ParamsNeedAUsableMass)
{
    // The other parameters are valid here, so the mass alone is what leaves params empty.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(roadWithMass(bad).params(), std::nullopt) << bad;
    EXPECT_EQ(roadWithMass(81).params(), (RoadParams{81, 0.358, 0.00527, 0.976, 1.2041}));
}

TEST(ProgramRoad, JsonForm)
{
    const ProgramRoadValue noDate{9, "kg", std::nullopt, "referencia"};
    // An absent date is left out when writing, and the keys come out in alphabetical order.
    EXPECT_EQ(json::encodeText(noDate), R"({"source":"referencia","unit":"kg","value":9})");
    // Reading accepts an explicit null as absent, so both spellings give the same value; source,
    // by contrast, is required.
    EXPECT_EQ(json::decodeText<ProgramRoadValue>(R"({"value":9,"unit":"kg","date":null,"source":"referencia"})"), noDate);
    EXPECT_THROW(json::decodeText<ProgramRoadValue>(R"({"value":9,"unit":"kg"})"), json::DecodeError);

    const auto road = RoadResolver::defaults(RoadResolver::Weight{70, "2026-12-01"});
    EXPECT_EQ(json::decodeText<ProgramRoad>(json::encodeText(road)), road);
    auto j = json::encode(road);
    j.erase("method");
    EXPECT_THROW(json::decode<ProgramRoad>(j), json::DecodeError);

    // Both fields of a cached road are optional, so the empty object is valid and equals a default
    // one.
    EXPECT_EQ(json::encodeText(CachedRoad{}), "{}");
    EXPECT_EQ(json::decodeText<CachedRoad>(R"({"road":null})"), CachedRoad{});
    const CachedRoad cached{road, "nota"};
    EXPECT_EQ(json::decodeText<CachedRoad>(json::encodeText(cached)), cached);
}

} // namespace
} // namespace taldo::core
