/*
 * Checks the text builders for the server's ride summary and for the fuel card. Both take an
 * optional server answer, and their chips also take an online flag, so the tests go from no answer
 * at all to a filled one. Missing and non-finite figures must end as empty values, which keeps a
 * tile in place without a false number.
 */
#include "app/screens/results/FuelView.h"
#include "app/screens/results/RemoteSummaryView.h"

#include "core/plan/PlanHelpers.h"

#include <limits>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;

TEST(RemoteSummaryView, BeforeTheDetailOnlyDashes)
{
    for (const auto &tile : RemoteSummaryView::tiles(std::nullopt))
        EXPECT_EQ(tile.value, std::nullopt) << tile.label;
    EXPECT_TRUE(RemoteSummaryView::chips(std::nullopt, true).empty());
    // With no detail, being offline is the sole thing the chips can tell; online they stay empty
    // until the detail arrives.
    EXPECT_EQ(RemoteSummaryView::chips(std::nullopt, false),
              (std::vector<ChipText>{{"Sin conexión", ChipTone::warn}}));
    EXPECT_EQ(RemoteSummaryView::duplicateLine(std::nullopt), std::nullopt);
}

TEST(RemoteSummaryView, FiguresChipsAndDuplicate)
{
    api::TrainerRideDetailOut detail;
    detail.on = "2024-03-04";
    detail.np_w = 212.5;
    detail.intensity_factor = 0.847;
    detail.tss = 64.4;
    // Infinity stands in for a broken figure: the tile keeps its label and unit but loses its
    // value, just like the work figure that was left unset.
    detail.avg_power_w = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RemoteSummaryView::tiles(detail),
              (std::vector<StatTileText>{{"NP", "213", "W", std::nullopt},
                                         {"IF", "0.85", std::nullopt, std::nullopt},
                                         {"TSS", "64", std::nullopt, std::nullopt},
                                         {"Potencia media", std::nullopt, "W", std::nullopt},
                                         {"Trabajo", std::nullopt, "kJ", std::nullopt}}));
    // A loaded detail does not hide the offline chip; it comes first and the date follows.
    EXPECT_EQ(RemoteSummaryView::chips(detail, false),
              (std::vector<ChipText>{{"Sin conexión", ChipTone::warn},
                                     {"Actividad del " + core::PlanHelpers::shortDate("2024-03-04"),
                                      ChipTone::neutral}}));
    EXPECT_EQ(RemoteSummaryView::duplicateLine(detail), std::nullopt);
    detail.duplicate_of = "abc";
    EXPECT_EQ(RemoteSummaryView::duplicateLine(detail), "TALDO la marcó como duplicado de abc.");
}

TEST(FuelView, ChipsTilesAndLines)
{
    EXPECT_TRUE(FuelView::chips(std::nullopt, true).empty());
    EXPECT_EQ(FuelView::chips(std::nullopt, false), (std::vector<ChipText>{{"Sin conexión", ChipTone::warn}}));
    EXPECT_TRUE(FuelView::lines(std::nullopt).empty());

    api::ActivityFuelOut fuel;
    fuel.label = "Perfil QV-7";
    fuel.partial = true;
    fuel.fat_g = 40.5;
    fuel.fat_g_h = 22.6;
    fuel.cho_g = 120.4;
    fuel.cho_g_h = 62.4;
    fuel.kcal = 900;
    // Unlike the ride summary, fuel data that is present drops the offline chip even though the
    // flag still says offline.
    EXPECT_EQ(FuelView::chips(fuel, false),
              (std::vector<ChipText>{{"Perfil QV-7", ChipTone::neutral}, {"parcial", ChipTone::warn}}));
    // The carbohydrate rate is rounded more coarsely than the rest: 62.4 shows as 60 g/h, while
    // the fat rate of 22.6 shows as 23 g/h.
    EXPECT_EQ(FuelView::tiles(fuel), (std::vector<StatTileText>{{"Grasa", "41", "g", "23 g/h"},
                                                                {"Carbohidratos", "120", "g", "60 g/h"},
                                                                {"Energía", "900", "kcal", std::nullopt}}));
    EXPECT_TRUE(FuelView::lines(fuel).empty());

    fuel.origin = "perfil vigente";
    EXPECT_EQ(FuelView::lines(fuel), std::vector<std::string>{"Origen: perfil vigente"});
    fuel.profile_tested_on = "2024-02-01";
    fuel.reason = "Faltan 4 minutos de potencia.";
    // The test date joins the origin on one line, and the reason gets a line of its own.
    EXPECT_EQ(FuelView::lines(fuel),
              (std::vector<std::string>{"Origen: perfil vigente · perfil del " + core::PlanHelpers::shortDate("2024-02-01"),
                                        "Faltan 4 minutos de potencia."}));

    fuel.fat_g_h.reset();
    fuel.cho_g_h = std::numeric_limits<double>::quiet_NaN();
    const auto tiles = FuelView::tiles(fuel);
    // An absent rate and a NaN rate both remove the note under the tile.
    EXPECT_EQ(tiles[0].note, std::nullopt);
    EXPECT_EQ(tiles[1].note, std::nullopt);
}

} // namespace
} // namespace taldo::app::test
