/*
 * Holds the QV7 fuel model, its second-by-second form and the heart rate calibration to worked
 * numbers. The first tests fix what QV7 gives for a constant power; the QV7Live tests then feed
 * power one second at a time and expect the rates to settle on those same figures. The calibrator
 * tests build steps of power and heart rate samples and check either the fitted line or the exact
 * reason for refusing them. Each test starts from its own copy of example(), so changing a profile
 * affects no other test.
 */
#include "core/metabolic/HRCalibrator.h"
#include "core/metabolic/QV7.h"
#include "core/metabolic/QV7Live.h"
#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace taldo::core {
namespace {

QV7Profile example() { return {70, 60, 0.5, 20000, QV7Constants::defaults}; }

// Relative closeness to the digits the worked examples print.
void expectNear(double actual, double printed, double relative = 5e-5)
{
    // The tolerance is relative, so 752.87 is held to about 0.04. The added 1e-9 keeps it above
    // zero where the printed value is 0, as for the fat at 300 W.
    EXPECT_NEAR(actual, printed, std::fabs(printed) * relative + 1e-9);
}

TEST(QV7, WorkedExample)
{
    const auto p = example();
    struct Fuel {
        double power, fat, cho, kcal;
    };
    for (const Fuel &f : {Fuel{0, 7.1458, 0.63082, 70.972}, Fuel{200, 47.465, 78.915, 752.87},
                          Fuel{300, 0, 302.304, 1138.60}}) {
        const auto r = QV7::fuelRates(f.power, p);
        expectNear(r.fat_g_h, f.fat);
        expectNear(r.cho_g_h, f.cho);
        expectNear(r.kcal_h, f.kcal);
    }
    const auto t = QV7::threshold(p);
    ASSERT_TRUE(t);
    expectNear(t->power_w, 262.405);
    expectNear(t->q, 47.4306);
    const auto fm = QV7::fatmax(p);
    ASSERT_TRUE(fm);
    expectNear(fm->power_w, 180.156);
    expectNear(fm->fat_g_h, 48.879);
    const auto band = QV7::fatmax90Band(p);
    ASSERT_TRUE(band);
    expectNear(band->low_w, 133.827);
    expectNear(band->high_w, 214.700);
    struct Mean {
        double duration, power;
    };
    for (const Mean &m : {Mean{10, 2388.8}, Mean{60, 864.29}, Mean{300, 428.92}, Mean{1200, 306.59},
                          Mean{3600, 277.14}})
        expectNear(*QV7::meanPower(m.duration, p), m.power);
}

TEST(QV7, EdgesOfTheSteadyStateModel)
{
    const auto p = example();
    // Above threshold the share clamps to 1: RER 1, no fat.
    const auto high = QV7::fuelRates(280, p);
    EXPECT_EQ(high.fat_g_h, 0.0);
    // At RER 1 as much carbon dioxide leaves as oxygen enters, so both coefficients below apply to
    // the same volume v, in litres per minute, and can be subtracted. The factor 60 turns minutes
    // into hours.
    const double v = p.mass_kg * QV7::oxygenAt(280, p) / 1000;
    EXPECT_NEAR(high.cho_g_h, (4.55 - 3.21) * v * 60, 1e-9);
    // Past vo2max the uptake is capped: rates stop growing.
    EXPECT_EQ(QV7::fuelRates(1000, p).kcal_h, QV7::fuelRates(2000, p).kcal_h);

    // The third profile has no zero among its four numbers and is refused as well, so a check for
    // zeros alone would not be enough.
    for (auto broken : {QV7Profile{70, 60, 0, 20000, {}}, QV7Profile{70, 60, 0.5, 0, {}},
                        QV7Profile{5, 50, 0.5, 20000, {}}, QV7Profile{0, 60, 0.5, 20000, {}}}) {
        EXPECT_FALSE(QV7::threshold(broken));
        EXPECT_FALSE(QV7::fatmax(broken));
        EXPECT_FALSE(QV7::fatmax90Band(broken));
        EXPECT_FALSE(QV7::meanPower(60, broken));
    }
    auto sameTau = p;
    sameTau.constants.tau_severe = sameTau.constants.tau_oxygen;
    EXPECT_FALSE(QV7::meanPower(60, sameTau));
    EXPECT_FALSE(QV7::meanPower(0, p));
    EXPECT_FALSE(QV7::meanPower(-5, p));
    // Long efforts tend to the threshold power.
    EXPECT_NEAR(*QV7::meanPower(1e7, p), QV7::threshold(p)->power_w, 0.1);
    // ratesAtQ above vo2max is not clamped: not a number.
    EXPECT_TRUE(std::isnan(QV7::ratesAtQ(61, p).production));
}

TEST(QV7, ConstantsJsonRequiresEveryKey)
{
    const auto text = json::encodeText(example());
    EXPECT_EQ(json::decodeText<QV7Profile>(text), example());
    auto j = json::encode(QV7Constants::defaults);
    // Each round removes one key from a fresh copy, so a constant silently filled in from the
    // defaults would be reported under its own name.
    for (const auto &key : json::keys<QV7Constants>()) {
        auto missing = j;
        missing.erase(key);
        EXPECT_THROW(json::decode<QV7Constants>(missing), json::DecodeError) << key;
    }
    QV7Constants typed = QV7Constants::defaults;
    // Equality is exact. The product 1.1 * 1.1 * 1.1 comes out as a double slightly above 1.331,
    // so the default matches the product and not the typed decimal.
    typed.ks2 = 1.331;
    EXPECT_NE(typed, QV7Constants::defaults);
    typed.ks2 = 1.1 * 1.1 * 1.1;
    EXPECT_EQ(typed, QV7Constants::defaults);
}

TEST(QV7Live, WorkedExample)
{
    QV7Live live(example());
    EXPECT_FALSE(live.rate30s());
    const auto first = live.step(200, 1);
    ASSERT_TRUE(first);
    expectNear(first->fat_g_s, 0.00259372);
    expectNear(first->cho_g_s, 0.000229890);
    expectNear(first->kcal_s, 0.0257644);
    expectNear(first->q, 4.66735);
    expectNear(first->f_cho, 0.0315064);
    // Starts at 1 because the first step is already done, so the totals below cover 60 seconds.
    for (int i = 1; i < 60; ++i)
        live.step(200, 1);
    expectNear(live.fat_g(), 0.71482);
    expectNear(live.cho_g(), 0.18989);
    expectNear(live.kcal(), 7.5771);
    expectNear(live.rate30s()->fat_g_h, 53.952);
    expectNear(live.rate30s()->cho_g_h, 18.218);
    for (int i = 60; i < 600; ++i)
        live.step(200, 1);
    // After 600 seconds the rates have all but reached the steady-state figures that
    // QV7::fuelRates gives for 200 W. The tolerance is wider here because the approach is gradual
    // and leaves a small remainder.
    expectNear(live.rate30s()->fat_g_h, 47.465, 2e-4);
    expectNear(live.rate30s()->cho_g_h, 78.915, 2e-4);
}

TEST(QV7Live, RefusedStepsChangeNothingAndTheWindowHoldsThirty)
{
    QV7Live live(example());
    live.step(150, 1);
    const double fat = live.fat_g();
    const auto rate = live.rate30s()->fat_g_h;
    for (auto bad : {std::optional<double>{}, std::optional<double>{-1}, std::optional<double>{INFINITY},
                     std::optional<double>{NAN}}) {
        EXPECT_FALSE(live.step(bad, 1));
    }
    EXPECT_FALSE(live.step(150, 0));
    EXPECT_EQ(live.fat_g(), fat);
    EXPECT_EQ(live.rate30s()->fat_g_h, rate);
    // The next accepted step continues from the same smoothed power.
    QV7Live twin(example());
    // The twin never sees the refused steps, so equal samples show that those left no trace in the
    // smoothed power either.
    twin.step(150, 1);
    EXPECT_EQ(live.step(150, 1), twin.step(150, 1));

    // After 5 steps the rate is the mean of 5 entries; after 31 the first has left.
    QV7Live w(example());
    std::vector<QV7Sample> samples;
    const auto meanFat = [&](std::size_t from) {
        double sum = 0;
        for (std::size_t i = from; i < samples.size(); ++i)
            sum += samples[i].fat_g_s;
        return sum / static_cast<double>(samples.size() - from) * 3600;
    };
    for (int i = 0; i < 31; ++i) {
        // The power changes at every step, 0 and then 121 to 150 W, so the samples differ and a
        // window one entry too long or too short would give another mean.
        samples.push_back(*w.step(i == 0 ? 0 : 120 + i, 1));
        if (i == 4) {
            EXPECT_DOUBLE_EQ(w.rate30s()->fat_g_h, meanFat(0));
        }
    }
    EXPECT_DOUBLE_EQ(w.rate30s()->fat_g_h, meanFat(1));
    QV7Live c(example());
    EXPECT_TRUE(c.step(0, 1));
    EXPECT_GT(c.fat_g(), 0); // resting rates still burn
}

HRCalibrationStep steady(double power, double hr, std::size_t n = 120)
{
    // Round brackets are needed: in braces the two numbers would become a list of two samples.
    return {std::vector<double>(n, power), std::vector<double>(n, hr)};
}

TEST(HRCalibrator, FitsARobustLine)
{
    auto p = example();
    p.mass_kg = 11.7; // makes x = p + 250/11.7: slopes in bpm per watt stay readable
    const Instant now{700000000};
    const auto ok = HRCalibrator::fit({steady(100, 110), steady(150, 120), steady(200, 130)}, p, "ctx", now);
    ASSERT_TRUE(std::holds_alternative<HRCalibration>(ok));
    const auto &cal = std::get<HRCalibration>(ok);
    EXPECT_NEAR(cal.h1, 0.2, 1e-12);
    EXPECT_NEAR(cal.residualSD, 0, 1e-9);
    EXPECT_EQ(cal.steps, 3);
    EXPECT_EQ(cal.tauHR, 60);
    EXPECT_EQ(cal.context, "ctx");
    EXPECT_EQ(json::decodeText<HRCalibration>(json::encodeText(cal)), cal);

    using E = HRCalibrationError;
    // std::get throws when the fit succeeds, so an expected error that does not appear also fails
    // the test.
    const auto err = [&](std::vector<HRCalibrationStep> steps) {
        return std::get<E>(HRCalibrator::fit(steps, p, "", now));
    };
    EXPECT_EQ(err({steady(100, 110), steady(150, 120)}), E::tooFewSteps(2));
    EXPECT_EQ(err({}), E::tooFewSteps(0));

    HRCalibrationStep alternating, wide;
    for (int i = 0; i < 120; ++i) {
        // Both steps average 200 W. Swings of 20 W are 10 % of that and pass; swings of 25 W are
        // 12.5 % and count as unstable. The error carries the position of the step, counted from
        // 0.
        alternating.power_w.push_back(i % 2 ? 180 : 220);
        wide.power_w.push_back(i % 2 ? 175 : 225);
    }
    alternating.hr_bpm = wide.hr_bpm = std::vector<double>(120, 140);
    EXPECT_TRUE(std::holds_alternative<HRCalibration>(
        HRCalibrator::fit({steady(100, 110), steady(150, 125), alternating}, p, "", now)));
    EXPECT_EQ(err({steady(100, 110), wide, steady(150, 120)}), E::unstablePower(1));

    // Judged on the last 120 samples only: a ramp at the start is fine.
    auto ramped = steady(200, 130, 300);
    for (int i = 0; i < 100; ++i)
        ramped.power_w[static_cast<std::size_t>(i)] = i;
    EXPECT_TRUE(std::holds_alternative<HRCalibration>(
        HRCalibrator::fit({steady(100, 110), steady(150, 120), ramped}, p, "", now)));

    EXPECT_EQ(err({steady(100, 110), steady(0, 120), steady(150, 120)}), E::unstablePower(1));
    EXPECT_EQ(err({steady(100, 110), steady(150, 120), steady(200, NAN)}), E::unstablePower(2));
    // Equal power at three heart rates leaves no width to take a slope from; it is reported like a
    // falling line.
    EXPECT_EQ(err({steady(100, 110), steady(100, 120), steady(100, 130)}), E::nonPositiveSlope());
    EXPECT_EQ(err({steady(100, 130), steady(150, 120), steady(200, 110)}), E::nonPositiveSlope());
}

TEST(HRCalibrator, OneDisturbedStepFailsOnItsResidual)
{
    // x = 1..5 needs q(p) = p + 0 with slope 1 and intercept 0: mass 11.7, intercept 0.
    auto p = example();
    p.mass_kg = 11.7;
    p.constants.oxygen_intercept = 0;
    // The first four steps lie on hr = 10 * x and the fifth is 30 bpm above it. A line that holds
    // to the four leaves the residuals 0, 0, 0, 0 and 30, and their spread is the square root of
    // 180, about 13.4. A least-squares line would tilt to a slope of 16 and give a smaller figure.
    const auto r = HRCalibrator::fit(
        {steady(1, 10), steady(2, 20), steady(3, 30), steady(4, 40), steady(5, 80)}, p, "", Instant{});
    const auto &e = std::get<HRCalibrationError>(r);
    EXPECT_EQ(e.reason, HRCalibrationError::Reason::residualTooHigh);
    EXPECT_NEAR(e.residual, 13.4, 0.05);
    EXPECT_EQ(HRCalibrator::median({}), std::nullopt);
    EXPECT_EQ(HRCalibrator::median({3, 1, 2, 10}), 2.5);
}

} // namespace
} // namespace taldo::core
