#pragma once

// The words of a step line: the normalised body cut into tokens, lengths and
// values. Internal to the workout text parser.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core::WorkoutText::lexer {

// Curly quotes, primes and dashes made plain; spaces inside "60 - 95", between
// a number and its unit ("300 w") and after "@" removed. `lowered` is already
// lower-cased.
std::string normalize(std::string lowered);

// The tokens of a body, cut at spaces and tabs with empty tokens dropped,
// taken one at a time: a line of endless words keeps no list of them.
class Tokens {
public:
    explicit Tokens(std::string_view body) : m_rest(body) {}
    // The next token; nothing after the last.
    std::optional<std::string_view> next();

private:
    std::string_view m_rest;
};

struct Length {
    enum class Kind { duration, distance, open } kind = Kind::open;
    double value = 0;
};

// "open", a clock time ("1:30", "1:00:00"), a distance ("5km", "800m") or a
// compound duration ("10'", "45s", "1h30min"); nothing for any other token.
std::optional<Length> parseLength(std::string_view token);

// "a" or "a-b" with finite decimal numbers; `parts` is 1 or 2.
struct Range {
    double lo = 0;
    double hi = 0;
    std::size_t parts = 0;
};
std::optional<Range> readRange(std::string_view s);

} // namespace taldo::core::WorkoutText::lexer
