/*
 * Checks how routes convert to and from their text, how a stored text picks the first route, and
 * which differences make two workout launches unequal. The tests work on plain values and share no
 * state.
 */
#include "app/support/Route.h"
#include "app/support/WorkoutLaunch.h"
#include "core/support/Record.h"

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

TEST(Route, EightRoutesInSidebarOrder)
{
    // The round trip below covers only the listed routes, so the count and both ends are pinned
    // too.
    ASSERT_EQ(allRoutes.size(), 8u);
    EXPECT_EQ(allRoutes.front(), Route::home);
    EXPECT_EQ(allRoutes.back(), Route::settings);
    for (Route route : allRoutes)
        EXPECT_EQ(core::parseEnum<Route>(core::toString(route)), route);
}

// Only an exact raw value opens a route; anything else (or nothing) is home.
TEST(Route, StartRouteFromTheStoredText)
{
    // Case and spaces count: "Library" and " plan" both fall back to home, as does an unknown
    // name.
    const std::vector<std::pair<std::optional<std::string_view>, Route>> cases{
        {"library", Route::library}, {"results", Route::results}, {"settings", Route::settings},
        {"Library", Route::home},    {"", Route::home},           {"calendar", Route::home},
        {" plan", Route::home},      {std::nullopt, Route::home},
    };
    for (const auto &[stored, route] : cases)
        EXPECT_EQ(startRoute(stored), route) << (stored ? *stored : "(absent)");
}

TEST(WorkoutLaunch, EveryFieldTakesPartInEquality)
{
    WorkoutLaunch a{core::TrainerProgram{}, std::nullopt, std::nullopt, false, std::nullopt, 3};
    a.program.title = "Umbral";
    WorkoutLaunch b = a;
    EXPECT_EQ(a, b);

    b.revision = 4;
    EXPECT_NE(a, b) << "another revision of the same workout";
    // Each change starts again from a fresh copy, so a difference cannot come from the previous
    // one.
    b = a;
    b.plannedId = "";
    EXPECT_NE(a, b) << "an empty planned id is not an absent one";
    b = a;
    b.program.rules["countdown_s"] = 3;
    EXPECT_NE(a, b) << "programs differing in a rule";
    b = a;
    b.isMetabolicVisit = true;
    EXPECT_NE(a, b);
}

} // namespace
} // namespace taldo::app
