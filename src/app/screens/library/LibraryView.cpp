#include "app/screens/library/LibraryView.h"

#include "core/structure/LibrarySeeds.h"
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "core/support/Text.h"
#include "design/Format.h"

#include <algorithm>

namespace taldo::app {

std::string LibraryView::originLabel(const core::LibraryWorkout &workout)
{
    const auto &seeds = core::LibrarySeeds::seeds();
    if (std::any_of(seeds.begin(), seeds.end(), [&](const auto &seed) { return seed.id == workout.id; }))
        return "incluido";
    switch (workout.origin) {
    case core::WorkoutOrigin::built:
        return "propio";
    case core::WorkoutOrigin::zwo:
        return "zwo";
    case core::WorkoutOrigin::mrc:
        return "mrc";
    case core::WorkoutOrigin::erg:
        return "erg";
    case core::WorkoutOrigin::fit:
        return "fit";
    case core::WorkoutOrigin::taldo:
        return "taldo";
    }
    return "propio";
}

std::string LibraryView::launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp)
{
    if (!selected)
        return {};
    std::string number = core::text::shortest(ftp.value_or(0));
    if (number.find_first_not_of("-0123456789") == std::string::npos)
        number += ".0";
    return selected->id.toString() + "-" + std::to_string(selected->revision) + "-" + number;
}

std::optional<std::string> LibraryView::messageLine(const std::optional<std::string> &error,
                                                   const std::optional<std::string> &notice)
{
    return error ? error : notice;
}

std::optional<std::string> LibraryView::emptyListText(bool loaded, bool listEmpty, std::string_view query)
{
    if (!loaded || !listEmpty)
        return std::nullopt;
    return query.empty() ? "No hay entrenamientos." : "Sin resultados.";
}

bool LibraryView::highlighted(const std::optional<core::Uuid> &selectedId, const core::Uuid &id, bool draftOpen)
{
    return !draftOpen && selectedId == id;
}

std::vector<LibraryView::Chip> LibraryView::rowChips(const core::LibraryWorkout &workout)
{
    std::vector<Chip> chips{{originLabel(workout), design::ChipTone::neutral}};
    for (std::size_t i = 0; i < workout.tags.size() && i < 2; ++i)
        chips.push_back({workout.tags[i], design::ChipTone::accent});
    return chips;
}

std::vector<LibraryView::Chip> LibraryView::detailChips(const core::LibraryWorkout &workout)
{
    std::vector<Chip> chips{{originLabel(workout), design::ChipTone::neutral}};
    if (workout.folder)
        chips.push_back({*workout.folder, design::ChipTone::neutral});
    for (const auto &tag : workout.tags)
        chips.push_back({tag, design::ChipTone::accent});
    return chips;
}

std::string LibraryView::ftpText(std::optional<double> ftp)
{
    return ftp ? "FTP " + design::Format::watts(ftp) : std::string("FTP faltante");
}

std::optional<std::string> LibraryView::stepsText(const core::LocalStructure &structure)
{
    try {
        core::WorkoutText::checkRenderable(structure);
    } catch (const core::StructureError &) {
        return std::nullopt;
    }
    return core::WorkoutText::render(structure);
}

std::string LibraryView::deleteTitle(std::string_view name) { return "¿Eliminar «" + std::string(name) + "»?"; }

} // namespace taldo::app
