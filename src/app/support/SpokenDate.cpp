/*
 * Turns an ISO day into Spanish words for speech. One parser checks the text and splits it into
 * weekday, day, month and year, and each longer form appends its part to the next shorter one.
 */
#include "app/support/SpokenDate.h"

#include "core/plan/PlanHelpers.h"

#include <array>
#include <cstdint>
#include <optional>

namespace taldo::app {
namespace {

// Monday first, in the order of the index that weekdayIndex gives.
constexpr std::array<std::string_view, 7> kSpokenWeekdays{"lunes",   "martes", "miércoles", "jueves",
                                                          "viernes", "sábado", "domingo"};
constexpr std::array<std::string_view, 12> kSpokenMonths{"enero",      "febrero", "marzo",     "abril",
                                                         "mayo",       "junio",   "julio",     "agosto",
                                                         "septiembre", "octubre", "noviembre", "diciembre"};

// The names point into the constant tables and stay valid; the year is a string of its own because
// the text it is cut from is local to the parser.
struct SpokenParts {
    std::string_view weekday;
    int day = 0;
    std::string_view month;
    std::string year;
};

std::optional<SpokenParts> spokenParts(std::string_view iso)
{
    namespace plan = core::PlanHelpers;
    const auto n = plan::dayNumber(iso);
    if (!n)
        return std::nullopt;
    // Only a day written as it is, "yyyy-MM-dd": not one that reads as
    // another ("2023-02-29").
    const std::string canonical = plan::iso(*n);
    if (canonical != iso)
        return std::nullopt;
    // Counted from the last dash, so the length of the year does not matter. In "2026-12-29" it is
    // at 7: the month is read at 5 and 6, the day at 8 and 9, and the year is the first 4
    // characters.
    const auto dash = canonical.rfind('-');
    const auto month = (canonical[dash - 2] - '0') * 10 + (canonical[dash - 1] - '0');
    const auto day = (canonical[dash + 1] - '0') * 10 + (canonical[dash + 2] - '0');
    return SpokenParts{kSpokenWeekdays[static_cast<std::size_t>(*plan::weekdayIndex(canonical))], day,
                       kSpokenMonths[static_cast<std::size_t>(month - 1)], canonical.substr(0, dash - 3)};
}

constexpr std::string_view kSpokenDash = "—";

} // namespace

std::string SpokenDate::weekdayAndDay(std::string_view iso)
{
    const auto p = spokenParts(iso);
    if (!p)
        return std::string(kSpokenDash);
    return std::string(p->weekday) + " " + std::to_string(p->day);
}

std::string SpokenDate::withMonth(std::string_view iso)
{
    const auto p = spokenParts(iso);
    if (!p)
        return std::string(kSpokenDash);
    // The check above keeps a bad day a lone dash, without " de " after it.
    return weekdayAndDay(iso) + " de " + std::string(p->month);
}

std::string SpokenDate::withYear(std::string_view iso)
{
    const auto p = spokenParts(iso);
    if (!p)
        return std::string(kSpokenDash);
    return withMonth(iso) + " de " + std::string(p->year);
}

} // namespace taldo::app
