/*
 * Checks the one-line summary of duration, TSS and IF, in Spanish with a decimal comma, for
 * workouts given as text. Each figure is replaced by «faltante» on its own when the targets or the
 * FTP do not allow it.
 */
#include "app/screens/library/EstimateLine.h"

#include "core/structure/WorkoutText.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

core::LocalStructure parseForEstimate(std::string_view text)
{
    // Empty text goes round the parser and stands for a structure with no items.
    return text.empty() ? core::LocalStructure{} : core::WorkoutText::parse(text);
}

TEST(EstimateLine, Text)
{
    // Percent targets need no FTP: 65 min at 85% is 65/60 × 0.85² × 100 = 78.3, shown as 78. Watts
    // do: 200 W over 250 W is 0.80, and half an hour of that gives 32.
    const struct {
        const char *workout;
        std::optional<double> ftp;
        const char *line;
    } rows[] = {
        {"", 250, "0:00 · TSS faltante · IF faltante"},
        {"65' 85%", std::nullopt, "1:05:00 · TSS 78 · IF 0,85"},
        {"60' 70%", 250, "1:00:00 · TSS 49 · IF 0,70"},
        {"30' 200w", std::nullopt, "30:00 · TSS faltante · IF faltante"},
        {"30' 200w", 250, "30:00 · TSS 32 · IF 0,80"},
        {"5km 75%", 250, "duración faltante · TSS faltante · IF faltante"},
        {"10' hr 140bpm", 250, "10:00 · TSS faltante · IF faltante"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(EstimateLine::text(parseForEstimate(row.workout), row.ftp), row.line) << row.workout;
}

TEST(EstimateLine, TssRoundsHalvesUp)
{
    // 2 h 6 min at 50 %: TSS 52.5.
    EXPECT_EQ(EstimateLine::text(parseForEstimate("126' 50%"), 250), "2:06:00 · TSS 53 · IF 0,50");
}

} // namespace
} // namespace taldo::app
