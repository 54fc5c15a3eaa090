/*
 * Turns an optional fuelling record into chips, figures and text lines. The functions do not
 * depend on each other, and each handles a missing record in its own way: chips looks at the
 * connection, tiles keeps its three labels, and lines returns nothing.
 */
#include "app/screens/results/FuelView.h"

#include "app/screens/results/ResultFigures.h"
#include "core/plan/PlanHelpers.h"
#include "design/Format.h"

#include <cmath>

namespace taldo::app {

std::vector<ChipText> FuelView::chips(const std::optional<api::ActivityFuelOut> &fuel, bool online)
{
    std::vector<ChipText> out;
    // With no record while online the list stays empty, so the absence is not blamed on the
    // connection.
    if (fuel) {
        out.push_back({fuel->label, design::ChipTone::neutral});
        if (fuel->partial)
            out.push_back({"parcial", design::ChipTone::warn});
    } else if (!online) {
        out.push_back({"Sin conexión", design::ChipTone::warn});
    }
    return out;
}

std::vector<StatTileText> FuelView::tiles(const std::optional<api::ActivityFuelOut> &fuel)
{
    using F = api::ActivityFuelOut;
    // Taking a pointer to member keeps the check for a missing record in one place for all the
    // figures.
    const auto field = [&](std::optional<double> F::*member) { return fuel ? (*fuel).*member : std::nullopt; };
    std::optional<std::string> fatRate, choRate;
    if (const auto rate = figures::whole(field(&F::fat_g_h)))
        fatRate = *rate + " g/h";
    // A rate that is NaN or infinite is dropped before it reaches the formatter, leaving the tile
    // without one.
    if (const auto rate = field(&F::cho_g_h); rate && std::isfinite(*rate))
        choRate = design::Format::gramsPerHour(*rate, 5);
    return {
        {"Grasa", figures::whole(field(&F::fat_g)), "g", fatRate},
        {"Carbohidratos", figures::whole(field(&F::cho_g)), "g", choRate},
        {"Energía", figures::whole(field(&F::kcal)), "kcal", std::nullopt},
    };
}

std::vector<std::string> FuelView::lines(const std::optional<api::ActivityFuelOut> &fuel)
{
    std::vector<std::string> out;
    if (!fuel)
        return out;
    std::vector<std::string> parts;
    if (fuel->origin)
        parts.push_back(*fuel->origin);
    if (fuel->profile_tested_on)
        parts.push_back("perfil del " + core::PlanHelpers::shortDate(*fuel->profile_tested_on));
    // Separators go only between parts, so an origin or a profile date alone carries none. Without
    // either, the line is left out instead of showing a bare "Origen: ".
    if (!parts.empty()) {
        std::string line = "Origen: ";
        for (std::size_t i = 0; i < parts.size(); ++i)
            line += (i ? " · " : "") + parts[i];
        out.push_back(std::move(line));
    }
    if (fuel->reason)
        out.push_back(*fuel->reason);
    return out;
}

} // namespace taldo::app
