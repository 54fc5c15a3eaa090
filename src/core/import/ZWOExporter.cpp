/*
 * Builds the ZWO text of a library workout by appending strings in the order of its items. write()
 * does the work and render() keeps only its text: a step goes through element(), a repeat through
 * intervals() when it fits one IntervalsT line, and is otherwise unrolled pass by pass. Attributes
 * are gathered as name and value pairs before they are written, while free text goes through
 * escape().
 */
#include "core/import/ZWOExporter.h"

#include "core/support/RecordCoding.h"
#include "core/support/Utf8.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <cmath>
#include <vector>

namespace taldo::core {

namespace {

// The name is a view, so it must outlive the list; the names used here are string literals.
struct Attr {
    std::string_view name;
    std::string value;
};
using Attrs = std::vector<Attr>;

// The characters XML 1.0 allows in a document.
bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The target only when it is power in percent of FTP; power in watts gives nothing, as does a step
// without a target.
std::optional<Target> pctPower(const LocalStep &step)
{
    if (step.target && step.target->type == TargetType::power && step.target->unit == "pct_ftp")
        return step.target;
    return std::nullopt;
}

// Percent of FTP as a fraction, kept to six decimals.
std::string frac(double percent) { return ZWOExporter::num(roundHalfAwayFromZero(percent / 100 * 1'000'000) / 1'000'000); }

Attrs cadenceAttrs(const std::optional<CadenceRange> &cadence)
{
    if (!cadence)
        return {};
    // Equal ends collapse into one attribute: 90 to 90 gives Cadence="90", while 85 to 95 gives
    // CadenceLow and CadenceHigh.
    if (cadence->lo == cadence->hi)
        return {{"Cadence", ZWOExporter::num(cadence->lo)}};
    return {{"CadenceLow", ZWOExporter::num(cadence->lo)}, {"CadenceHigh", ZWOExporter::num(cadence->hi)}};
}

// Values are not escaped here, so callers may pass only formatted numbers; free text has to go
// through escape() first.
void appendAttrs(std::string &out, const Attrs &attrs)
{
    for (const auto &a : attrs) {
        out += ' ';
        out += a.name;
        out += "=\"";
        out += a.value;
        out += '"';
    }
}

std::string tag(std::string_view name, const Attrs &attrs, const std::optional<std::string> &notes)
{
    std::string out = "        <";
    out += name;
    appendAttrs(out, attrs);
    if (!notes || notes->empty())
        return out + "/>\n";
    out += ">\n            <textevent timeoffset=\"0\" message=\"" + ZWOExporter::escape(*notes) + "\"/>\n        </";
    out += name;
    return out + ">\n";
}

// The one rule for both the file and what is told of it: a step is written
// as a FreeRide block unless ZWO can hold its power (in percent of FTP, over
// a time, under the trainer's control), and a target dropped so is counted.
bool freeRide(const LocalStep &step) { return step.control == Control::free || !pctPower(step) || !step.duration_s; }

std::string element(const LocalStep &step, std::int64_t &lostTargets)
{
    Attrs attrs;
    if (step.duration_s)
        attrs.push_back({"Duration", ZWOExporter::num(*step.duration_s)});
    const Attrs cadence = cadenceAttrs(step.cadence);
    if (freeRide(step)) {
        // A step that had no target to begin with loses nothing and is not counted.
        if (step.target)
            ++lostTargets;
        attrs.insert(attrs.end(), cadence.begin(), cadence.end());
        return tag("FreeRide", attrs, step.notes);
    }
    // Past the freeRide() branch both the percent target and the duration are known to be present,
    // so the target is dereferenced unchecked.
    const auto target = pctPower(step);
    // Without a ramp, a range goes out as its midpoint: 88 to 92 percent becomes 90, written as
    // 0.9.
    const double from = step.ramp ? step.ramp->from : (target->lo + target->hi) * 0.5;
    const double to = step.ramp ? step.ramp->to : (target->lo + target->hi) * 0.5;
    std::string_view name;
    // These two carry a pair even when the power is held, both halves then being equal. PowerLow
    // is the starting power, not the smaller one: a cooldown from 75 to 50 percent gets PowerLow
    // 0.75 and PowerHigh 0.5.
    if (step.kind == StepKind::warmup || step.kind == StepKind::cooldown) {
        name = step.kind == StepKind::warmup ? "Warmup" : "Cooldown";
        attrs.push_back({"PowerLow", frac(from)});
        attrs.push_back({"PowerHigh", frac(to)});
    } else if (!step.ramp) {
        name = "SteadyState";
        attrs.push_back({"Power", frac(from)});
    } else {
        name = "Ramp";
        attrs.push_back({"PowerLow", frac(from)});
        attrs.push_back({"PowerHigh", frac(to)});
    }
    attrs.insert(attrs.end(), cadence.begin(), cadence.end());
    return tag(name, attrs, step.notes);
}

// True when one power, one cadence and a duration say all there is to say of the step. Notes rule
// it out because intervals() writes none, and unequal ends because it writes only the lower one.
bool steadyInterval(const LocalStep &step)
{
    const auto target = pctPower(step);
    return !step.ramp && step.control != Control::free && !step.notes && step.duration_s && target &&
           target->lo == target->hi && (!step.cadence || step.cadence->lo == step.cadence->hi);
}

std::optional<std::string> intervals(std::int64_t times, const std::vector<LocalStep> &steps)
{
    // The order must be work, then rest, because ZWOReader gives the two halves of an IntervalsT
    // those kinds. Anything else returns nothing, and the caller unrolls the repeat.
    if (steps.size() != 2 || steps[0].kind != StepKind::work || steps[1].kind != StepKind::rest ||
        !steadyInterval(steps[0]) || !steadyInterval(steps[1]))
        return std::nullopt;
    const LocalStep &on = steps[0];
    const LocalStep &off = steps[1];
    Attrs attrs{{"Repeat", std::to_string(times)},
                {"OnDuration", ZWOExporter::num(*on.duration_s)},
                {"OffDuration", ZWOExporter::num(*off.duration_s)},
                {"OnPower", frac(on.target->lo)},
                {"OffPower", frac(off.target->lo)}};
    if (on.cadence)
        attrs.push_back({"Cadence", ZWOExporter::num(on.cadence->lo)});
    if (off.cadence)
        attrs.push_back({"CadenceResting", ZWOExporter::num(off.cadence->lo)});
    std::string out = "        <IntervalsT";
    appendAttrs(out, attrs);
    return out + "/>\n";
}

} // namespace

std::string ZWOExporter::escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = utf8::decodeAt(text, at);
        const std::string_view bytes = text.substr(at, length);
        // Advancing before the checks lets undecodable bytes and forbidden characters be skipped
        // without stalling the loop.
        at += length;
        if (!c || !xmlChar(*c))
            continue;
        switch (*c) {
        case U'&': out += "&amp;"; break;
        case U'<': out += "&lt;"; break;
        case U'>': out += "&gt;"; break;
        case U'"': out += "&quot;"; break;
        case U'\t': out += "&#9;"; break;
        case U'\n': out += "&#10;"; break;
        case U'\r': out += "&#13;"; break;
        default: out += bytes; break;
        }
    }
    return out;
}

std::string ZWOExporter::num(double value)
{
    // The size limit keeps the cast within the range of int64, and infinity fails it. So 300.0
    // gives "300", while 0.85 goes to the shortest form.
    if (value == roundHalfAwayFromZero(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<std::int64_t>(value));
    return text::shortest(value);
}

std::string ZWOExporter::render(const LibraryWorkout &workout, std::string_view author)
{
    return write(workout, author).text;
}

ZWOExporter::Written ZWOExporter::write(const LibraryWorkout &workout, std::string_view author)
{
    Written written;
    std::string &out = written.text;
    out = "<workout_file>\n";
    out += "    <author>" + escape(author) + "</author>\n";
    out += "    <name>" + escape(workout.name) + "</name>\n";
    out += "    <description>" + escape(workout.description) + "</description>\n";
    out += "    <sportType>bike</sportType>\n";
    out += "    <workout>\n";
    for (const auto &item : workout.structure.items) {
        if (const LocalStep *step = item.asStep()) {
            out += element(*step, written.lostTargets);
            continue;
        }
        const Repeat &repeat = *item.asRepeat();
        // A repeat played no times writes nothing (an IntervalsT of 0 would not read back).
        if (repeat.times < 1)
            continue;
        // This path leaves lostTargets alone: steadyInterval() accepts only steps whose target the
        // file can hold.
        if (const auto line = intervals(repeat.times, repeat.steps)) {
            out += *line;
            continue;
        }
        // The athlete wrote each step of the repeat once: a lost target is
        // told once, however many blocks it was written as.
        for (std::int64_t pass = 0; pass < repeat.times; ++pass) {
            // Each pass counts afresh and only the first is added: a heart-rate step repeated 3
            // times gives three FreeRide blocks but one lost target.
            std::int64_t lostInPass = 0;
            for (const auto &step : repeat.steps)
                out += element(step, lostInPass);
            if (pass == 0)
                written.lostTargets += lostInPass;
        }
    }
    out += "    </workout>\n";
    out += "</workout_file>\n";
    return written;
}

} // namespace taldo::core
