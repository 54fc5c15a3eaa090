#include "core/structure/WorkoutTextLexer.h"

#include "core/support/Text.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <utility>

namespace taldo::core::WorkoutText::lexer {

namespace {

std::optional<double> number(std::string_view s) { return text::parseDecimal(s); }

std::u32string codePoints(std::string_view utf8)
{
    const auto ucs4 = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUcs4();
    return {ucs4.begin(), ucs4.end()};
}

std::string utf8(const std::u32string &s)
{
    return QString::fromUcs4(s.data(), static_cast<qsizetype>(s.size())).toStdString();
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool isSpace(char32_t c) { return text::isWhiteSpace(c); }

bool isWordChar(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c); }

void replaceCharacters(std::u32string &s)
{
    for (auto &c : s) {
        switch (c) {
        case 0x2019:
        case 0x2032:
            c = U'\'';
            break;
        case 0x2033:
        case 0x201C:
        case 0x201D:
            c = U'"';
            break;
        case 0x2013:
        case 0x2014:
            c = U'-';
            break;
        case 0x00D7:
            c = U'x';
            break;
        default:
            break;
        }
    }
}

std::size_t skipSpaces(const std::u32string &s, std::size_t i)
{
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// "60 - 95" -> "60-95"; a digit that ends one join does not start the next.
std::u32string joinRanges(const std::u32string &s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (isDigit(s[i])) {
            const std::size_t dash = skipSpaces(s, i + 1);
            if (dash < s.size() && s[dash] == U'-') {
                const std::size_t next = skipSpaces(s, dash + 1);
                if (next < s.size() && isDigit(s[next])) {
                    out += s[i];
                    out += U'-';
                    out += s[next];
                    i = next + 1;
                    continue;
                }
            }
        }
        out += s[i++];
    }
    return out;
}

// Length of the unit at `at` that may follow a number ("300 w" -> "300w"), or 0.
std::size_t unitAt(const std::u32string &s, std::size_t at)
{
    static constexpr std::array<std::u32string_view, 12> units{U"%", U"w", U"bpm", U"rpm", U"km",  U"m",
                                                               U"min", U"sec", U"s",  U"h",   U"'", U"\""};
    for (const auto unit : units) {
        if (s.compare(at, unit.size(), unit) != 0)
            continue;
        const bool letters = unit.front() >= U'a' && unit.front() <= U'z';
        const std::size_t end = at + unit.size();
        if (letters && end < s.size() && isWordChar(s[end]))
            continue;
        return unit.size();
    }
    return 0;
}

std::u32string joinUnits(const std::u32string &s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        out += s[i];
        if (isDigit(s[i]) && i + 1 < s.size() && isSpace(s[i + 1])) {
            const std::size_t unit = skipSpaces(s, i + 1);
            if (unit < s.size() && unitAt(s, unit) > 0) {
                i = unit;
                continue;
            }
        }
        ++i;
    }
    return out;
}

std::u32string joinAt(const std::u32string &s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        out += s[i];
        i = s[i] == U'@' ? skipSpaces(s, i + 1) : i + 1;
    }
    return out;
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
        if (!value || !(*value >= 0))
            return std::nullopt;
        parts.push_back(*value);
        if (parts.size() > 3)
            return std::nullopt;
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    if (parts.size() == 2)
        return Length{Length::Kind::duration, parts[0] * 60 + parts[1]};
    if (parts.size() == 3)
        return Length{Length::Kind::duration, parts[0] * 3600 + parts[1] * 60 + parts[2]};
    return std::nullopt;
}

// Pairs of a number and a unit, summed: "1h30min", "2'30\"".
std::optional<double> compoundDuration(std::string_view token)
{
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
                total += *value * seconds;
                i += unit.size();
                found = true;
                break;
            }
        }
        if (!found)
            return std::nullopt;
    } while (i < token.size());
    return total;
}

} // namespace

std::string normalize(std::string_view lowered)
{
    auto s = codePoints(lowered);
    replaceCharacters(s);
    return utf8(joinAt(joinUnits(joinRanges(s))));
}

std::vector<std::string> tokens(std::string_view body)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ' ' || body[i] == '\t') {
            if (i > start)
                out.emplace_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::optional<Length> parseLength(std::string_view token)
{
    if (token == "open")
        return Length{};
    if (token.find(':') != std::string_view::npos)
        return clockTime(token);
    if (token.ends_with("km")) {
        if (const auto km = number(token.substr(0, token.size() - 2)))
            return Length{Length::Kind::distance, *km * 1000};
    }
    if (token.ends_with("m") && !token.ends_with("min")) {
        if (const auto m = number(token.substr(0, token.size() - 1)))
            return Length{Length::Kind::distance, *m};
    }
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
        return Range{*v, *v, 1};
    }
    if (s.find('-', dash + 1) != std::string_view::npos)
        return std::nullopt;
    const auto lo = number(s.substr(0, dash));
    const auto hi = number(s.substr(dash + 1));
    if (!lo || !hi || !std::isfinite(*lo) || !std::isfinite(*hi))
        return std::nullopt;
    return Range{*lo, *hi, 2};
}

} // namespace taldo::core::WorkoutText::lexer
