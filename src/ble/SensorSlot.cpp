/*
 * Translates slots to and from their text ids, picks free slots for new devices, and stores slots
 * as JSON strings. Both JSON directions rely on fromId(): decoding parses with it, and encoding
 * uses it to check that the text reads back as the same slot.
 */
#include "ble/SensorSlot.h"

#include "core/support/RecordCoding.h"

#include <algorithm>
#include <charconv>

namespace taldo::ble {

std::string SensorSlot::id() const
{
    std::string out(core::toString(kind));
    if (index > 1)
        out += "_" + std::to_string(index);
    return out;
}

std::optional<SensorSlot> SensorSlot::fromId(std::string_view text)
{
    if (text == "heart_rate2" || text == "heart_rate_alt")
        return SensorSlot(SensorKind::heart_rate, 2);
    // Tried before cutting at an underscore because kind names contain them: "core_temp" is a
    // whole kind, not "core" plus an index.
    if (auto whole = core::parseEnum<SensorKind>(text))
        return SensorSlot(*whole, 1);
    // The last underscore separates the index, so "heart_rate_2" splits into "heart_rate" and "2".
    const auto cut = text.rfind('_');
    if (cut == std::string_view::npos)
        return std::nullopt;
    const auto kind = core::parseEnum<SensorKind>(text.substr(0, cut));
    const auto digits = text.substr(cut + 1);
    // Checking the digits first also rejects a minus sign, which from_chars would accept.
    if (!kind || digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t index = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Too many digits make from_chars report an error. "power_1" passes and equals the slot
    // written as "power"; "power_7" is out of range.
    if (error != std::errc() || end != digits.data() + digits.size() || index < 1 || index > maxPerKind)
        return std::nullopt;
    return SensorSlot(*kind, index);
}

// Returns the lowest free index, so gaps are refilled: with power and power_3 taken, the next is
// power_2. Kinds that are not multi have index 1 only.
std::optional<SensorSlot> SensorSlot::next(SensorKind kind, const std::vector<SensorSlot> &taken)
{
    const auto last = isMulti(kind) ? maxPerKind : 1;
    for (std::int64_t index = 1; index <= last; ++index) {
        const SensorSlot candidate(kind, index);
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end())
            return candidate;
    }
    return std::nullopt;
}

} // namespace taldo::ble

namespace taldo::core::json {

ble::SensorSlot Coder<ble::SensorSlot>::decode(const Json &j) const
{
    if (!j.is_string())
        wrongType(j, "string");
    const auto &text = j.get_ref<const std::string &>();
    if (auto slot = ble::SensorSlot::fromId(text))
        return *slot;
    // The path is left empty for the caller to fill in, as it cannot be known here which key held
    // the string.
    throw DecodeError({}, "unknown sensor slot " + text);
}

Json Coder<ble::SensorSlot>::encode(const ble::SensorSlot &slot) const
{
    auto text = slot.id();
    if (ble::SensorSlot::fromId(text) != slot)
        throw EncodeError("unknown sensor slot " + text);
    return text;
}

} // namespace taldo::core::json
