#include "core/structure/WorkoutText.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Text.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace taldo::core::WorkoutText {

namespace {

using text::trimmed;

[[noreturn]] void fail(std::string message) { throw StructureError(std::move(message)); }

bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

// ---- normalisation of a step body -------------------------------------------------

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

// ---- lengths ------------------------------------------------------------------

struct Length {
    enum class Kind { duration, distance, open } kind = Kind::open;
    double value = 0;
};

std::optional<double> number(std::string_view s) { return text::parseDecimal(s); }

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

std::optional<Length> parseLength(std::string_view token)
{
    if (token == "open")
        return Length{};
    if (token.find(':') != std::string_view::npos)
        return clockTime(token);
    if (endsWith(token, "km")) {
        if (const auto km = number(token.substr(0, token.size() - 2)))
            return Length{Length::Kind::distance, *km * 1000};
    }
    if (endsWith(token, "m") && !endsWith(token, "min")) {
        if (const auto m = number(token.substr(0, token.size() - 1)))
            return Length{Length::Kind::distance, *m};
    }
    if (const auto seconds = compoundDuration(token))
        return Length{Length::Kind::duration, *seconds};
    return std::nullopt;
}

// ---- values and ranges --------------------------------------------------------------

struct Range {
    double lo = 0;
    double hi = 0;
    std::size_t parts = 0;
};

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

Range range(std::string_view s, std::string_view label)
{
    if (auto r = readRange(s))
        return *r;
    fail("'" + std::string(s) + "' no es un valor ni un rango válido para " + std::string(label));
}

std::string_view dropSuffix(std::string_view s, std::string_view suffix)
{
    return s.ends_with(suffix) ? s.substr(0, s.size() - suffix.size()) : s;
}

// ---- one step -----------------------------------------------------------------------

std::optional<std::string> trimmedPart(std::string_view s)
{
    const auto t = trimmed(s);
    return t.empty() ? std::nullopt : std::optional<std::string>(t);
}

std::optional<StepKind> kindWord(std::string_view word)
{
    if (word == "free" || word == "libre")
        return StepKind::free;
    if (word == "warmup" || word == "warm-up")
        return StepKind::warmup;
    if (word == "rest")
        return StepKind::rest;
    if (word == "cooldown" || word == "cool-down")
        return StepKind::cooldown;
    if (word == "work")
        return StepKind::work;
    return std::nullopt;
}

LocalStep parseStep(std::string_view line)
{
    std::string_view before = line;
    std::optional<std::string> notes;
    if (const auto at = line.find("//"); at != std::string_view::npos) {
        notes = trimmedPart(line.substr(at + 2));
        before = line.substr(0, at);
    }
    std::string_view body = before;
    std::optional<std::string> name;
    if (const auto at = before.find("--"); at != std::string_view::npos) {
        name = trimmedPart(before.substr(at + 2));
        body = before.substr(0, at);
    }
    if (notes && notes->find("//") != std::string::npos)
        fail("las notas no pueden contener '//'");

    const auto words = tokens(normalize(text::lowercased(trimmed(body))));
    if (words.empty())
        fail("un paso necesita una duración o una distancia");

    LocalStep step{.kind = StepKind::work, .name = std::move(name), .notes = std::move(notes)};
    const auto length = parseLength(words[0]);
    if (!length)
        fail("'" + words[0] + "' no es una duración ni una distancia (10', 30\", 1:30, 1h, 5km, 800m, open)");
    if (length->kind == Length::Kind::duration)
        step.duration_s = length->value;
    else if (length->kind == Length::Kind::distance)
        step.distance_m = length->value;
    const StepKind defaultKind = length->kind == Length::Kind::open ? StepKind::free : StepKind::work;

    std::optional<StepKind> kind;
    bool allOut = false;
    std::size_t i = 1;
    const auto value = [&](const std::string &word) -> const std::string & {
        if (i + 1 >= words.size())
            fail("falta el valor de '" + word + "'");
        return words[++i];
    };
    const auto setTarget = [&](Target target, std::optional<Ramp> ramp = std::nullopt) {
        if (step.target)
            fail("un paso tiene un solo objetivo");
        step.target = std::move(target);
        step.ramp = ramp;
    };

    for (; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "hr" || word == "fc") {
            const std::string_view v = value(word);
            const bool percent = v.ends_with("%");
            const auto r = range(percent ? dropSuffix(v, "%") : dropSuffix(v, "bpm"), word);
            setTarget({TargetType::hr, r.lo, r.hi, percent ? "pct_lthr" : "bpm"});
        } else if (word == "hrmax" || word == "fcmax") {
            const std::string_view v = value(word);
            if (!v.ends_with("%"))
                fail("'" + word + "' lleva un porcentaje, por ejemplo hrmax 85-90%");
            const auto r = range(dropSuffix(v, "%"), word);
            setTarget({TargetType::hr, r.lo, r.hi, "pct_hr_max"});
        } else if (word == "rpe") {
            const auto r = range(value(word), word);
            setTarget({TargetType::rpe, r.lo, r.hi, "rpe"});
        } else if (word == "rampa" || word == "ramp") {
            const std::string_view v = value(word);
            const bool percent = v.ends_with("%");
            const auto r = percent || v.ends_with("w") ? readRange(v.substr(0, v.size() - 1)) : std::nullopt;
            if (!r || r->parts != 2)
                fail("una rampa va de una potencia a otra, por ejemplo rampa 60-95%");
            setTarget({TargetType::power, std::min(r->lo, r->hi), std::max(r->lo, r->hi), percent ? "pct_ftp" : "w"},
                      Ramp{r->lo, r->hi});
        } else if (word == "pace" || word == "css") {
            const std::string_view v = value(word);
            const bool percent = v.ends_with("%");
            const auto r = range(dropSuffix(v, "%"), word);
            const bool pace = word == "pace";
            std::string unit = percent ? (pace ? "pct_threshold_speed" : "pct_css_speed") : value(word);
            setTarget({pace ? TargetType::pace : TargetType::css, r.lo, r.hi, std::move(unit)});
        } else if (const auto k = kindWord(word)) {
            kind = *k;
        } else if (word == "all-out" || word == "allout") {
            allOut = true;
        } else if (word == "sin-erg" || word == "no-erg") {
            step.control = Control::free;
        } else if (word == "erg") {
            step.control = Control::erg;
        } else if (word.starts_with("@")) {
            const auto r = range(dropSuffix(std::string_view(word).substr(1), "rpm"), "cadencia");
            step.cadence = CadenceRange{r.lo, r.hi};
        } else if (word.ends_with("%") || word.ends_with("w")) {
            const auto r = readRange(std::string_view(word).substr(0, word.size() - 1));
            if (!r)
                fail("no se entiende '" + word + "'");
            setTarget({TargetType::power, r->lo, r->hi, word.ends_with("%") ? "pct_ftp" : "w"});
        } else {
            fail("no se entiende '" + word + "'");
        }
    }

    if (allOut) {
        if (step.notes && *step.notes != allOutNote)
            fail("un paso all-out no lleva otras notas");
        step.notes = std::string(allOutNote);
    }
    step.kind = kind.value_or(defaultKind);
    StructureValidator::validateStep(step);
    return step;
}

// ---- repeats and lines -----------------------------------------------------------------

struct Header {
    std::int64_t times = 0;
    std::string_view rest;
};

std::optional<Header> repeatHeader(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    if (i == 0)
        return std::nullopt;
    const auto times = text::parseInteger(line.substr(0, i));
    if (!times)
        return std::nullopt;
    while (i < line.size() && line[i] == ' ')
        ++i;
    if (i < line.size() && (line[i] == 'x' || line[i] == 'X'))
        i += 1;
    else if (line.substr(i).starts_with("\u00D7"))
        i += 2;
    else
        return std::nullopt;
    if (i < line.size() && line[i] != ' ' && line[i] != '(')
        return std::nullopt;
    return Header{*times, trimmed(line.substr(i))};
}

struct OpenBlock {
    std::int64_t times = 0;
    std::int64_t headerLine = 0;
    std::vector<LocalStep> steps;
};

// Runs `f`, giving `line` to an error that has none.
template <class F>
auto atLine(std::int64_t line, F f)
{
    try {
        return f();
    } catch (StructureError &e) {
        if (!e.line())
            e.setLine(line);
        throw;
    }
}

std::vector<LocalStep> oneLineRepeat(std::string_view rest)
{
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')')
        rest = rest.substr(1, rest.size() - 2);
    std::vector<LocalStep> steps;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        if (slash == std::string_view::npos)
            slash = rest.size();
        const auto piece = trimmed(rest.substr(start, slash - start));
        if (!piece.empty())
            steps.push_back(parseStep(piece));
        start = slash + 1;
    }
    return steps;
}

} // namespace

LocalStructure parse(std::string_view text)
{
    LocalStructure out;
    std::optional<OpenBlock> block;
    std::int64_t lineNumber = 0;
    std::size_t pos = 0;
    bool more = true;
    while (more) {
        ++lineNumber;
        const std::size_t feed = text.find('\n', pos);
        more = feed != std::string_view::npos;
        std::string_view line = text.substr(pos, more ? feed - pos : std::string_view::npos);
        pos = more ? feed + 1 : text.size();

        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty())
            continue;

        if (line == ")") {
            if (!block)
                throw StructureError("hay un ')' sin repetición abierta", lineNumber);
            atLine(block->headerLine, [&] {
                StructureValidator::validateRepeat(block->times, static_cast<std::int64_t>(block->steps.size()));
            });
            out.items.push_back(LocalItem::repeat(block->times, std::move(block->steps)));
            block.reset();
        } else if (const auto header = repeatHeader(line)) {
            if (block)
                throw StructureError("una repetición no puede contener otra repetición", lineNumber);
            if (header->rest == "(") {
                block = OpenBlock{header->times, lineNumber, {}};
            } else {
                atLine(lineNumber, [&] {
                    auto steps = oneLineRepeat(header->rest);
                    StructureValidator::validateRepeat(header->times, static_cast<std::int64_t>(steps.size()));
                    out.items.push_back(LocalItem::repeat(header->times, std::move(steps)));
                });
            }
        } else {
            auto step = atLine(lineNumber, [&] { return parseStep(line); });
            if (block)
                block->steps.push_back(std::move(step));
            else
                out.items.push_back(LocalItem::step(std::move(step)));
        }
    }
    if (block)
        throw StructureError("la repetición no se cierra con ')'", block->headerLine);
    StructureValidator::validate(out);
    return out;
}

} // namespace taldo::core::WorkoutText
