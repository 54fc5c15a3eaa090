/*
 * Turns workout text into a validated LocalStructure, or throws StructureError with a Spanish
 * message. parse walks the text line by line, drops what follows '#', and takes each remaining
 * line as a closing bracket, a repeat header or a step. parseStep reads one step from the lexer's
 * tokens, for plain lines, block lines and the pieces of a one-line repeat alike. An open block
 * gathers its steps until its ')' and then goes into Items as one item; Items also decides whether
 * steps are still read or only counted. Helpers throw without a line number, and atLine adds it on
 * the way out.
 */
#include "core/structure/WorkoutText.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/structure/WorkoutTextLexer.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

#include <array>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace taldo::core::WorkoutText {

namespace {

using namespace lexer;
using text::trimmed;

// Being noreturn lets range() and the branches below end in a call to it without returning a
// value. The error carries no line; atLine supplies one.
[[noreturn]] void fail(std::string message) { throw StructureError(std::move(message)); }

// ---- values --------------------------------------------------------------------------

Range range(std::string_view s, std::string_view label)
{
    if (auto r = readRange(s))
        return *r;
    fail("'" + text::excerpt(s) + "' no es un valor ni un rango válido para " + std::string(label));
}

std::string_view dropSuffix(std::string_view s, std::string_view suffix)
{
    return s.ends_with(suffix) ? s.substr(0, s.size() - suffix.size()) : s;
}

// ---- one step -----------------------------------------------------------------------

std::optional<std::string> trimmedPart(std::string_view s)
{
    // A marker followed only by blanks gives no name or note at all, rather than an empty one.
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
    // Notes are cut off before the name is looked for, so a "--" inside the notes stays there:
    // "10' -- a // b -- c" gives the name "a" and the notes "b -- c".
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

    // Only the body is lower-cased; name and notes keep their case. The tokens are views into this
    // string, so it has to outlive every use of `words`.
    const std::string normalized = normalize(text::lowercased(trimmed(body)));
    Tokens words(normalized);
    const auto first = words.next();
    if (!first)
        fail("un paso necesita una duración o una distancia");

    LocalStep step{.kind = StepKind::work, .name = std::move(name), .notes = std::move(notes)};
    const auto length = parseLength(*first);
    if (!length)
        fail("'" + text::excerpt(*first) +
             "' no es una duración ni una distancia (10', 30\", 1:30, 1h, 5km, 800m, open)");
    if (length->kind == Length::Kind::duration)
        step.duration_s = length->value;
    else if (length->kind == Length::Kind::distance)
        step.distance_m = length->value;
    // "open" with no kind word becomes a free step; a timed or measured one becomes work.
    const StepKind defaultKind = length->kind == Length::Kind::open ? StepKind::free : StepKind::work;

    std::optional<StepKind> kind;
    bool allOut = false;
    // Takes the next token whatever it is, so in "hr erg" the word "erg" is read as the heart rate
    // and refused by range().
    const auto value = [&](std::string_view word) {
        const auto v = words.next();
        if (!v)
            fail("falta el valor de '" + std::string(word) + "'");
        return *v;
    };
    // Every target goes through here, which is what holds a step to one target. The ramp is set
    // together with its target, so a ramp cannot end up beside a target of another type.
    const auto setTarget = [&](Target target, std::optional<Ramp> ramp = std::nullopt) {
        if (step.target)
            fail("un paso tiene un solo objetivo");
        step.target = std::move(target);
        step.ramp = ramp;
    };

    while (const auto next = words.next()) {
        const std::string_view word = *next;
        if (word == "hr" || word == "fc") {
            const std::string_view v = value(word);
            // The percent sign picks the unit: "hr 85-90%" is stored as 85 to 90 pct_lthr, while
            // "hr 150bpm" and "hr 150" both give 150 bpm.
            const bool percent = v.ends_with("%");
            const auto r = range(percent ? dropSuffix(v, "%") : dropSuffix(v, "bpm"), word);
            setTarget({TargetType::hr, r.lo, r.hi, percent ? "pct_lthr" : "bpm"});
        } else if (word == "hrmax" || word == "fcmax") {
            const std::string_view v = value(word);
            if (!v.ends_with("%"))
                fail("'" + std::string(word) + "' lleva un porcentaje, por ejemplo hrmax 85-90%");
            const auto r = range(dropSuffix(v, "%"), word);
            setTarget({TargetType::hr, r.lo, r.hi, "pct_hr_max"});
        } else if (word == "rpe") {
            const auto r = range(value(word), word);
            setTarget({TargetType::rpe, r.lo, r.hi, "rpe"});
        } else if (word == "rampa" || word == "ramp") {
            const std::string_view v = value(word);
            const bool percent = v.ends_with("%");
            // The last character is cut only after it is known to be '%' or 'w'. A single value
            // has one part and is refused below, since a ramp needs both ends.
            const auto r = percent || v.ends_with("w") ? readRange(v.substr(0, v.size() - 1)) : std::nullopt;
            if (!r || r->parts != 2)
                fail("una rampa va de una potencia a otra, por ejemplo rampa 60-95%");
            // The target holds the ends in rising order and the Ramp holds them as written: 95-60%
            // gives a target of 60 to 95 and a ramp from 95 to 60.
            setTarget({TargetType::power, std::min(r->lo, r->hi), std::max(r->lo, r->hi), percent ? "pct_ftp" : "w"},
                      Ramp{r->lo, r->hi});
        } else if (word == "pace" || word == "css") {
            const std::string_view v = value(word);
            const bool percent = v.ends_with("%");
            const auto r = range(dropSuffix(v, "%"), word);
            const bool pace = word == "pace";
            // A percentage fixes the unit by itself. Otherwise a second token is consumed as the
            // unit and passed on as it stands, so the number has to be read before this line.
            std::string unit(percent ? (pace ? "pct_threshold_speed" : "pct_css_speed") : value(word));
            setTarget({pace ? TargetType::pace : TargetType::css, r.lo, r.hi, std::move(unit)});
        } else if (const auto k = kindWord(word)) {
            // Kept apart from the step until the end, so that an explicit kind replaces the
            // default wherever it stands; of several kind words the last one counts.
            kind = *k;
        } else if (word == "all-out" || word == "allout") {
            allOut = true;
        } else if (word == "sin-erg" || word == "no-erg") {
            step.control = Control::free;
        } else if (word == "erg") {
            step.control = Control::erg;
        } else if (word.starts_with("@")) {
            // "@85-95rpm" gives a cadence of 85 to 95; the "rpm" may be left out.
            const auto r = range(dropSuffix(word.substr(1), "rpm"), "cadencia");
            step.cadence = CadenceRange{r.lo, r.hi};
        } else if (word.ends_with("%") || word.ends_with("w")) {
            // Power has no keyword of its own, only its ending: "250w" is stored in w and "88-94%"
            // in pct_ftp.
            const auto r = readRange(word.substr(0, word.size() - 1));
            if (!r)
                fail("no se entiende '" + text::excerpt(word) + "'");
            setTarget({TargetType::power, r->lo, r->hi, word.ends_with("%") ? "pct_ftp" : "w"});
        } else {
            fail("no se entiende '" + text::excerpt(word) + "'");
        }
    }

    // All-out has no field in the step; it is stored as a fixed note, which the printer turns back
    // into the word. Typing that same note as well is accepted, but any other note would be
    // overwritten and is refused.
    if (allOut) {
        if (step.notes && *step.notes != allOutNote)
            fail("un paso all-out no lleva otras notas");
        step.notes = std::string(allOutNote);
    }
    step.kind = kind.value_or(defaultKind);
    // Validation comes last because it needs the finished step, with its kind and notes settled.
    StructureValidator::validateStep(step);
    return step;
}

// ---- repeats and lines -----------------------------------------------------------------

struct Header {
    // `rest` is a view into the line given to repeatHeader and must not outlive the text.
    std::int64_t times = 0;
    std::string_view rest;
};

// Gives the count and what follows the multiplication sign. Nothing means the line is not a
// repeat, and parse then reads it as a step, so "10'" and any malformed header get their errors
// from parseStep.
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
    // The × sign takes two bytes in UTF-8, so it moves the index by 2 where a plain x moves it by
    // 1.
    if (i < line.size() && (line[i] == 'x' || line[i] == 'X'))
        i += 1;
    else if (line.substr(i).starts_with("\u00D7"))
        i += 2;
    else
        return std::nullopt;
    // The sign must be followed by a space, a bracket or the end of the line: "4x 5'" and "4x(5')"
    // are repeats, "4x5'" is not.
    if (i < line.size() && line[i] != ' ' && line[i] != '(')
        return std::nullopt;
    return Header{*times, trimmed(line.substr(i))};
}

// The steps of a repeat being read. Once the text is only counted its steps
// are not read, and only their number is kept.
struct RepeatSteps {
    std::int64_t times = 0;
    std::vector<LocalStep> steps;
    // Grows with every step, read or not, so it may exceed steps.size(); the checks use this
    // number.
    std::int64_t count = 0;

    // A repeat past the most steps it may hold is refused at once with the
    // repeat check's error, rather than after the rest of a hostile text.
    void add(std::optional<LocalStep> step)
    {
        if (count == StructureValidator::repeatSteps.hi)
            StructureValidator::validateRepeat(times, count + 1);
        if (step)
            steps.push_back(std::move(*step));
        ++count;
    }
    void check() const { StructureValidator::validateRepeat(times, count); }
    // Moves the steps out, so check() has to run first and this is called once per repeat.
    LocalItem item() { return LocalItem::repeat(times, std::move(steps)); }
};

struct OpenBlock {
    RepeatSteps repeat;
    // Errors about the repeat as a whole, such as a missing ')', point to this line.
    std::int64_t headerLine = 0;
};

// Runs `f`, giving `line` to an error that has none.
template <class F>
auto atLine(std::int64_t line, F f)
{
    try {
        return f();
    } catch (StructureError &e) {
        // A line set further in is more exact and is kept. The bare throw passes on the same
        // exception object with the line now in it.
        if (!e.line())
            e.setLine(line);
        throw;
    }
}

// The pieces of a one-line repeat, read as steps when `read` is set.
RepeatSteps oneLineRepeat(std::int64_t times, std::string_view rest, bool read)
{
    // The brackets are dropped only as a pair: "(1' / 2')" becomes "1' / 2'".
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')')
        rest = rest.substr(1, rest.size() - 2);
    RepeatSteps repeat{times, {}, 0};
    std::size_t start = 0;
    // Every '/' separates, so a piece never holds "//", and the only note a step here can carry is
    // the all-out one. Empty pieces are skipped: "1' / / 2'" gives two steps. After the last piece
    // `start` is size + 1, which ends the loop.
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        if (slash == std::string_view::npos)
            slash = rest.size();
        const auto piece = trimmed(rest.substr(start, slash - start));
        if (!piece.empty())
            repeat.add(read ? std::optional(parseStep(piece)) : std::nullopt);
        start = slash + 1;
    }
    repeat.check();
    return repeat;
}

// The items of a text as its lines give them. A text with more items than a
// workout may hold is refused whatever its other lines say, so once the
// limit is reached the rest is only counted: its lines are still told apart
// (steps, repeats, brackets) but no step is read, and the refusal states the
// text's real number of items.
class Items {
public:
    // Changes only when an item is added, and a block is added at its ')', so a block's steps are
    // either all read or all counted.
    bool reading() const { return m_count < StructureValidator::maxItems; }
    // Nothing stands for an item that was only counted.
    void add(std::optional<LocalItem> item)
    {
        if (item && reading())
            m_structure.items.push_back(std::move(*item));
        // Counted even when nothing is stored; past the limit this number goes on growing while
        // the stored items stay at maxItems.
        ++m_count;
    }
    LocalStructure take()
    {
        // The count is checked first because the stored structure never exceeds maxItems, so
        // validate alone could not notice the surplus.
        StructureValidator::validateItemCount(m_count);
        StructureValidator::validate(m_structure);
        return std::move(m_structure);
    }

private:
    LocalStructure m_structure;
    std::int64_t m_count = 0;
};

} // namespace

LocalStructure parse(std::string_view text)
{
    Items items;
    std::optional<OpenBlock> block;
    std::int64_t lineNumber = 0;
    std::size_t pos = 0;
    bool more = true;
    while (more) {
        // Blank and comment lines count too, so reported numbers match the lines the user sees.
        ++lineNumber;
        const std::size_t feed = text.find('\n', pos);
        more = feed != std::string_view::npos;
        std::string_view line = text.substr(pos, more ? feed - pos : std::string_view::npos);
        pos = more ? feed + 1 : text.size();

        // A '#' cuts the line wherever it stands, even inside a name or notes.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trimmed(line);
        if (line.empty())
            continue;

        if (line == ")") {
            if (!block)
                throw StructureError("hay un ')' sin repetición abierta", lineNumber);
            // A wrong number of steps is reported at the header's line, not at the bracket's.
            atLine(block->headerLine, [&] { block->repeat.check(); });
            items.add(block->repeat.item());
            block.reset();
        } else if (const auto header = repeatHeader(line)) {
            // Applies to one-line repeats inside a block as well as to nested blocks.
            if (block)
                throw StructureError("una repetición no puede contener otra repetición", lineNumber);
            // A lone "(" opens a block that later lines fill; anything else after the sign is a
            // whole repeat on this line.
            if (header->rest == "(") {
                block = OpenBlock{RepeatSteps{header->times, {}, 0}, lineNumber};
            } else {
                auto repeat = atLine(
                    lineNumber, [&] { return oneLineRepeat(header->times, header->rest, items.reading()); });
                items.add(repeat.item());
            }
        } else {
            // Stays empty when the text is only being counted; the block or Items then counts it
            // without storing a step.
            std::optional<LocalStep> step;
            if (items.reading())
                step = atLine(lineNumber, [&] { return parseStep(line); });
            // Two separate atLine calls: a bad step is reported at its own line, one step too many
            // at the repeat's header.
            if (block)
                atLine(block->headerLine, [&] { block->repeat.add(std::move(step)); });
            else if (step)
                items.add(LocalItem::step(std::move(*step)));
            else
                items.add(std::nullopt);
        }
    }
    if (block)
        throw StructureError("la repetición no se cierra con ')'", block->headerLine);
    return items.take();
}

} // namespace taldo::core::WorkoutText
