/*
 * Writes a LocalStructure as the text that the parser reads, one line per step, with repeats as a
 * header line, indented steps and a closing bracket. For each step, line() joins the words for
 * length, target, cadence and the rest, and all of its numbers go through number(), which avoids
 * exponents. render does not look for names or notes that would break the line format;
 * checkRenderable does that separately and throws StructureError, so it belongs before render when
 * the text must read back.
 */
#include "core/structure/WorkoutText.h"

#include "core/structure/StructureError.h"
#include "core/support/RecordCoding.h"
#include "core/support/Text.h"

#include <cmath>
#include <vector>

namespace taldo::core::WorkoutText {

namespace {

// Rewrites "1.2345e+20" or "1e-05" without the exponent; the digits are
// unchanged, so the text still reads back as the same double.
std::string withoutExponent(const std::string &s)
{
    // Moves the decimal point through the bare digits. "1.2345e+20" has digits 12345 and its point
    // at 1 + 20 = 21, so 16 zeros follow; "1e-05" has its point at 1 - 5 = -4, which gives "0.",
    // four zeros and the 1.
    const auto e = s.find_first_of("eE");
    if (e == std::string::npos)
        return s;
    std::string mantissa = s.substr(0, e);
    const int exponent = std::stoi(s.substr(e + 1));
    std::string sign;
    // The sign is set aside so that the point's position counts digits only.
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    const auto point = mantissa.find('.');
    std::string digits = mantissa;
    long pointAt = static_cast<long>(mantissa.size());
    if (point != std::string::npos) {
        digits.erase(point, 1);
        pointAt = static_cast<long>(point);
    }
    pointAt += exponent;
    const auto count = static_cast<long>(digits.size());
    if (pointAt <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    if (pointAt >= count)
        return sign + digits + std::string(static_cast<std::size_t>(pointAt - count), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(pointAt)) + "." +
           digits.substr(static_cast<std::size_t>(pointAt));
}

std::string number(double x)
{
    // Whole values below 1e15 fit the integer exactly and print without a decimal point. The bound
    // also keeps infinity, which equals its own truncation, away from the cast.
    if (x == std::trunc(x) && std::fabs(x) < 1e15)
        return std::to_string(static_cast<std::int64_t>(x));
    if (!std::isfinite(x))
        return text::shortest(x);
    return withoutExponent(text::shortest(x));
}

// Picks the shortest exact form: 45 gives 45", 600 gives 10', 90 gives 1:30. Minutes are not
// turned into hours, so 3661 gives 61:01.
std::string duration(double s)
{
    const std::string seconds = number(s) + "\"";
    // Written as a negation so that NaN also takes the seconds form.
    if (!(s >= 60))
        return seconds;
    if (std::fmod(s, 60) == 0)
        return number(s / 60) + "'";
    const double m = std::floor(s / 60);
    const double r = s - 60 * m;
    // Far beyond any real workout the subtraction can lose the remainder;
    // the seconds form always reads back exactly.
    if (!(r >= 0 && r < 60) || m * 60 + r != s)
        return seconds;
    // Seconds below ten are padded, so 65 prints as 1:05.
    return number(m) + ":" + (r < 10 ? "0" : "") + number(r);
}

// Kilometres are used only for whole thousands: 5000 gives 5km, 5500 gives 5500m. A step with
// neither duration nor distance is open.
std::string length(const LocalStep &step)
{
    if (step.duration_s)
        return duration(*step.duration_s);
    if (!step.distance_m)
        return "open";
    const double d = *step.distance_m;
    if (d >= 1000 && std::fmod(d, 1000) == 0)
        return number(d / 1000) + "km";
    return number(d) + "m";
}

std::string valueText(double lo, double hi) { return lo == hi ? number(lo) : number(lo) + "-" + number(hi); }

std::string targetText(const Target &t, const std::optional<Ramp> &ramp)
{
    const std::string v = valueText(t.lo, t.hi);
    // For pace and css a percentage prints only the sign, since the parser gets the full unit back
    // from the keyword; other units are written out after a space.
    const auto percentOrUnit = [&] { return t.unit.starts_with("pct_") ? std::string("%") : " " + t.unit; };
    switch (t.type) {
    case TargetType::power: {
        const std::string suffix = t.unit == "pct_ftp" ? "%" : "w";
        // Prints the ramp's own ends because the target holds them sorted, which would lose the
        // direction of a falling ramp.
        if (ramp)
            return "rampa " + number(ramp->from) + "-" + number(ramp->to) + suffix;
        return v + suffix;
    }
    case TargetType::hr:
        if (t.unit == "pct_lthr")
            return "hr " + v + "%";
        if (t.unit == "pct_hr_max")
            return "hrmax " + v + "%";
        // Needs no unit: the parser takes a heart rate without a percent sign as bpm.
        return "hr " + v;
    case TargetType::pace:
        return "pace " + v + percentOrUnit();
    case TargetType::css:
        return "css " + v + percentOrUnit();
    case TargetType::rpe:
        return "rpe " + v;
    }
    return v;
}

// The length comes first because the parser takes the first token as the length. Name and notes
// close the line in this order, since everything after "//" is read as notes.
std::string line(const LocalStep &step)
{
    std::vector<std::string> parts{length(step)};
    if (step.target)
        parts.push_back(targetText(*step.target, step.ramp));
    if (step.cadence)
        parts.push_back("@" + valueText(step.cadence->lo, step.cadence->hi) + "rpm");
    if (step.kind != StepKind::work)
        parts.emplace_back(toString(step.kind));
    // The fixed all-out note is written as its word and left out of the notes below.
    const bool allOut = step.notes == allOutNote;
    if (allOut)
        parts.emplace_back("all-out");
    if (step.control)
        parts.emplace_back(*step.control == Control::erg ? "erg" : "sin-erg");
    if (step.name)
        parts.push_back("-- " + *step.name);
    if (step.notes && !allOut)
        parts.push_back("// " + *step.notes);
    std::string out;
    for (const auto &p : parts) {
        if (!out.empty())
            out += ' ';
        out += p;
    }
    return out;
}

// These would change how the line is read back: '#' cuts it, "//" starts the notes and a break
// splits it. "--" is allowed, because only the first one on the line separates the name.
bool unwritable(std::string_view s)
{
    static constexpr std::string_view forbidden[] = {"#", "//", "\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    for (const auto f : forbidden)
        if (s.find(f) != std::string_view::npos)
            return true;
    return false;
}

// `item` counts from 1 over the structure's items, not over text lines.
void check(const LocalStep &step, std::size_t item)
{
    const auto refuse = [&](std::string_view subject) {
        throw StructureError("elemento " + std::to_string(item) + ": " + std::string(subject) +
                             " contener '#', '//' ni saltos de línea en el editor de texto");
    };
    if (step.name && unwritable(*step.name))
        refuse("el nombre del paso no puede");
    if (step.notes && unwritable(*step.notes))
        refuse("las notas del paso no pueden");
}

} // namespace

std::string render(const LocalStructure &structure)
{
    std::string out;
    // The break goes before each line but the first, so the text does not end in one.
    const auto add = [&](const std::string &l) {
        if (!out.empty())
            out += '\n';
        out += l;
    };
    for (const auto &item : structure.items) {
        if (const auto *r = item.asRepeat()) {
            add(std::to_string(r->times) + "x (");
            // One step per line leaves room for "//" notes, which a one-line repeat would cut at
            // the slashes. The parser trims the indent.
            for (const auto &step : r->steps)
                add("  " + line(step));
            add(")");
        } else {
            add(line(*item.asStep()));
        }
    }
    return out;
}

void checkRenderable(const LocalStructure &structure)
{
    std::size_t item = 0;
    for (const auto &i : structure.items) {
        ++item;
        // All steps of a repeat are reported under the repeat's own item number.
        if (const auto *r = i.asRepeat()) {
            for (const auto &step : r->steps)
                check(step, item);
        } else {
            check(*i.asStep(), item);
        }
    }
}

} // namespace taldo::core::WorkoutText
