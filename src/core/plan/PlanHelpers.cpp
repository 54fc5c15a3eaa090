/*
 * Does calendar arithmetic on ISO date texts by way of day numbers, words the Spanish labels for
 * dates and workout steps, and lays a workout out as blocks along a time line. Most date functions
 * read the text into a day number, shift it and write it back with iso. A text that does not read
 * gives nothing, a dash or an empty list, depending on the return type. No state is kept between
 * calls.
 */
#include "core/plan/PlanHelpers.h"

#include "core/support/Instant.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <cmath>
#include <cstdio>

namespace taldo::core::PlanHelpers {
namespace {

// Monday comes first, to match the index weekdayIndex returns.
constexpr std::array<std::string_view, 7> kWeekdayAbbreviations{"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
constexpr std::array<std::string_view, 12> kMonthAbbreviations{"ene", "feb", "mar", "abr", "may", "jun",
                                                               "jul", "ago", "sep", "oct", "nov", "dic"};
constexpr std::string_view kDash = "—";

// Years this arithmetic holds without overflow, with room to add days and
// months; a date outside them does not read.
constexpr std::int64_t kMaxYear = 1'000'000'000'000;

// The first 10 characters split at "-", empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text)
{
    // Ten characters are the length of YYYY-MM-DD, so a time of day after the date is ignored.
    const std::string_view head = text::prefixCodePoints(text, 10);
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= head.size()) {
        const std::size_t dash = head.find('-', start);
        const std::size_t end = dash == std::string_view::npos ? head.size() : dash;
        if (end > start)
            out.push_back(head.substr(start, end - start));
        if (dash == std::string_view::npos)
            break;
        start = dash + 1;
    }
    return out;
}

struct Date {
    std::int64_t year, month, day;
};

// Days up to 31 are accepted in every month; daysOf carries the excess into the next one.
std::optional<Date> readDate(std::string_view text)
{
    const auto p = pieces(text);
    if (p.size() != 3)
        return std::nullopt;
    const auto y = text::parseInteger(p[0]), m = text::parseInteger(p[1]), d = text::parseInteger(p[2]);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31 || *y > kMaxYear || *y < -kMaxYear)
        return std::nullopt;
    return Date{*y, *m, *d};
}

// Days from a civil date whose day may run past the month's end.
std::int64_t daysOf(const Date &d)
{
    // Counting on from the 1st makes 2023-02-31 the same day as 2023-03-03.
    return calendar::daysFromCivil(d.year, static_cast<unsigned>(d.month), 1) + (d.day - 1);
}

std::string formatDate(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Holds three 64-bit numbers of up to 20 characters each, two dashes and the terminator.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld", static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day));
    return buf;
}

std::string roundedText(double value) { return std::to_string(saturatingCast(roundHalfAwayFromZero(value))); }

// The ends are compared after rounding, so 89.6 and 90.2 print as one "90" and not as "90–90".
std::string range(double a, double b)
{
    const auto lo = saturatingCast(roundHalfAwayFromZero(a));
    const auto hi = saturatingCast(roundHalfAwayFromZero(b));
    return lo == hi ? std::to_string(lo) : std::to_string(lo) + "–" + std::to_string(hi);
}

// Rounds before splitting, so 59.6 s reads 1' and not 60". Other cases: 45 s gives 45", 90 s gives
// 1:30, and an hour stays in minutes as 60'. Negative input counts as 0.
std::string durationText(double seconds)
{
    const auto s = saturatingCast(roundHalfAwayFromZero(std::max(seconds, 0.0)));
    if (s > 59) {
        const auto m = s / 60, r = s % 60;
        if (r == 0)
            return std::to_string(m) + "'";
        char buf[48];
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(r));
        return buf;
    }
    return std::to_string(s) + "\"";
}

// The first match wins: all-out, percent target, no target at all, watt range, fixed watts, ramp.
// A step with both a percent target and erg_w is therefore labelled in percent.
std::string intensityLabel(const ProgramStep &step)
{
    const std::string d = step.duration_s ? durationText(*step.duration_s) : "abierto";
    if (step.all_out)
        return d + " @ máximo";
    if (step.target_pct && !step.target_pct->empty()) {
        const auto &pct = *step.target_pct;
        return d + " @ " + range(pct[0], pct.size() > 1 ? pct[1] : pct[0]) + " %";
    }
    if (!step.erg_w && !step.target_lo_w)
        return d + " libre";
    if (!step.erg_w)
        return d + " @ " + range(*step.target_lo_w, step.target_hi_w.value_or(*step.target_lo_w)) + " W";
    if (!step.ramp_to_w)
        return d + " @ " + std::to_string(*step.erg_w) + " W";
    return d + " @ " + std::to_string(*step.erg_w) + "→" + std::to_string(*step.ramp_to_w) + " W";
}

// Guards the divisions by FTP: absent, zero, negative and NaN values all fail.
bool usable(std::optional<double> ftp) { return ftp && *ftp > 0; }

} // namespace

// Day 0 is 1970-01-01, the epoch that iso and weekdayIndex count on.
std::optional<std::int64_t> dayNumber(std::string_view isoText)
{
    const auto d = readDate(isoText);
    if (!d)
        return std::nullopt;
    return daysOf(*d);
}

// The inverse of dayNumber. Adding 719468 moves day 0 to 1 March of year 0, so that the leap day
// falls at the end of a counted year.
std::string iso(std::int64_t n)
{
    // Widened so that any day number converts; years beyond four digits print in full.
    const __int128 z = static_cast<__int128>(n) + 719468;
    // An era is 400 years or 146097 days. Division truncates towards zero, so negative values are
    // shifted first to round down: z = -1 gives era -1 and day 146096 within it.
    const __int128 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<std::int64_t>(z - era * 146097);
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 31 of such a year gives mp = 157 / 153 = 1 and day = 31 -
    // 31 + 1, which is 1 April.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the year that began the March before, so they belong to the next
    // calendar year.
    const __int128 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return formatDate(static_cast<std::int64_t>(year), month, day);
}

std::optional<std::string> addDays(std::string_view isoText, std::int64_t days)
{
    const auto n = dayNumber(isoText);
    std::int64_t out = 0;
    // The checked addition refuses a shift that leaves the 64-bit range instead of overflowing.
    if (!n || __builtin_add_overflow(*n, days, &out))
        return std::nullopt;
    return iso(out);
}

std::optional<std::int64_t> weekdayIndex(std::string_view isoText)
{
    const auto n = dayNumber(isoText);
    if (!n)
        return std::nullopt;
    // Monday is 0, and the 3 is there because day 0 was a Thursday. The second modulo lifts
    // negative remainders: day -4 gives (-1 + 7) % 7 = 6, a Sunday.
    return ((*n + 3) % 7 + 7) % 7;
}

std::optional<std::string> weekStart(std::string_view isoText)
{
    const auto n = dayNumber(isoText);
    if (!n)
        return std::nullopt;
    // The index has a value here, as the same text has just been read.
    return iso(*n - *weekdayIndex(isoText));
}

std::optional<std::string> monthStart(std::string_view isoText)
{
    if (!dayNumber(isoText))
        return std::nullopt;
    // Cuts the text instead of formatting the date, so it relies on a four-digit year and a
    // two-digit month.
    return std::string(text::prefixCodePoints(isoText, 7)) + "-01";
}

// Returns the 1st of the month reached, whatever the day in the text; the day piece must be there
// but is not read. Counting months from year 0 makes the carry into the year fall out of the
// division: 2024-11 plus 3 is 24301, that is 2025 remainder 1, so 2025-02-01.
std::optional<std::string> addMonths(std::string_view isoText, std::int64_t months)
{
    const auto p = pieces(isoText);
    if (p.size() != 3)
        return std::nullopt;
    const auto y = text::parseInteger(p[0]), m = text::parseInteger(p[1]);
    std::int64_t count = 0;
    if (!y || !m || __builtin_mul_overflow(*y, 12, &count) || __builtin_add_overflow(count, *m - 1, &count) ||
        __builtin_add_overflow(count, months, &count))
        return std::nullopt;
    return formatDate(count / 12, count % 12 + 1, 1);
}

std::vector<std::string> monthGrid(std::string_view isoText)
{
    const auto d = readDate(isoText);
    if (!d)
        return {};
    const std::int64_t first = daysOf({d->year, d->month, 1});
    // Steps back to the Monday on or before the 1st: May 2024 starts on a Wednesday, so its grid
    // starts at 2024-04-29.
    const std::int64_t monday = first - ((first + 3) % 7 + 7) % 7;
    std::vector<std::string> out;
    out.reserve(42);
    // Six full weeks hold the longest case, a 31-day month starting on a Sunday (6 + 31 = 37
    // cells), and give every month the same size.
    for (std::int64_t i = 0; i < 42; ++i)
        out.push_back(iso(monday + i));
    return out;
}

// Needs only year and month, so "2024-05" works too. The year is printed as written.
std::string monthTitle(std::string_view isoText)
{
    const auto p = pieces(isoText);
    if (p.size() < 2)
        return std::string(kDash);
    const auto m = text::parseInteger(p[1]);
    if (!m || *m < 1 || *m > 12)
        return std::string(kDash);
    return std::string(monthNames[static_cast<std::size_t>(*m - 1)]) + " " + std::string(p[0]);
}

std::string shortDate(std::string_view isoText)
{
    const auto d = readDate(isoText);
    if (!d)
        return std::string(kDash);
    const auto weekday = static_cast<std::size_t>(*weekdayIndex(isoText));
    return std::string(kWeekdayAbbreviations[weekday]) + " " + std::to_string(d->day) + " " +
           std::string(kMonthAbbreviations[static_cast<std::size_t>(d->month - 1)]);
}

// Compares day numbers, so neighbours across a month or year end are recognised. If today does not
// read, the short date is used.
std::string dayLabel(std::string_view isoText, std::string_view today)
{
    const auto n = dayNumber(isoText);
    if (!n)
        return std::string(kDash);
    if (const auto t = dayNumber(today)) {
        if (*n == *t - 1)
            return "Ayer";
        if (*n == *t)
            return "Hoy";
        if (*n == *t + 1)
            return "Mañana";
    }
    return shortDate(isoText);
}

std::string stepTitle(std::string_view kind)
{
    if (kind == "warmup")
        return "Calentamiento";
    if (kind == "work")
        return "Intervalo";
    if (kind == "rest")
        return "Recuperación";
    if (kind == "cooldown")
        return "Vuelta a la calma";
    return "Libre";
}

// A name made up only of spaces and tabs counts as absent, and the title then comes from the kind.
std::string stepTitle(const ProgramStep &step)
{
    if (step.name) {
        // Spaces and tabs only: line breaks stay.
        const auto &n = *step.name;
        const auto first = n.find_first_not_of(" \t");
        if (first != std::string::npos)
            return n.substr(first, n.find_last_not_of(" \t") - first + 1);
    }
    return stepTitle(step.kind);
}

std::string stepLabel(const ProgramStep &step)
{
    auto label = intensityLabel(step);
    if (const auto cadence = cadenceLabel(step.cadence_lo, step.cadence_hi))
        label += " · " + *cadence;
    return label;
}

std::optional<std::string> cadenceLabel(std::optional<double> lo, std::optional<double> hi)
{
    if (lo && hi)
        return range(*lo, *hi) + " rpm";
    if (hi)
        return "≤ " + roundedText(*hi) + " rpm";
    if (lo)
        return "≥ " + roundedText(*lo) + " rpm";
    return std::nullopt;
}

// Each limit belongs to the zone above it: 74.9 is zone 2 and 75 is zone 3.
std::int64_t zone(double pct)
{
    if (pct < 55)
        return 1;
    if (pct < 75)
        return 2;
    if (pct < 90)
        return 3;
    if (pct < 105)
        return 4;
    return 5;
}

// The bands meet without gaps: 80 and 120 are still good, 50 and 150 still warn. A missing or
// non-finite value gets none, not bad.
ComplianceBand complianceBand(std::optional<double> pct)
{
    if (!pct || !std::isfinite(*pct))
        return ComplianceBand::none;
    const double p = *pct;
    if (p >= 80 && p <= 120)
        return ComplianceBand::good;
    if ((p >= 50 && p < 80) || (p > 120 && p <= 150))
        return ComplianceBand::warn;
    return ComplianceBand::bad;
}

bool isMetabolicVisit(const std::optional<std::string> &description)
{
    return description && description->find(metabolicMarker) != std::string::npos;
}

// Unrolls repeats, so 3 times 2 steps become 6 blocks that share one group number. Steps outside a
// repeat have no group.
std::vector<WorkoutBlock> blocks(const LocalStructure &structure, std::optional<double> ftpW)
{
    std::vector<WorkoutBlock> out;
    double t = 0;
    std::int64_t group = 0;
    // Works on t by reference: each block starts where the one before ended, so add must be called
    // in workout order.
    const auto add = [&](const LocalStep &step, std::optional<std::int64_t> g) {
        WorkoutBlock b;
        b.start_s = t;
        // An open step takes openWidth_s and still moves t on, so the next block does not overlap
        // it.
        b.duration_s = step.duration_s.value_or(openWidth_s);
        b.isOpen = !step.duration_s;
        b.kind = std::string(toString(step.kind));
        b.group = g;
        if (step.target && step.target->type == TargetType::power) {
            double start = (step.target->lo + step.target->hi) * 0.5;
            double end = start;
            // A ramp replaces the midpoint of the target range with its own two ends.
            if (step.ramp) {
                start = step.ramp->from;
                end = step.ramp->to;
            }
            bool percent = step.target->unit == "pct_ftp";
            // Watts become percent of FTP where one is known: 200 W at an FTP of 250 is 80 %, zone
            // 3. Otherwise the levels stay in their own unit and no zone is set, since zone
            // expects a percentage.
            if (!percent && usable(ftpW)) {
                start = start / *ftpW * 100;
                end = end / *ftpW * 100;
                percent = true;
            }
            b.startLevel = start;
            b.endLevel = end;
            if (percent)
                b.zone = zone((start + end) * 0.5);
        }
        t += b.duration_s;
        out.push_back(std::move(b));
    };
    for (const auto &item : structure.items) {
        if (const auto *step = item.asStep()) {
            add(*step, std::nullopt);
        } else if (const auto *repeat = item.asRepeat()) {
            for (std::int64_t i = 0; i < repeat->times; ++i)
                for (const auto &s : repeat->steps)
                    add(s, group);
            ++group;
        }
    }
    return out;
}

// The steps become blocks one for one; unlike in the overload above, no group is set.
std::vector<WorkoutBlock> blocks(const TrainerProgram &program)
{
    const auto ftp = program.ftp_used_w;
    std::vector<WorkoutBlock> out;
    double t = 0;
    for (const auto &step : program.steps) {
        WorkoutBlock b;
        b.start_s = t;
        b.duration_s = step.duration_s.value_or(openWidth_s);
        b.isOpen = !step.duration_s;
        b.kind = step.kind;
        b.allOut = step.all_out;
        t += b.duration_s;

        std::optional<double> start, end;
        bool watts = false;
        // Here watts come before percent and all-out last, while intensityLabel checks all-out and
        // percent first. A step with several targets can thus be drawn by its watts and labelled
        // by its percentage.
        if (step.erg_w) {
            start = static_cast<double>(*step.erg_w);
            end = static_cast<double>(step.ramp_to_w.value_or(*step.erg_w));
            watts = true;
        } else if (step.target_lo_w) {
            start = end = (*step.target_lo_w + step.target_hi_w.value_or(*step.target_lo_w)) * 0.5;
            watts = true;
        } else if (step.target_pct && !step.target_pct->empty()) {
            const auto &pct = *step.target_pct;
            start = end = (pct[0] + (pct.size() > 1 ? pct[1] : pct[0])) * 0.5;
        } else if (step.all_out) {
            // An all-out step has no figure of its own, so it is given a fixed 150, taken as
            // percent.
            start = end = 150.0;
        }
        // The watts flag keeps levels that are already percentages from being divided by FTP
        // again.
        if (start && watts && usable(ftp)) {
            *start = *start / *ftp * 100;
            *end = *end / *ftp * 100;
        }
        b.startLevel = start;
        b.endLevel = end;
        if (start) {
            // Without an FTP a zone is set only for percent targets, as watt levels are then still
            // in watts. An all-out step with neither FTP nor target_pct keeps its level but gets
            // no zone.
            const bool percentWithoutFtp = !step.erg_w && !step.target_lo_w && step.target_pct.has_value();
            if (usable(ftp) || percentWithoutFtp)
                b.zone = zone((*start + *end) * 0.5);
        }
        out.push_back(std::move(b));
    }
    return out;
}

} // namespace taldo::core::PlanHelpers
