/*
 * Turns the start, text and end events of a ZWO document into workout items. Depth gives an
 * element its meaning: level 2 holds the header fields and the workout, level 3 its blocks, level
 * 4 their text events. startElement() opens a pending block, text events add notes to it, and
 * endElement() passes it to append(), which reads the numbers and stores a step or a repeat. These
 * event methods keep errors in members instead of throwing them, and return false when the caller
 * must stop feeding events.
 */
#include "core/import/ZWOReader.h"

#include "core/support/RecordCoding.h"
#include "core/support/Utf8.h"
#include "core/structure/StructureValidator.h"
#include "core/support/Rounding.h"
#include "core/support/Text.h"

#include <algorithm>
#include <cmath>

namespace taldo::core {

namespace {

const char *const notXml = "el archivo ZWO no es un XML válido";

std::string lower(std::string_view s) { return text::lowercased(s); }

// Space, tab and the Unicode space separators (Zs); line breaks are kept.
bool horizontalSpace(char32_t c)
{
    return c == U'\t' || c == U' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// One forward pass: begin stays at the first code point that is not a space and end moves past
// each later one, so inner spaces survive. Bytes that do not decode count as content. For " 0.5 "
// begin is 1 and end is 4.
std::string_view trimHorizontal(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = 0; // just after the last code point that is not a space
    bool seen = false;
    for (std::size_t at = 0; at < s.size();) {
        const auto [c, length] = utf8::decodeAt(s, at);
        if (!c || !horizontalSpace(*c)) {
            if (!seen)
                begin = at;
            seen = true;
            end = at + length;
        }
        at += length;
    }
    return seen ? s.substr(begin, end - begin) : std::string_view();
}

// Fraction of FTP to percent, kept to two decimals.
double pct(double fraction) { return roundHalfAwayFromZero(fraction * 100 * 100) / 100; }

Target steady(double fraction)
{
    const double p = pct(fraction);
    return Target{TargetType::power, p, p, "pct_ftp"};
}

// A block held at one power: `power` when written; several editors write
// the pair of low and high attributes instead, often equal, and those are
// read only when `power` is absent. Never a ramp.
std::optional<Target> heldPower(const ZWOReader::AttributeMap &attrs, const std::string &power, const std::string &low,
                                const std::string &high, const std::string &element)
{
    // When this one is present the pair is not even parsed, so a malformed low or high value does
    // not refuse the file.
    if (const auto value = ZWOReader::number(attrs, power, element))
        return steady(*value);
    const auto l = ZWOReader::number(attrs, low, element);
    const auto h = ZWOReader::number(attrs, high, element);
    if (!l && !h)
        return std::nullopt;
    // A lone end stands for both: a low of 0.5 with no high gives 50 to 50.
    const double a = pct(l ? *l : *h);
    const double b = pct(h ? *h : *l);
    // Files may write the pair in either order, so 0.9 and 0.8 become 80 to 90.
    return Target{TargetType::power, std::min(a, b), std::max(a, b), "pct_ftp"};
}

// Joins the message of a text event to its block's notes; true once the
// notes are longer than a step may carry.
bool addNote(ZWOReader::Pending &block, const std::string &message)
{
    // An empty message leaves the notes absent rather than creating an empty text.
    if (message.empty())
        return false;
    std::string &notes = block.notes ? *block.notes : block.notes.emplace();
    if (!notes.empty()) {
        notes += " \xC2\xB7 ";
        // The separator is three code points, though four bytes. The running count must follow
        // every append, as it spares recounting the whole text: messages of 10 and 5 code points
        // make 18.
        block.noteCodePoints += 3;
    }
    notes += message;
    block.noteCodePoints += text::codePointCount(message);
    return block.noteCodePoints > StructureValidator::maxNotesCodePoints;
}

} // namespace

const std::vector<std::string_view> &ZWOReader::blocks()
{
    static const std::vector<std::string_view> names{"warmup",      "cooldown",   "ramp",    "steadystate",
                                                     "solidstate", "intervalst", "freeride"};
    return names;
}

bool ZWOReader::startElement(std::string_view elementName, const std::function<Attributes()> &attributes)
{
    // Every element is counted, used or not, because endElement() takes one level off for each
    // closing tag.
    if (++m_depth > maxDepth) {
        if (!m_failure)
            m_failure = StructureError(notXml);
        return false;
    }
    if (m_depth > 4)
        return true;
    const std::string name = lower(elementName);
    if (m_depth == 2 && !m_inWorkout) {
        if (name == "workout") {
            m_inWorkout = true;
        } else if (name == "name" || name == "description" || name == "sporttype") {
            // Other header elements are never used; their text is not kept.
            m_headerKey = name;
            // Starts the field afresh, so text of an earlier header element does not run into this
            // one.
            m_text.clear();
        }
        return true;
    }
    if (m_depth == 3 && m_inWorkout) {
        // The counter moves only for known block names and goes on past the limit, where blocks
        // are no longer stored. That bounds the memory used and still lets the caller see that
        // there were too many.
        if (std::find(blocks().begin(), blocks().end(), name) != blocks().end() &&
            ++m_blocks <= StructureValidator::maxItems) {
            // The attribute list is asked for only where it is needed, so the caller does not
            // build it for other elements.
            AttributeMap attrs;
            for (const auto &[key, value] : attributes())
                attrs.emplace(lower(key), value);
            m_pending = Pending{name, std::move(attrs), std::nullopt, 0};
        }
        return true;
    }
    if (m_depth == 4 && m_inWorkout && name == "textevent" && m_pending) {
        for (const auto &[key, value] : attributes())
            if (lower(key) == "message") {
                if (addNote(*m_pending, value)) {
                    // The step is refused whatever follows: a block of
                    // endless text events is not read to its end.
                    refuseLongNotes();
                    return false;
                }
                // Only the first message attribute of an event is used.
                break;
            }
    }
    return true;
}

// Ends the reading with the error the block deserves. A bad number in it becomes m_failure;
// otherwise the items so far are validated and the validator's own error becomes m_refusal.
// ZWOImporter throws the failure first and the refusal only after its checks on the sport type and
// on an empty workout.
void ZWOReader::refuseLongNotes()
{
    const Pending block = std::move(*m_pending);
    m_pending.reset();
    try {
        append(block);
    } catch (const StructureError &e) {
        m_failure = e;
        return;
    }
    try {
        StructureValidator::validate(LocalStructure{m_items});
    } catch (const StructureError &e) {
        m_refusal = e;
    }
}

void ZWOReader::characters(std::string_view text)
{
    // A field's text may arrive in several pieces, so it is appended; outside a header field it is
    // dropped.
    if (m_headerKey)
        m_text += text;
}

bool ZWOReader::endElement(std::string_view elementName)
{
    bool goOn = true;
    // m_depth is still the level of the element being closed here, and is lowered only at the end.
    if (m_depth == 2) {
        if (m_inWorkout && lower(elementName) == "workout") {
            m_inWorkout = false;
        } else if (m_headerKey) {
            // A header element that appears twice keeps its last value.
            m_fields[*m_headerKey] = std::string(text::trimmed(m_text));
            m_headerKey.reset();
        }
    } else if (m_depth == 3 && m_inWorkout) {
        std::optional<Pending> block = std::move(m_pending);
        // A moved-from optional still holds a value. Without the reset, the closing tag of an
        // unknown element at this level would append the emptied block again.
        m_pending.reset();
        if (block && !m_failure) {
            try {
                // The block is stored on its closing tag because its text events come after the
                // opening one.
                append(*block);
            } catch (const StructureError &e) {
                m_failure = e;
                goOn = false;
            }
        }
    }
    --m_depth;
    return goOn;
}

void ZWOReader::parseError()
{
    // An earlier failure is more precise than the general message, so it is kept.
    if (!m_failure)
        m_failure = StructureError(notXml);
}

std::optional<double> ZWOReader::number(const AttributeMap &attrs, const std::string &attribute,
                                        const std::string &element)
{
    // An absent attribute gives nothing, but one that is present and unreadable, or not finite,
    // throws.
    const auto it = attrs.find(attribute);
    if (it == attrs.end())
        return std::nullopt;
    const auto value = text::parseDecimal(trimHorizontal(it->second));
    if (!value || !std::isfinite(*value))
        throw StructureError("el valor '" + text::excerpt(it->second) + "' de " + attribute + " en " +
                             element + " no es un número");
    return value;
}

double ZWOReader::required(const AttributeMap &attrs, const std::string &attribute, const std::string &element)
{
    const auto value = number(attrs, attribute, element);
    if (!value)
        throw StructureError("a " + element + " le falta el atributo " + attribute);
    return *value;
}

std::optional<CadenceRange> ZWOReader::cadence(const AttributeMap &attrs, const std::string &element)
{
    // All three are read up front, so a malformed one is refused even if unused. The low and high
    // attributes win over the single one: Cadence 90 with only CadenceLow 85 gives 85 to 85.
    const auto single = number(attrs, "cadence", element);
    const auto low = number(attrs, "cadencelow", element);
    const auto high = number(attrs, "cadencehigh", element);
    if (low && high)
        return CadenceRange{std::min(*low, *high), std::max(*low, *high)};
    if (low)
        return CadenceRange{*low, *low};
    if (high)
        return CadenceRange{*high, *high};
    if (single)
        return CadenceRange{*single, *single};
    return std::nullopt;
}

// Adds one item for the block or throws StructureError. The push comes last on both paths, so a
// throw leaves m_items as it was.
void ZWOReader::append(const Pending &block)
{
    const std::string &name = block.name;
    const AttributeMap &attrs = block.attrs;
    const std::optional<std::string> &notes = block.notes;

    if (name == "intervalst") {
        const double times = required(attrs, "repeat", name);
        const double on = required(attrs, "onduration", name);
        const double off = required(attrs, "offduration", name);
        const auto onPower = heldPower(attrs, "onpower", "poweronlow", "poweronhigh", name);
        const auto offPower = heldPower(attrs, "offpower", "powerofflow", "poweroffhigh", name);
        const auto onCadence = number(attrs, "cadence", name);
        const auto offCadence = number(attrs, "cadenceresting", name);
        // Must come before the cast to an integer below: 2.5 is refused, as its floor is 2, and so
        // are 0 and 101.
        if (times != std::floor(times) || times < 1 || times > 100)
            throw StructureError("las repeticiones de IntervalsT deben ser un número entero de 1 a 100");
        LocalStep work;
        work.kind = StepKind::work;
        work.duration_s = on;
        work.target = onPower;
        if (onCadence)
            work.cadence = CadenceRange{*onCadence, *onCadence};
        // Notes go on the work step only; the rest step has none.
        work.notes = notes;
        LocalStep rest;
        rest.kind = StepKind::rest;
        rest.duration_s = off;
        rest.target = offPower;
        if (offCadence)
            rest.cadence = CadenceRange{*offCadence, *offCadence};
        m_items.push_back(LocalItem::repeat(static_cast<std::int64_t>(times), {std::move(work), std::move(rest)}));
        return;
    }

    LocalStep step;
    step.duration_s = required(attrs, "duration", name);
    step.cadence = cadence(attrs, name);
    step.notes = notes;
    if (name == "freeride") {
        // A free ride gets no target, and its power attributes are not looked at.
        step.kind = StepKind::free;
    } else if (name == "steadystate" || name == "solidstate") {
        step.kind = StepKind::work;
        step.target = heldPower(attrs, "power", "powerlow", "powerhigh", name);
    } else {
        step.kind = name == "warmup" ? StepKind::warmup : name == "cooldown" ? StepKind::cooldown : StepKind::work;
        // The pair comes first and the single power is read only when the pair is incomplete.
        // Unlike in heldPower(), a lone low or high value sets no target.
        const auto low = number(attrs, "powerlow", name);
        const auto high = low ? number(attrs, "powerhigh", name) : std::nullopt;
        const auto power = !low || !high ? number(attrs, "power", name) : std::nullopt;
        if (low && high) {
            const double l = pct(*low);
            const double h = pct(*high);
            // The target is sorted but the ramp keeps the written direction: 0.75 then 0.5 gives a
            // target of 50 to 75 and a ramp from 75 to 50.
            step.target = Target{TargetType::power, std::min(l, h), std::max(l, h), "pct_ftp"};
            // Compared after rounding, so 0.50001 and 0.5 are both 50 and make a held power, not a
            // ramp.
            if (l != h)
                step.ramp = Ramp{l, h};
        } else if (power) {
            step.target = steady(*power);
        }
    }
    m_items.push_back(LocalItem::step(std::move(step)));
}

} // namespace taldo::core
