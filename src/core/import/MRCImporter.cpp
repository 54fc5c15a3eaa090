#include "core/import/MRCImporter.h"

#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace taldo::core {

namespace {

enum class Section { none, header, data, text };

struct Point {
    double minutes;
    double value;
};

struct Cue {
    double t;
    std::string text;
};

struct Segment {
    double duration, from, to, start;
};

const std::string_view byteOrderMark = "\xEF\xBB\xBF";

std::string upper(std::string_view s)
{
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

std::vector<std::string_view> splitLines(std::string_view s)
{
    std::vector<std::string_view> lines;
    std::size_t begin = 0;
    std::size_t at = 0;
    while (at < s.size()) {
        if (const std::size_t n = lineBreakAt(s, at)) {
            lines.push_back(s.substr(begin, at - begin));
            at += n;
            begin = at;
        } else {
            ++at;
        }
    }
    lines.push_back(s.substr(begin));
    return lines;
}

std::optional<double> number(std::string_view token)
{
    const auto v = text::parseDecimal(token);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

std::vector<std::string_view> tokens(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto begin = line.find_first_not_of(" \t,", at);
        if (begin == std::string_view::npos)
            break;
        const auto end = std::min(line.find_first_of(" \t,", begin), line.size());
        out.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return out;
}

std::string joinNotes(const std::vector<const Cue *> &cues)
{
    std::string out;
    for (const Cue *cue : cues) {
        if (!out.empty())
            out += " \xC2\xB7 ";
        out += cue->text;
    }
    return out;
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

    Section section = Section::none;
    bool watts = origin == WorkoutOrigin::erg;
    std::string description;
    std::string fileName;
    std::vector<Point> points;
    std::vector<Cue> cues;

    const auto lines = splitLines(text);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trimSpaceTab(lines[index]);
        if (line.empty())
            continue;
        const std::string upperLine = upper(line);
        if (upperLine.starts_with("[")) {
            if (upperLine.starts_with("[COURSE HEADER]"))
                section = Section::header;
            else if (upperLine.starts_with("[COURSE DATA]"))
                section = Section::data;
            else if (upperLine.starts_with("[COURSE TEXT]"))
                section = Section::text;
            else
                section = Section::none;
            continue;
        }
        switch (section) {
        case Section::header:
            if (upperLine.starts_with("MINUTES")) {
                if (upperLine.find("WATTS") != std::string::npos)
                    watts = true;
                else if (upperLine.find("PERCENT") != std::string::npos)
                    watts = false;
            } else if (const auto eq = line.find('='); eq != std::string_view::npos) {
                const std::string key = upper(text::trimmed(line.substr(0, eq)));
                const std::string value(text::trimmed(line.substr(eq + 1)));
                if (key == "DESCRIPTION")
                    description = value;
                else if (key == "FILE NAME")
                    fileName = value;
            }
            break;
        case Section::data: {
            const auto parts = tokens(line);
            const auto minutes = parts.size() >= 2 ? number(parts[0]) : std::nullopt;
            const auto value = parts.size() >= 2 ? number(parts[1]) : std::nullopt;
            if (!minutes || !value || *minutes < 0 || *value < 0)
                throw StructureError("línea de datos no válida en el archivo", static_cast<std::int64_t>(index + 1));
            points.push_back({*minutes, *value});
            break;
        }
        case Section::text: {
            const auto first = line.find('"');
            const auto last = line.rfind('"');
            if (first == std::string_view::npos || last == first)
                break;
            if (const auto t = number(text::trimmed(line.substr(0, first))))
                cues.push_back({*t, std::string(line.substr(first + 1, last - first - 1))});
            break;
        }
        case Section::none: break;
        }
    }

    std::vector<Segment> segments;
    double start = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point &a = points[i - 1];
        const Point &b = points[i];
        if (b.minutes <= a.minutes)
            continue;
        const double duration = roundHalfAwayFromZero((b.minutes - a.minutes) * 60 * 100) / 100;
        segments.push_back({duration, a.value, b.value, start});
        start += duration;
    }
    if (segments.empty())
        throw StructureError("el archivo no contiene segmentos en [COURSE DATA]");

    // Past the item limit the validator refuses the structure on its count
    // alone; cues are then not matched, which would cost segments x cues.
    const bool matchCues = segments.size() <= static_cast<std::size_t>(StructureValidator::maxItems);
    LocalStructure structure;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment &seg = segments[i];
        const bool last = i + 1 == segments.size();
        LocalStep step;
        if (segments.size() == 1)
            step.kind = StepKind::work;
        else
            step.kind = i == 0 ? StepKind::warmup : last ? StepKind::cooldown : StepKind::work;
        step.duration_s = seg.duration;
        step.target = Target{TargetType::power, std::min(seg.from, seg.to), std::max(seg.from, seg.to),
                             watts ? "w" : "pct_ftp"};
        if (seg.from != seg.to)
            step.ramp = Ramp{seg.from, seg.to};
        std::vector<const Cue *> inside;
        for (const Cue &cue : cues) {
            if (!matchCues)
                break;
            const double end = seg.start + seg.duration;
            if (cue.t >= seg.start && (cue.t < end || (last && cue.t == end)))
                inside.push_back(&cue);
        }
        if (!inside.empty())
            step.notes = joinNotes(inside);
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
