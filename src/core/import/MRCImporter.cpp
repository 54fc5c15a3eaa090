#include "core/import/MRCImporter.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace taldo::core {

namespace {

enum class Section { none, header, data, text };

struct Point {
    double minutes;
    double value;
};

struct Segment {
    double duration, from, to, start;
    std::optional<std::string> notes;
    std::size_t noteCodePoints = 0;
};

const std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string upper(std::string_view s)
{
    // Most lines are ASCII, which needs no full case mapping (and no copy
    // through UTF-16); any other character may map to ASCII letters ("ı" to
    // "I"), so such a line takes the full mapping.
    if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(s);
        for (char &c : out)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

std::string_view trimSpaceTab(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Length of the line break starting at `at`, or 0: LF, CR, CR LF, VT, FF,
// NEL, LS and PS.
std::size_t lineBreakAt(std::string_view s, std::size_t at)
{
    const auto c = static_cast<unsigned char>(s[at]);
    if (c == '\r')
        return at + 1 < s.size() && s[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == 0x0B || c == 0x0C)
        return 1;
    const std::string_view rest = s.substr(at);
    if (rest.starts_with("\xC2\x85"))
        return 2;
    if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
        return 3;
    return 0;
}

// Calls visit(section, line number, line) for every line that is not empty
// once trimmed and does not select a section. Lines are taken one at a time
// from the text: nothing is kept per line.
template <class Visit>
void scan(std::string_view s, Visit &&visit)
{
    Section section = Section::none;
    std::size_t number = 0;
    std::size_t begin = 0;
    for (std::size_t at = 0;;) {
        std::size_t n = 0;
        if (at < s.size()) {
            // Every line break starts with one of these bytes.
            const auto c = static_cast<unsigned char>(s[at]);
            const bool candidate = c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0xC2 || c == 0xE2;
            if (!candidate || (n = lineBreakAt(s, at)) == 0) {
                ++at;
                continue;
            }
        }
        ++number;
        const std::string_view line = trimSpaceTab(s.substr(begin, at - begin));
        if (!line.empty()) {
            if (line.front() == '[') {
                const std::string upperLine = upper(line);
                if (upperLine.starts_with("[COURSE HEADER]"))
                    section = Section::header;
                else if (upperLine.starts_with("[COURSE DATA]"))
                    section = Section::data;
                else if (upperLine.starts_with("[COURSE TEXT]"))
                    section = Section::text;
                else
                    section = Section::none;
            } else {
                visit(section, number, line);
            }
        }
        if (at == s.size())
            return;
        at += n;
        begin = at;
    }
}

std::optional<double> number(std::string_view token)
{
    const auto v = text::parseDecimal(token);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

// The first two tokens of a data line, cut at spaces, tabs and commas.
std::pair<std::string_view, std::string_view> firstTwoTokens(std::string_view line)
{
    std::string_view out[2];
    std::size_t found = 0;
    for (std::size_t at = 0; found < 2 && at < line.size();) {
        const auto begin = line.find_first_not_of(" \t,", at);
        if (begin == std::string_view::npos)
            break;
        const auto end = std::min(line.find_first_of(" \t,", begin), line.size());
        out[found++] = line.substr(begin, end - begin);
        at = end;
    }
    return {out[0], out[1]};
}

// Joins a cue to its segment's notes. Past the length a step's notes may
// have the step is refused whatever follows, so the rest is not kept.
void addCue(Segment &segment, std::string_view cue)
{
    if (segment.noteCodePoints > StructureValidator::maxNotesCodePoints)
        return;
    std::string &notes = segment.notes ? *segment.notes : segment.notes.emplace();
    if (!notes.empty()) {
        notes += " \xC2\xB7 ";
        segment.noteCodePoints += 3;
    }
    notes += cue;
    segment.noteCodePoints += text::codePointCount(cue);
}

std::string withoutExtension(const std::string &fileName)
{
    const auto dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

} // namespace

ImportedWorkout MRCImporter::parse(std::string_view text, WorkoutOrigin origin)
{
    while (text.starts_with(byteOrderMark))
        text.remove_prefix(byteOrderMark.size());

    bool watts = origin == WorkoutOrigin::erg;
    std::string description;
    std::string fileName;
    std::optional<Point> last;
    std::vector<Segment> segments;
    // Every segment, also those past the item limit: such a file is refused
    // whatever the rest holds, so its segments are only counted, for the
    // refusal to state how many there are.
    std::int64_t segmentCount = 0;
    double start = 0;
    bool anyCue = false;

    // First the header and the segments: a segment needs only the point
    // before it.
    scan(text, [&](Section section, std::size_t lineNumber, std::string_view line) {
        switch (section) {
        case Section::header: {
            const std::string upperLine = upper(line);
            if (upperLine.starts_with("MINUTES")) {
                if (upperLine.find("WATTS") != std::string::npos)
                    watts = true;
                else if (upperLine.find("PERCENT") != std::string::npos)
                    watts = false;
            } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
                const std::string key = upper(text::trimmed(line.substr(0, eq)));
                if (key == "DESCRIPTION")
                    description = text::trimmed(line.substr(eq + 1));
                else if (key == "FILE NAME")
                    fileName = text::trimmed(line.substr(eq + 1));
            }
            break;
        }
        case Section::data: {
            const auto [first, second] = firstTwoTokens(line);
            const auto minutes = number(first);
            const auto value = number(second);
            if (!minutes || !value || *minutes < 0 || *value < 0)
                throw StructureError("línea de datos no válida en el archivo", static_cast<std::int64_t>(lineNumber));
            const Point point{*minutes, *value};
            if (last && point.minutes > last->minutes && ++segmentCount <= StructureValidator::maxItems) {
                const double duration = roundHalfAwayFromZero((point.minutes - last->minutes) * 60 * 100) / 100;
                segments.push_back({duration, last->value, point.value, start, std::nullopt, 0});
                start += duration;
            }
            last = point;
            break;
        }
        case Section::text: anyCue = true; break;
        case Section::none: break;
        }
    });
    if (segments.empty())
        throw StructureError("el archivo no contiene segmentos en [COURSE DATA]");
    StructureValidator::validateItemCount(segmentCount);

    // Then the cues, now that the segments' times are known, in file order.
    // A cue belongs to the segment whose time it falls in; the segments
    // follow one another, so that is the last one starting at or before it.
    if (anyCue)
        scan(text, [&](Section section, std::size_t, std::string_view line) {
            if (section != Section::text)
                return;
            const auto first = line.find('"');
            const auto lastQuote = line.rfind('"');
            if (first == std::string_view::npos || lastQuote == first)
                return;
            const auto t = number(text::trimmed(line.substr(0, first)));
            if (!t)
                return;
            const auto after = std::upper_bound(segments.begin(), segments.end(), *t,
                                                [](double v, const Segment &seg) { return v < seg.start; });
            if (after == segments.begin())
                return;
            Segment &seg = *(after - 1);
            const bool isLast = after == segments.end();
            const double end = seg.start + seg.duration;
            if (*t < end || (isLast && *t == end))
                addCue(seg, line.substr(first + 1, lastQuote - first - 1));
        });

    LocalStructure structure;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Segment &seg = segments[i];
        const bool isLast = i + 1 == segments.size();
        LocalStep step;
        if (segments.size() == 1)
            step.kind = StepKind::work;
        else
            step.kind = i == 0 ? StepKind::warmup : isLast ? StepKind::cooldown : StepKind::work;
        step.duration_s = seg.duration;
        step.target = Target{TargetType::power, std::min(seg.from, seg.to), std::max(seg.from, seg.to),
                             watts ? "w" : "pct_ftp"};
        if (seg.from != seg.to)
            step.ramp = Ramp{seg.from, seg.to};
        step.notes = std::move(seg.notes);
        structure.items.push_back(LocalItem::step(std::move(step)));
    }
    StructureValidator::validate(structure);

    std::string name = withoutExtension(fileName);
    if (name.empty())
        name = description;
    if (name.empty())
        name = origin == WorkoutOrigin::erg ? "Entrenamiento ERG" : "Entrenamiento MRC";
    return ImportedWorkout{std::move(name), std::move(description), std::move(structure), origin};
}

} // namespace taldo::core
