#pragma once

#include "app/models/PlanModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// One day of the month grid as drawn: colours are token names.
struct MonthCell {
    struct Bar {
        std::string id;
        std::string title;
        std::string fill;  // pacifico-soft for a test session, else bg-200
        friend bool operator==(const Bar &, const Bar &) = default;
    };

    std::string day;
    std::int64_t number = 0;
    bool isToday = false;
    bool inMonth = false;
    bool inWeek = false;
    std::vector<Bar> bars;           // the first two planned sessions
    std::optional<std::string> more; // "+N" beyond the first two
    bool doneMark = false;
    std::string numberColor;
    std::string background;
    double opacity = 1;
    // What the screen reader says of the day: its date written out, "hoy"
    // for today, the sessions it shows, how many more and whether
    // something was ridden.
    std::string spoken;

    friend bool operator==(const MonthCell &, const MonthCell &) = default;
};

// The month grid of the plan's calendar: six Monday-first weeks around the
// shown month. A tap shows the day's week and selects its first session.
class CalendarMonth {
public:
    CalendarMonth() = delete;

    static std::string title(const PlanModel &plan);
    // 42 cells, or none when the month does not read.
    static std::vector<MonthCell> cells(const PlanModel &plan);
    static MonthCell cell(const PlanModel &plan, const std::string &day);
    static void tap(PlanModel &plan, std::string_view day);

    // The last day of the week that starts on `weekStart` (itself when it does not read).
    static std::string weekEnd(std::string_view weekStart);
};

} // namespace taldo::app
