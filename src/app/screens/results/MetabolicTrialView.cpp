/*
 * Words the state of a metabolic trial and of the profile fitted from such trials. The count of
 * accepted trials drives both the count chip and `section`, which decides what the profile area
 * offers. For a refit, `changes` pairs the current and fresh values, and `changeText` joins them
 * into a line using `num`. The functions hold no state.
 */
#include "app/screens/results/MetabolicTrialView.h"

#include "app/screens/results/ResultFigures.h"
#include "core/plan/PlanHelpers.h"
#include "design/Format.h"

#include <cmath>

namespace taldo::app {

ChipText MetabolicTrialView::countChip(std::size_t accepted)
{
    // The 5 in the text is written out, so a change to `trialsNeeded` has to be made here as well.
    return {std::to_string(accepted) + " de 5 aceptados",
            accepted >= trialsNeeded ? design::ChipTone::good : design::ChipTone::neutral};
}

std::vector<StatTileText> MetabolicTrialView::trialTiles(const api::MetabolicTrialOut &trial)
{
    return {
        {"Duración", design::Format::minutesLabel(static_cast<double>(trial.duration_s)), std::nullopt, std::nullopt},
        {"Potencia media", figures::whole(trial.mean_power_w), "W", std::nullopt},
        {"Predicha", figures::whole(trial.predicted_w), "W", std::nullopt},
        {"Residuo", figures::fixed(trial.residual_pct, 1), "%", std::nullopt},
    };
}

std::vector<ChipText> MetabolicTrialView::trialChips(const api::MetabolicTrialOut &trial)
{
    std::vector<ChipText> out;
    // `accepted` has three states: absent means not evaluated yet, which must not be read as a
    // rejection.
    if (!trial.accepted)
        out.push_back({"Sin evaluar", design::ChipTone::neutral});
    else if (*trial.accepted)
        out.push_back({"Aceptado", design::ChipTone::good});
    else
        out.push_back({"Rechazado", design::ChipTone::bad});
    if (trial.activity_date)
        out.push_back({core::PlanHelpers::shortDate(*trial.activity_date), design::ChipTone::neutral});
    return out;
}

std::string MetabolicTrialView::noTrialText(bool metabolicLoaded)
{
    return metabolicLoaded ? "TALDO todavía no registra esta sesión como ensayo."
                           : "El ensayo aparece al conectarte: sin datos metabólicos en caché.";
}

MetabolicTrialView::Section MetabolicTrialView::section(std::size_t accepted, bool hasPreview, bool hasSaved)
{
    // The order of the tests sets the priority. With 4 accepted trials the section is hidden even
    // if a preview exists, and a saved profile counts just while there is a preview.
    if (accepted < trialsNeeded)
        return Section::hidden;
    if (!hasPreview)
        return Section::fitButton;
    return hasSaved ? Section::saved : Section::preview;
}

std::vector<MetabolicTrialView::Change> MetabolicTrialView::changes(
    const std::optional<api::MetabolicProfileOut> &current, const api::MetabolicProfileOut &fresh)
{
    using P = api::MetabolicProfileOut;
    // The pointer to member makes one row read the same field from both profiles, so label, field
    // and unit stay together. Without a current profile the old value is left empty.
    const auto row = [&](std::string label, double P::*field, std::string unit) {
        return Change{std::move(label), current ? std::optional((*current).*field) : std::nullopt, fresh.*field,
                      std::move(unit)};
    };
    return {row("VO\u2082max", &P::vo2max, "ml/kg/min"), row("VLamax", &P::vlamax, "mmol/l/s"),
            row("Umbral", &P::threshold_w, "W"), row("Fatmax", &P::fatmax_w, "W"), row("MFO", &P::mfo_g_h, "g/h")};
}

std::string MetabolicTrialView::changeText(const Change &change)
{
    return (change.current ? num(*change.current) : std::string("—")) + " → " + num(change.new_) + " " + change.unit;
}

std::string MetabolicTrialView::num(double value)
{
    // This test must stay first: the figures return no text for a value that is not finite, and
    // the lines below dereference their result unchecked.
    if (!std::isfinite(value))
        return "—";
    // The size counts without its sign: 48.2 gives "48", -12.4 gives "-12" and 0.45 gives "0.45".
    if (std::fabs(value) >= 10)
        return *figures::whole(value);
    return *figures::fixed(value, 2);
}

std::vector<std::string> MetabolicTrialView::problems(const std::map<std::string, std::string> &remoteProblems)
{
    // The keys also set the order in which the texts appear.
    return figures::problems(remoteProblems, {"metabolic", "preview", "profile"});
}

} // namespace taldo::app
