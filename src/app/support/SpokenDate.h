#pragma once

#include <string>
#include <string_view>

namespace taldo::app {

// Days written out for the screen reader, where the screens show them
// abbreviated or as a bare number: "martes 29", "martes 29 de diciembre",
// "martes 29 de diciembre de 2026". A text that is no ISO day gives the
// em dash.
class SpokenDate {
public:
    SpokenDate() = delete;

    static std::string weekdayAndDay(std::string_view iso);
    static std::string withMonth(std::string_view iso);
    static std::string withYear(std::string_view iso);
};

} // namespace taldo::app
