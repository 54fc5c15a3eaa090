#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace taldo::app {

// The text form of a step's duration: hours, minutes and seconds marked
// "h", "'" and '"' ("1h05'", "1'30\"", "45\""), read back from a bare number
// of minutes, clock notation ("1:30", "1:00:00") or unit notation
// ("1h 30min", "5'30\"", "90s"), typographic quote marks included. Numbers
// are read as in the POSIX locale: the decimal point is "." whatever the
// locale. Stateless; any thread.
class DurationFormat {
public:
    // A text that is not a positive duration the formatter can write.
    class FormatError : public std::runtime_error {
    public:
        FormatError() : std::runtime_error("no es una duración") {}
    };

    // 2^63 s: the first count of seconds the formatter cannot write.
    static constexpr double limit = 9223372036854775808.0;

    // The parse side, for fields that keep their value on a refusal.
    struct Strategy {
        // The seconds of the text; FormatError for no duration, zero, a
        // negative or non-finite value, or 2^63 s or more.
        static double parse(std::string_view text);
    };

    // Negatives and NaN count as 0; whole seconds, halves away from zero.
    static std::string format(double seconds);

    // The seconds a text stands for, unrounded and unbounded (zero and
    // negatives included), or none when it is not a duration.
    static std::optional<double> seconds(std::string_view text);
};

} // namespace taldo::app
