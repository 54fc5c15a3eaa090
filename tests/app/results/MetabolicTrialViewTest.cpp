/*
 * Checks the pure text functions behind the metabolic trial card: numbers, profile comparison
 * rows, tiles, chips, the section to show and the problem lines. Plain structs go in and finished
 * Spanish texts come out, so no app, server or clock is needed. The tests change one struct step
 * by step, so later expectations in a test build on the fields set earlier.
 */
#include "app/screens/results/MetabolicTrialView.h"

#include "core/plan/PlanHelpers.h"

#include <limits>

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;
using S = MetabolicTrialView::Section;

TEST(MetabolicTrialView, Num)
{
    // Precision follows the magnitude of the unrounded value: below 10 it gets two decimals, from
    // 10 on none. So 9.999 still prints as "10.00" while 10.0 prints as "10". Halves round away
    // from zero (-12.5 gives "-13"), and NaN or infinity becomes a dash.
    const std::pair<double, const char *> rows[] = {
        {9.999, "10.00"}, {10.0, "10"}, {55.5, "56"}, {4.5, "4.50"}, {0.3, "0.30"}, {-12.5, "-13"}, {-9.5, "-9.50"},
        {std::numeric_limits<double>::quiet_NaN(), "—"}, {std::numeric_limits<double>::infinity(), "—"},
    };
    for (const auto &[value, text] : rows)
        EXPECT_EQ(MetabolicTrialView::num(value), text) << value;
}

TEST(MetabolicTrialView, ChangesCompareWithTheCurrentProfile)
{
    api::MetabolicProfileOut fresh;
    fresh.vo2max = 58.2;
    fresh.vlamax = 0.41;
    fresh.threshold_w = 287.5;
    fresh.fatmax_w = 190;
    fresh.mfo_g_h = 32.4;
    // Without a current profile the five rows still appear, in a fixed order, with the old side
    // left empty and later drawn as a dash.
    const auto none = MetabolicTrialView::changes(std::nullopt, fresh);
    ASSERT_EQ(none.size(), 5u);
    const char *labels[] = {"VO\u2082max", "VLamax", "Umbral", "Fatmax", "MFO"};
    const char *units[] = {"ml/kg/min", "mmol/l/s", "W", "W", "g/h"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(none[i].label, labels[i]);
        EXPECT_EQ(none[i].unit, units[i]);
        EXPECT_EQ(none[i].current, std::nullopt);
    }
    EXPECT_EQ(MetabolicTrialView::changeText(none[0]), "— → 58 ml/kg/min");
    EXPECT_EQ(MetabolicTrialView::changeText(none[1]), "— → 0.41 mmol/l/s");

    auto current = fresh;
    current.threshold_w = 270;
    const auto rows = MetabolicTrialView::changes(current, fresh);
    // The row keeps the raw 287.5; rounding to 288 happens when changeText builds the line.
    EXPECT_EQ(rows[2], (MetabolicTrialView::Change{"Umbral", 270, 287.5, "W"}));
    EXPECT_EQ(MetabolicTrialView::changeText(rows[2]), "270 → 288 W");
}

TEST(MetabolicTrialView, TrialFigures)
{
    api::MetabolicTrialOut trial;
    trial.duration_s = 300;
    trial.mean_power_w = 312.5;
    // Whole minutes take the short form, so 300 s is 5'. Figures missing from the trial keep their
    // tile and unit but have no value.
    EXPECT_EQ(MetabolicTrialView::trialTiles(trial),
              (std::vector<StatTileText>{{"Duración", "5'", std::nullopt, std::nullopt},
                                         {"Potencia media", "313", "W", std::nullopt},
                                         {"Predicha", std::nullopt, "W", std::nullopt},
                                         {"Residuo", std::nullopt, "%", std::nullopt}}));
    trial.duration_s = 45;
    trial.mean_power_w = 312.4;
    trial.predicted_w = 305.5;
    trial.residual_pct = 2.46;
    const auto tiles = MetabolicTrialView::trialTiles(trial);
    EXPECT_EQ(tiles[0].value, "45\"");
    EXPECT_EQ(tiles[1].value, "312");
    EXPECT_EQ(tiles[2].value, "306");
    EXPECT_EQ(tiles[3].value, "2.5");
    // Under a minute the tile shows seconds, as 45" above; 90 s is neither short nor a whole
    // minute and becomes 1:30.
    trial.duration_s = 90;
    EXPECT_EQ(MetabolicTrialView::trialTiles(trial)[0].value, "1:30");
}

TEST(MetabolicTrialView, ChipsCountsAndSections)
{
    api::MetabolicTrialOut trial;
    // An unset verdict differs from a refusal, and without a date there is no second chip.
    EXPECT_EQ(MetabolicTrialView::trialChips(trial), (std::vector<ChipText>{{"Sin evaluar", ChipTone::neutral}}));
    trial.accepted = false;
    trial.activity_date = "2024-03-04";
    EXPECT_EQ(MetabolicTrialView::trialChips(trial),
              (std::vector<ChipText>{{"Rechazado", ChipTone::bad},
                                     {core::PlanHelpers::shortDate("2024-03-04"), ChipTone::neutral}}));
    trial.accepted = true;
    EXPECT_EQ(MetabolicTrialView::trialChips(trial)[0], (ChipText{"Aceptado", ChipTone::good}));

    EXPECT_EQ(MetabolicTrialView::countChip(4), (ChipText{"4 de 5 aceptados", ChipTone::neutral}));
    EXPECT_EQ(MetabolicTrialView::countChip(5), (ChipText{"5 de 5 aceptados", ChipTone::good}));
    EXPECT_EQ(MetabolicTrialView::countChip(7).tone, ChipTone::good);

    // Fewer than five accepted trials hides the section even with a preview and a saved profile.
    // From five on, a missing preview decides before the saved flag does.
    EXPECT_EQ(MetabolicTrialView::section(4, true, true), S::hidden);
    EXPECT_EQ(MetabolicTrialView::section(5, false, false), S::fitButton);
    EXPECT_EQ(MetabolicTrialView::section(5, false, true), S::fitButton) << "a stored profile without a preview";
    EXPECT_EQ(MetabolicTrialView::section(6, true, false), S::preview);
    EXPECT_EQ(MetabolicTrialView::section(5, true, true), S::saved);

    EXPECT_EQ(MetabolicTrialView::noTrialText(false),
              "El ensayo aparece al conectarte: sin datos metabólicos en caché.");
    EXPECT_EQ(MetabolicTrialView::noTrialText(true), "TALDO todavía no registra esta sesión como ensayo.");
    // Problems outside the metabolic card, such as "ride", are dropped.
    EXPECT_EQ(MetabolicTrialView::problems({{"profile", "c"}, {"metabolic", "a"}, {"preview", "b"}, {"ride", "x"}}),
              (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
} // namespace taldo::app::test
