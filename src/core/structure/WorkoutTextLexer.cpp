/*
 * Cleans up workout text and reads its smallest parts: tokens, lengths and number ranges.
 * normalize() makes four passes over one string so that a value typed with spaces or typographic
 * signs ends up as a single plain token. Tokens cuts a line at spaces and tabs, and parseLength()
 * and readRange() interpret one token at a time. Units are matched in lower case, so the text must
 * be lowered first. What cannot be read comes back as nullopt, which leaves the error message to
 * the caller.
 */
#include "core/structure/WorkoutTextLexer.h"

#include "core/support/Text.h"
#include "core/support/Utf8.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace taldo::core::WorkoutText::lexer {

namespace {

std::optional<double> number(std::string_view s) { return text::parseDecimal(s); }

// Every step of the normalisation only replaces a character by a shorter one
// or removes characters, so each runs in place over the UTF-8 text, writing
// behind where it reads: a long body is never copied, nor widened to code
// points.

// The code point at byte `at` and its length; a byte that starts no
// well-formed sequence stands for itself.
std::pair<char32_t, std::size_t> at(std::string_view s, std::size_t i)
{
    if (static_cast<unsigned char>(s[i]) < 0x80)
        return {static_cast<char32_t>(s[i]), 1};
    const auto [c, length] = utf8::decodeAt(s, i);
    return {c.value_or(static_cast<unsigned char>(s[i])), length};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// False at the end of the text, so callers may pass an index equal to the size.
bool isSpaceAt(std::string_view s, std::size_t i) { return i < s.size() && text::isWhiteSpace(at(s, i).first); }

// Marks are included so that a letter followed by a combining accent still counts as part of a
// word.
bool isWordChar(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c); }

std::size_t skipSpaces(std::string_view s, std::size_t i)
{
    while (isSpaceAt(s, i))
        i += at(s, i).second;
    return i;
}

void replaceCharacters(std::string &s)
{
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size();) {
        const auto [c, length] = at(s, r);
        char plain = 0;
        // The later passes and the readers look for plain signs, so 10′ has to become 10' and 3×
        // has to become 3x here.
        switch (c) {
        case 0x2019:
        case 0x2032: plain = '\''; break;
        case 0x2033:
        case 0x201C:
        case 0x201D: plain = '"'; break;
        case 0x2013:
        case 0x2014: plain = '-'; break;
        case 0x00D7: plain = 'x'; break;
        default: break;
        }
        if (plain) {
            // The signs replaced take two or three bytes and the new one takes one, so the write
            // position never overtakes the read position.
            s[w++] = plain;
        } else {
            for (std::size_t k = 0; k < length; ++k)
                s[w++] = s[r + k];
        }
        r += length;
    }
    s.resize(w);
}

// "60 - 95" -> "60-95"; a digit that ends one join does not start the next.
void joinRanges(std::string &s)
{
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size();) {
        // Looks at single digits, which is enough: in "60 - 95" the join happens between the 0 and
        // the 9, and the other digits are copied as usual.
        if (isDigit(s[r])) {
            const std::size_t dash = skipSpaces(s, r + 1);
            if (dash < s.size() && s[dash] == '-') {
                const std::size_t next = skipSpaces(s, dash + 1);
                if (next < s.size() && isDigit(s[next])) {
                    const char first = s[r];
                    const char last = s[next];
                    s[w++] = first;
                    s[w++] = '-';
                    s[w++] = last;
                    // Skips past the digit just used, so "1 - 2 - 3" becomes "1-2 - 3".
                    r = next + 1;
                    continue;
                }
            }
        }
        s[w++] = s[r++];
    }
    s.resize(w);
}

// Length of the unit at `i` that may follow a number ("300 w" -> "300w"), or 0.
std::size_t unitAt(std::string_view s, std::size_t i)
{
    // The order does not matter for words, because the check below demands a whole one: in "5 min"
    // the "m" is tried first, refused because "i" follows, and "min" then fits.
    static constexpr std::array<std::string_view, 12> units{"%",   "w",   "bpm", "rpm", "km", "m",
                                                            "min", "sec", "s",   "h",   "'",  "\""};
    for (const auto unit : units) {
        if (s.substr(i, unit.size()) != unit)
            continue;
        const bool letters = unit.front() >= 'a' && unit.front() <= 'z';
        const std::size_t end = i + unit.size();
        // Keeps a word that merely starts like a unit apart from the number, as in "10 warm".
        // Signs such as % need no such boundary.
        if (letters && end < s.size() && isWordChar(at(s, end).first))
            continue;
        return unit.size();
    }
    return 0;
}

void joinUnits(std::string &s)
{
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size();) {
        const char c = s[r];
        s[w++] = c;
        if (isDigit(c) && isSpaceAt(s, r + 1)) {
            const std::size_t unit = skipSpaces(s, r + 1);
            if (unit < s.size() && unitAt(s, unit) > 0) {
                // Jumping straight to the unit drops the spaces between. Without a unit the spaces
                // are copied by the next turns of the loop.
                r = unit;
                continue;
            }
        }
        ++r;
    }
    s.resize(w);
}

void joinAt(std::string &s)
{
    std::size_t w = 0;
    for (std::size_t r = 0; r < s.size();) {
        const char c = s[r];
        s[w++] = c;
        // Drops spaces after the @ but keeps those before it, so "200w @ 90rpm" becomes "200w
        // @90rpm" and the cadence remains a token of its own.
        r = c == '@' ? skipSpaces(s, r + 1) : r + 1;
    }
    s.resize(w);
}

// "m:s" or "h:m:s", parts 0 or more.
std::optional<Length> clockTime(std::string_view token)
{
    std::vector<double> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = token.find(':', start);
        const auto part = token.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        const auto value = number(part);
        // The negated comparison refuses NaN as well as negative parts.
        if (!value || !(*value >= 0))
            return std::nullopt;
        parts.push_back(*value);
        // Gives up at the fourth part, so a token full of colons is not read to its end.
        if (parts.size() > 3)
            return std::nullopt;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    // "1:30" is 90 s and "1:02:30" is 3600 + 120 + 30 = 3750 s. Parts of 60 or more are accepted,
    // so "0:90" is also 90 s.
    if (parts.size() == 2)
        return Length{Length::Kind::duration, parts[0] * 60 + parts[1]};
    if (parts.size() == 3)
        return Length{Length::Kind::duration, parts[0] * 3600 + parts[1] * 60 + parts[2]};
    return std::nullopt;
}

// Pairs of a number and a unit, summed: "1h30min", "2'30\"".
std::optional<double> compoundDuration(std::string_view token)
{
    // "sec" must stand before "s", because the first prefix that fits is taken: "30sec" would
    // otherwise stop at "s" and fail on "ec".
    static constexpr std::array<std::pair<std::string_view, double>, 6> units{
        std::pair{std::string_view("min"), 60.0}, std::pair{std::string_view("sec"), 1.0},
        std::pair{std::string_view("h"), 3600.0}, std::pair{std::string_view("'"), 60.0},
        std::pair{std::string_view("\""), 1.0},   std::pair{std::string_view("s"), 1.0}};
    double total = 0;
    std::size_t i = 0;
    do {
        const std::size_t start = i;
        while (i < token.size() && ((token[i] >= '0' && token[i] <= '9') || token[i] == '.'))
            ++i;
        const auto value = number(token.substr(start, i - start));
        if (!value)
            return std::nullopt;
        bool found = false;
        for (const auto &[unit, seconds] : units) {
            if (token.substr(i).starts_with(unit)) {
                // "1h30min" adds 3600 and 1800 to give 5400 s.
                total += *value * seconds;
                i += unit.size();
                found = true;
                break;
            }
        }
        // A number without a unit is refused even after a good pair, so "2'30" fails while
        // "2'30\"" gives 150 s.
        if (!found)
            return std::nullopt;
    } while (i < token.size());
    return total;
}

} // namespace

std::string normalize(std::string lowered)
{
    // Has to run first, because joinRanges() recognises just the plain dash: "60 – 95 %" becomes
    // "60 - 95 %", then "60-95 %", then "60-95%".
    replaceCharacters(lowered);
    joinRanges(lowered);
    joinUnits(lowered);
    joinAt(lowered);
    return lowered;
}

std::optional<std::string_view> Tokens::next()
{
    // Other kinds of white space do not separate and stay inside the token.
    const auto separator = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0;
    while (begin < m_rest.size() && separator(m_rest[begin]))
        ++begin;
    if (begin == m_rest.size()) {
        m_rest = {};
        return std::nullopt;
    }
    std::size_t end = begin;
    while (end < m_rest.size() && !separator(m_rest[end]))
        ++end;
    // The token is a view into the text being split, so that text must outlive it.
    const std::string_view token = m_rest.substr(begin, end - begin);
    m_rest.remove_prefix(end);
    return token;
}

std::optional<Length> parseLength(std::string_view token)
{
    if (token == "open")
        return Length{};
    // A colon settles the matter: if the clock reading fails, no other form is tried.
    if (token.find(':') != std::string_view::npos)
        return clockTime(token);
    // Tested before metres because "5km" also ends in "m"; it gives 5000.
    if (token.ends_with("km")) {
        if (const auto km = number(token.substr(0, token.size() - 2)))
            return Length{Length::Kind::distance, *km * 1000};
    }
    if (token.ends_with("m") && !token.ends_with("min")) {
        if (const auto m = number(token.substr(0, token.size() - 1)))
            return Length{Length::Kind::distance, *m};
    }
    // The last resort, also reached when a token ended like a distance but its number could not be
    // read. A length of 0 passes here and is refused by the validator.
    if (const auto seconds = compoundDuration(token))
        return Length{Length::Kind::duration, *seconds};
    return std::nullopt;
}

std::optional<Range> readRange(std::string_view s)
{
    const std::size_t dash = s.find('-');
    if (dash == std::string_view::npos) {
        const auto v = number(s);
        if (!v || !std::isfinite(*v))
            return std::nullopt;
        // The third value tells how many numbers were written, so "200" and "200-200" stay
        // distinguishable although their bounds are equal.
        return Range{*v, *v, 1};
    }
    // A second dash makes the token unreadable, which refuses "60-70-80" and also a range with a
    // negative start.
    if (s.find('-', dash + 1) != std::string_view::npos)
        return std::nullopt;
    const auto lo = number(s.substr(0, dash));
    const auto hi = number(s.substr(dash + 1));
    if (!lo || !hi || !std::isfinite(*lo) || !std::isfinite(*hi))
        return std::nullopt;
    // The order is not checked: "80-50" comes back as 80 and 50.
    return Range{*lo, *hi, 2};
}

} // namespace taldo::core::WorkoutText::lexer
