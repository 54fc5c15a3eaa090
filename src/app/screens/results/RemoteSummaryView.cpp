/*
 * Formats the platform's record of a ride into chips, stat tiles and an optional duplicate line.
 * The record may be absent, and each function copes with that by itself: the tiles keep their
 * labels without figures, while the date chip and the duplicate line drop out.
 */
#include "app/screens/results/RemoteSummaryView.h"

#include "app/screens/results/ResultFigures.h"
#include "core/plan/PlanHelpers.h"

namespace taldo::app {

std::vector<ChipText> RemoteSummaryView::chips(const std::optional<api::TrainerRideDetailOut> &remote, bool online)
{
    std::vector<ChipText> out;
    if (!online)
        out.push_back({"Sin conexión", design::ChipTone::warn});
    if (remote)
        out.push_back({"Actividad del " + core::PlanHelpers::shortDate(remote->on), design::ChipTone::neutral});
    return out;
}

std::vector<StatTileText> RemoteSummaryView::tiles(const std::optional<api::TrainerRideDetailOut> &remote)
{
    // Reads one optional member, giving empty when there is no record or the member has no value.
    // Both cases look the same to the tiles.
    const auto field = [&](std::optional<double> api::TrainerRideDetailOut::*member) {
        return remote ? (*remote).*member : std::nullopt;
    };
    using R = api::TrainerRideDetailOut;
    return {
        {"NP", figures::whole(field(&R::np_w)), "W", std::nullopt},
        {"IF", figures::fixed(field(&R::intensity_factor), 2), std::nullopt, std::nullopt},
        {"TSS", figures::whole(field(&R::tss)), std::nullopt, std::nullopt},
        {"Potencia media", figures::whole(field(&R::avg_power_w)), "W", std::nullopt},
        {"Trabajo", figures::whole(field(&R::kj)), "kJ", std::nullopt},
    };
}

std::optional<std::string> RemoteSummaryView::duplicateLine(const std::optional<api::TrainerRideDetailOut> &remote)
{
    // The record is tested before its field, as the second test dereferences it.
    if (!remote || !remote->duplicate_of)
        return std::nullopt;
    return "TALDO la marcó como duplicado de " + *remote->duplicate_of + ".";
}

} // namespace taldo::app
