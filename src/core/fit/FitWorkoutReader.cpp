#include "core/fit/FitWorkoutReader.h"

#include "core/fit/FitContainer.h"
#include "core/structure/StructureError.h"
#include "core/structure/StructureValidator.h"
#include "core/support/RecordCoding.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace taldo::core {

namespace {

constexpr std::int64_t workoutMesg = 26;
constexpr std::int64_t workoutStepMesg = 27;
constexpr std::uint32_t repeatUntilStepsComplete = 6;

const char *const badRepeat = "el archivo FIT tiene una repetición que no se puede interpretar";

// One workout_step message as read; absent when missing, invalid or an empty text.
struct RawStep {
    std::optional<std::string> name;
    std::optional<std::string> notes;
    std::optional<std::uint32_t> durationType;
    std::optional<std::uint32_t> durationValue;
    std::optional<std::uint32_t> targetType;
    std::optional<std::uint32_t> targetValue;
    std::optional<std::uint32_t> low;
    std::optional<std::uint32_t> high;
    std::optional<std::uint32_t> intensity;
};

// The bytes up to the first zero, as UTF-8 with invalid sequences replaced.
std::optional<std::string> string(std::span<const std::uint8_t> bytes)
{
    const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const auto length = static_cast<qsizetype>(zero - bytes.begin());
    if (length == 0)
        return std::nullopt;
    return QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()), length).toStdString();
}

struct Bounds {
    double lo = 0;
    double hi = 0;
    bool absolute = false;
};

// FIT custom targets: above the offset a value is absolute (watts + 1000,
// bpm + 100), at or below it a percentage.
Bounds range(std::uint32_t low, std::uint32_t high, std::uint32_t offset, const char *mixed)
{
    std::vector<std::uint32_t> set;
    for (const std::uint32_t v : {low, high})
        if (v != 0)
            set.push_back(v);
    if (set.empty())
        return {};
    const bool absolute = offset < set.front();
    for (const std::uint32_t v : set)
        if ((offset < v) != absolute)
            throw StructureError(mixed);
    const auto bound = [&](std::uint32_t v) {
        if (v == 0)
            return 0.0;
        return absolute ? static_cast<double>(v - offset) : static_cast<double>(v);
    };
    const double a = bound(low);
    const double b = bound(high);
    return {std::min(a, b), std::max(a, b), absolute};
}

LocalStep map(const RawStep &raw)
{
    LocalStep step;
    step.name = raw.name;
    step.notes = raw.notes;
    switch (raw.intensity.value_or(0xFF)) {
    case 0: step.kind = StepKind::work; break;
    case 1: step.kind = StepKind::rest; break;
    case 2: step.kind = StepKind::warmup; break;
    case 3: step.kind = StepKind::cooldown; break;
    case 4: step.kind = StepKind::rest; break;
    default: step.kind = StepKind::work; break;
    }
    if (raw.durationType == 0u && raw.durationValue)
        step.duration_s = *raw.durationValue / 1000.0;
    else if (raw.durationType == 1u && raw.durationValue)
        step.distance_m = *raw.durationValue / 100.0;
    else
        step.kind = StepKind::free;

    const std::uint32_t low = raw.low.value_or(0);
    const std::uint32_t high = raw.high.value_or(0);
    if ((low == 0 && high == 0) || !raw.targetType)
        return step;
    switch (*raw.targetType) {
    // Power held over 3 s, 10 s, 30 s or the lap is still a power target.
    case 4:
    case 7:
    case 8:
    case 9:
    case 10: {
        const Bounds b = range(low, high, 1000, "el paso mezcla vatios y % FTP");
        step.target = Target{TargetType::power, b.lo, b.hi, b.absolute ? "w" : "pct_ftp"};
        break;
    }
    case 1:
    case 13: { // heart rate, or heart rate averaged over the lap
        const Bounds b = range(low, high, 100, "el paso mezcla pulsaciones y % de la FC máxima");
        step.target = Target{TargetType::hr, b.lo, b.hi, b.absolute ? "bpm" : "pct_hr_max"};
        break;
    }
    case 3:
        step.cadence = CadenceRange{static_cast<double>(std::max<std::uint32_t>(1, std::min(low, high))),
                                    static_cast<double>(std::max(low, high))};
        break;
    default: break;
    }
    return step;
}

// Turns the raw steps into items as they are read. A repeat marker can only
// reach back to the steps after the previous marker (its range would
// otherwise cover that marker or a folded block), and those are the last
// items of the list, all plain steps.
//
// A marker folds its steps into one item, so a list past the item limit may
// still end within it, but only when one marker folds more steps than a
// repeat may hold. From `hopeless` items on, the file is refused whatever
// follows: the rest is only counted (markers are still followed, steps are
// not converted), for the refusal to state the file's real number of items.
class Builder {
public:
    // Holds the first error of a step or marker; the walk goes on so that a
    // damaged record later in the file is still reported first.
    void add(const RawStep &raw)
    {
        if (m_failure)
            return;
        try {
            if (raw.durationType == repeatUntilStepsComplete)
                marker(raw);
            else
                step(raw);
        } catch (const StructureError &e) {
            m_failure = e;
            return;
        }
        ++m_read;
    }

    // The items the structure check is to judge.
    std::vector<LocalItem> take()
    {
        if (m_failure)
            throw *m_failure;
        if (!m_counting)
            return std::move(m_items);
        StructureValidator::validateItemCount(static_cast<std::int64_t>(m_count));
        return withStandIn();
    }

private:
    static constexpr auto hopeless =
        static_cast<std::size_t>(StructureValidator::maxItems + StructureValidator::repeatSteps.hi);

    // The first repeat that brought a counted list back within the limit.
    struct Oversized {
        std::size_t position;
        std::uint32_t times;
    };

    void step(const RawStep &raw)
    {
        ++m_count;
        if (m_counting)
            return;
        m_items.push_back(LocalItem::step(map(raw)));
        m_counting = m_count >= hopeless;
    }

    void marker(const RawStep &raw)
    {
        if (!raw.durationValue || *raw.durationValue >= m_read || *raw.durationValue < m_tailFirst)
            throw StructureError(badRepeat);
        const std::uint32_t times = raw.targetValue.value_or(0);
        const std::size_t first = m_tailItem + (*raw.durationValue - m_tailFirst);
        if (times >= 2) {
            if (!m_counting) {
                const auto begin = m_items.begin() + static_cast<std::ptrdiff_t>(first);
                std::vector<LocalStep> block;
                for (auto it = begin; it != m_items.end(); ++it)
                    block.push_back(*it->asStep());
                m_items.erase(begin, m_items.end());
                m_items.push_back(LocalItem::repeat(times, std::move(block)));
            } else if (first < static_cast<std::size_t>(StructureValidator::maxItems) && !m_oversized) {
                m_oversized = Oversized{first, times};
            }
            m_count = first + 1;
        }
        m_tailFirst = m_read + 1;
        m_tailItem = m_count;
    }

    // A counted list back within the limit holds a repeat of more steps than
    // a repeat may have, so the check refuses that repeat or an item before
    // it. Those items are the first ones read, and a stand-in repeat of one
    // step too many is refused as the whole repeat would be.
    std::vector<LocalItem> withStandIn()
    {
        if (!m_oversized)
            return std::move(m_items);
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(m_oversized->position), m_items.end());
        const auto tooMany = static_cast<std::size_t>(StructureValidator::repeatSteps.hi + 1);
        m_items.push_back(LocalItem::repeat(m_oversized->times, std::vector<LocalStep>(tooMany)));
        return std::move(m_items);
    }

    std::vector<LocalItem> m_items;
    std::optional<StructureError> m_failure;
    std::size_t m_count = 0;     // items, also those only counted
    bool m_counting = false;
    std::optional<Oversized> m_oversized;
    std::size_t m_read = 0;      // raw steps read, markers included
    std::size_t m_tailFirst = 0; // the first raw step after the last marker
    std::size_t m_tailItem = 0;  // and its position in the list
};

void consume(const FitContainer::Definition &def, std::span<const std::uint8_t> bytes,
             std::optional<std::string> &name, Builder &steps)
{
    if (def.global != workoutMesg && def.global != workoutStepMesg)
        return;
    RawStep raw;
    std::size_t offset = 0;
    for (const auto &f : def.fields) {
        const auto field = bytes.subspan(offset, static_cast<std::size_t>(f.size));
        offset += static_cast<std::size_t>(f.size);
        if (def.global == workoutMesg) {
            if (f.num == 8)
                if (auto text = string(field))
                    name = std::move(text);
            continue;
        }
        const auto value = [&] { return FitContainer::unsigned_(field, def.bigEndian); };
        switch (f.num) {
        case 0: raw.name = string(field); break;
        case 1: raw.durationType = value(); break;
        case 2: raw.durationValue = value(); break;
        case 3: raw.targetType = value(); break;
        case 4: raw.targetValue = value(); break;
        case 5: raw.low = value(); break;
        case 6: raw.high = value(); break;
        case 7: raw.intensity = value(); break;
        case 8: raw.notes = string(field); break;
        default: break;
        }
    }
    if (def.global == workoutStepMesg)
        steps.add(raw);
}

} // namespace

FitWorkout FitWorkoutReader::read(std::span<const std::uint8_t> data)
{
    std::optional<std::string> name;
    Builder builder;
    FitContainer::forEach(data, [&](const FitContainer::Definition &def, std::span<const std::uint8_t> bytes) {
        consume(def, bytes, name, builder);
    });
    LocalStructure structure{builder.take()};
    StructureValidator::validate(structure);
    return {std::move(name), std::move(structure)};
}

} // namespace taldo::core
