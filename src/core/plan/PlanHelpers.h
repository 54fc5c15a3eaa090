#pragma once

// Pure helpers the plan, results, home and ride screens share: day arithmetic
// on "yyyy-MM-dd" texts (no time zone, clock or calendar object involved, so
// every machine gives the same answers), Spanish date and step labels, the
// compliance band, the zone of a percentage of FTP and the block charts.

#include "core/program/ProgramStep.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LocalStructure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core {

enum class ComplianceBand { good, warn, bad, none };
constexpr auto enumNames(ComplianceBand)
{
    using P = std::pair<ComplianceBand, std::string_view>;
    return std::array{P{ComplianceBand::good, "good"}, P{ComplianceBand::warn, "warn"}, P{ComplianceBand::bad, "bad"},
                      P{ComplianceBand::none, "none"}};
}

// One bar of a workout's block chart.
struct WorkoutBlock {
    double start_s = 0;
    double duration_s = 0;
    std::optional<double> startLevel;
    std::optional<double> endLevel;
    std::optional<std::int64_t> zone;
    std::optional<std::int64_t> group;
    bool isOpen = false;
    std::string kind;
    bool allOut = false;
    friend bool operator==(const WorkoutBlock &, const WorkoutBlock &) = default;
};

namespace PlanHelpers {

inline constexpr double openWidth_s = 300;
inline constexpr std::string_view metabolicProtocolId = TrainerProgram::metabolicProtocolId;
inline constexpr std::string_view metabolicMarker = "Protocolo TALDO: qv7_metabolic";
inline constexpr std::array<std::string_view, 12> monthNames{"enero", "febrero", "marzo",      "abril",
                                                             "mayo",  "junio",   "julio",      "agosto",
                                                             "septiembre", "octubre", "noviembre", "diciembre"};
inline constexpr std::array<std::string_view, 7> weekdayInitials{"L", "M", "M", "J", "V", "S", "D"};

// Days since 1970-01-01 of an ISO date (its first 10 characters), or nothing.
// A day past the month's end runs into the next month (2024-02-31 is 2024-03-02).
std::optional<std::int64_t> dayNumber(std::string_view iso);
std::string iso(std::int64_t dayNumber);
std::optional<std::string> addDays(std::string_view iso, std::int64_t days);
// 0 (Monday) to 6 (Sunday).
std::optional<std::int64_t> weekdayIndex(std::string_view iso);
std::optional<std::string> weekStart(std::string_view iso);
std::optional<std::string> monthStart(std::string_view iso);
std::optional<std::string> addMonths(std::string_view iso, std::int64_t months);
// The 42 dates of the month's calendar page, Monday first; empty when the date does not read.
std::vector<std::string> monthGrid(std::string_view iso);
std::string monthTitle(std::string_view iso);
std::string dayLabel(std::string_view iso, std::string_view today);
std::string shortDate(std::string_view iso);

std::string stepTitle(std::string_view kind);
std::string stepTitle(const ProgramStep &step);
std::string stepLabel(const ProgramStep &step);
std::optional<std::string> cadenceLabel(std::optional<double> lo, std::optional<double> hi);

std::int64_t zone(double pct);
ComplianceBand complianceBand(std::optional<double> pct);
bool isMetabolicVisit(const std::optional<std::string> &description);

std::vector<WorkoutBlock> blocks(const LocalStructure &structure, std::optional<double> ftpW);
std::vector<WorkoutBlock> blocks(const TrainerProgram &program);

} // namespace PlanHelpers
} // namespace taldo::core
