/*
 * Translates Fitness Machine payloads to and from plain values: bike data, features, ranges,
 * machine status and control-point answers are decoded, control-point commands are encoded. A
 * payload too short for its required fields gives no value rather than a partial one. Scaled
 * readings are rounded on the way in, and outgoing numbers are rounded and clamped to the width of
 * their field. Nothing is kept between calls except constant tables.
 */
#include "core/blecodec/FTMS.h"

#include "core/blecodec/ByteReader.h"
#include "core/support/Rounding.h"

#include <cmath>
#include <type_traits>
#include "core/support/RecordCoding.h"

namespace taldo::core::blecodec {
namespace {

// Rounded to `decimals` (0 to 4) places, halves away from zero.
double roundTo(double value, int decimals)
{
    static constexpr double kScales[] = {1, 10, 100, 1000, 10000};
    const double scale = kScales[decimals];
    // Removes the binary noise left by factors such as 0.01: a raw speed of 2557 becomes the
    // double nearest to 25.57.
    return roundHalfAwayFromZero(value * scale) / scale;
}

bool bit(std::uint32_t word, int n) { return (word >> n) & 1u; }

// The 6-byte simulation block, as in status and command alike.
Simulation readSimulation(ByteReader &r)
{
    // Wind and grade are signed, the two coefficients are unsigned bytes; a raw grade of -250
    // gives -2.5. A Short thrown here passes up to parseMachineStatus, which then returns nothing.
    Simulation s;
    s.wind_ms = roundTo(r.s16() * 0.001, 3);
    s.grade_pct = roundTo(r.s16() * 0.01, 2);
    s.crr = roundTo(r.u8() * 0.0001, 4);
    s.cw = roundTo(r.u8() * 0.01, 2);
    return s;
}

// floor(x + 0.5) held inside [lo, hi]; NaN gives lo.
std::int64_t clamped(std::int64_t lo, std::int64_t hi, double x)
{
    // NaN compares false with both limits and would reach the cast below, which is undefined for
    // it.
    if (std::isnan(x))
        return lo;
    const double r = roundHalfUp(x);
    // The limits are compared as doubles before the cast, so infinities and huge values never
    // reach the integer conversion. With limits -32768 and 32767, 40000 gives 32767.
    if (r <= static_cast<double>(lo))
        return lo;
    if (r >= static_cast<double>(hi))
        return hi;
    return static_cast<std::int64_t>(r);
}

void appendS16(std::vector<std::uint8_t> &out, std::int64_t v)
{
    // Two's complement, low byte first: -100 is 0xFF9C and goes out as 9C FF. Callers clamp to the
    // 16-bit range beforehand, so the narrowing loses nothing.
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    out.push_back(static_cast<std::uint8_t>(u & 0xFF));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

std::optional<ValueRange> parseRange(std::span<const std::uint8_t> bytes, double factor, int decimals)
{
    if (bytes.size() < 6)
        return std::nullopt;
    // The size check above covers all three reads, so Short cannot be thrown here. Raw values 0,
    // 250 and 1 with factor 0.1 give 0 to 25 in steps of 0.1; only the step is unsigned.
    ByteReader r(bytes);
    ValueRange range;
    range.min = roundTo(r.s16() * factor, decimals);
    range.max = roundTo(r.s16() * factor, decimals);
    range.inc = roundTo(r.u16() * factor, decimals);
    return range;
}

} // namespace

// Reads the declared fields in wire order and returns both the values and the offset where they
// end; the two functions below each pass on one half. Every declared field must be consumed, even
// one that is not kept, or those after it would be read from the wrong place. Flags 0x0044 put
// speed at offset 2, cadence at 4 and power at 6, ending at 8.
std::optional<IndoorBikeWalk> FTMS::walkIndoorBikeData(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    try {
        ByteReader r(bytes);
        const std::uint16_t flags = r.u16();
        IndoorBikeData d;
        // Bit 0 is "more data": speed is present when it is clear.
        if (!bit(flags, 0))
            d.speed_kmh = roundTo(r.u16() * 0.01, 2);
        if (bit(flags, 1))
            d.avg_speed_kmh = roundTo(r.u16() * 0.01, 2);
        // The wire unit is half a revolution per minute and the result is whole: raw 181 is 90.5
        // and becomes 91.
        if (bit(flags, 2))
            d.cadence_rpm = roundHalfAwayFromZero(r.u16() * 0.5);
        if (bit(flags, 3))
            d.avg_cadence_rpm = roundHalfAwayFromZero(r.u16() * 0.5);
        if (bit(flags, 4))
            d.distance_m = r.u24();
        if (bit(flags, 5))
            d.resistance_level = r.s16();
        if (bit(flags, 6))
            d.power_w = r.s16();
        if (bit(flags, 7))
            d.avg_power_w = r.s16();
        if (bit(flags, 8)) {
            const std::uint16_t total = r.u16();
            r.skip(3); // energy per hour and per minute
            // 0xFFFF means the total is not available, so the energy stays unset. The skip comes
            // first, which keeps the following fields aligned either way.
            if (total != 0xFFFF)
                d.energy_kcal = total;
        }
        if (bit(flags, 9))
            d.hr_bpm = r.u8();
        if (bit(flags, 10))
            r.skip(1); // metabolic equivalent
        if (bit(flags, 11))
            d.elapsed_s = r.u16();
        if (bit(flags, 12))
            d.remaining_s = r.u16();
        // The end offset counts the two flag bytes. Bytes beyond it do not fail the walk: a
        // 10-byte packet whose flags declare 8 gives 8.
        return IndoorBikeWalk{d, static_cast<std::int64_t>(bytes.size() - r.remaining())};
    } catch (const ByteReader::Short &) {
        return std::nullopt;
    }
}

std::optional<IndoorBikeData> FTMS::parseIndoorBikeData(std::span<const std::uint8_t> bytes)
{
    if (auto walk = walkIndoorBikeData(bytes))
        return walk->value;
    return std::nullopt;
}

std::optional<std::int64_t> FTMS::indoorBikeDataDeclaredLength(std::span<const std::uint8_t> bytes)
{
    if (auto walk = walkIndoorBikeData(bytes))
        return walk->end;
    return std::nullopt;
}

// parseMachineFeature ignores bits that have no entry here, so a feature needs a row before its
// name can turn up in the result.
const std::vector<std::pair<int, std::string>> &FTMS::featureBits()
{
    static const std::vector<std::pair<int, std::string>> table{
        {0, "avg_speed"},        {1, "cadence"},    {2, "total_distance"}, {7, "resistance_level"},
        {9, "expended_energy"}, {10, "heart_rate"}, {12, "elapsed_time"},  {14, "power"}};
    return table;
}

const std::vector<std::pair<int, std::string>> &FTMS::targetBits()
{
    static const std::vector<std::pair<int, std::string>> table{
        {2, "resistance"}, {3, "power"}, {13, "simulation"}, {14, "wheel_circumference"}, {15, "spin_down"}};
    return table;
}

const std::array<SpinDownStatus, 5> &FTMS::spinDownCodes()
{
    // The position is the wire code, so the order must not change: code 2 is success.
    static constexpr std::array table{SpinDownStatus::unknown, SpinDownStatus::requested, SpinDownStatus::success,
                                      SpinDownStatus::error, SpinDownStatus::stopPedaling};
    return table;
}

const std::array<ControlResult, 6> &FTMS::resultCodes()
{
    // Indexed by the result byte of a control-point answer, so the order is fixed here too: 4 is
    // failed.
    static constexpr std::array table{ControlResult::unknown,          ControlResult::success,
                                      ControlResult::notSupported,     ControlResult::invalidParameter,
                                      ControlResult::failed,           ControlResult::notPermitted};
    return table;
}

std::optional<MachineFeature> FTMS::parseMachineFeature(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8)
        return std::nullopt;
    // Eight bytes are certain here, so neither read can run short. The feature word comes first,
    // then the target word; a target word of 0x0000000C has bits 2 and 3 set and gives resistance
    // and power.
    ByteReader r(bytes);
    const std::uint32_t featureWord = r.u32();
    const std::uint32_t targetWord = r.u32();
    MachineFeature out;
    for (const auto &[n, name] : featureBits())
        if (bit(featureWord, n))
            out.features.insert(name);
    for (const auto &[n, name] : targetBits())
        if (bit(targetWord, n))
            out.targets.insert(name);
    return out;
}

std::optional<ValueRange> FTMS::parsePowerRange(std::span<const std::uint8_t> bytes)
{
    return parseRange(bytes, 1.0, 0);
}

std::optional<ValueRange> FTMS::parseResistanceRange(std::span<const std::uint8_t> bytes)
{
    return parseRange(bytes, 0.1, 1);
}

std::optional<MachineStatus> FTMS::parseMachineStatus(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    using S = MachineStatus;
    try {
        ByteReader r(bytes);
        const std::uint8_t op = r.u8();
        switch (op) {
        case 0x01:
            return S{S::Reset{}};
        case 0x02:
            // Only an explicit 0x02 means paused; a missing or different parameter counts as
            // stopped.
            if (r.remaining() >= 1 && r.u8() == 0x02)
                return S{S::Paused{}};
            return S{S::Stopped{}};
        case 0x03:
            return S{S::SafetyStop{}};
        case 0x04:
            return S{S::Started{}};
        case 0x07: {
            if (r.remaining() == 0)
                return std::nullopt;
            // Both widths occur: two or more bytes are read as a signed 16-bit number, a single
            // byte as unsigned. 2C 01 is 300 and gives 30.0, while 64 alone gives 10.0.
            const double raw = r.remaining() >= 2 ? r.s16() : r.u8();
            return S{S::TargetResistance{roundTo(raw * 0.1, 1)}};
        }
        case 0x08:
            return S{S::TargetPower{r.s16()}};
        case 0x12:
            return S{S::Simulation{readSimulation(r)}};
        case 0x14: {
            const std::uint8_t code = r.u8();
            return S{S::SpinDown{code < spinDownCodes().size() ? spinDownCodes()[code] : SpinDownStatus::unknown}};
        }
        case 0xFF:
            return S{S::ControlLost{}};
        default:
            // Unlisted codes are passed on with their number, so the caller can tell them from a
            // malformed payload.
            return S{S::Other{op}};
        }
    } catch (const ByteReader::Short &) {
        // Target power, simulation and spin-down end here when their parameter bytes are missing.
        return std::nullopt;
    }
}

std::optional<ControlResponse> FTMS::parseControlResponse(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3 || bytes[0] != 0x80)
        return std::nullopt;
    ControlResponse out;
    out.request = bytes[1];
    // Result bytes past the table become unknown, as 0 does: 80 05 01 is success for request 5,
    // and 80 05 09 is unknown.
    out.result = bytes[2] < resultCodes().size() ? resultCodes()[bytes[2]] : ControlResult::unknown;
    out.params.assign(bytes.begin() + 3, bytes.end());
    return out;
}

std::uint8_t FTMS::opCode(const FTMSCommand &command)
{
    using C = FTMSCommand;
    return std::visit(
        [](const auto &c) -> std::uint8_t {
            using T = std::decay_t<decltype(c)>;
            // Stop and Pause share 0x08 and differ only in the parameter byte that encode adds.
            // The last branch takes whatever type is left, so a new command needs its own branch
            // before it.
            if constexpr (std::is_same_v<T, C::RequestControl>)
                return 0x00;
            else if constexpr (std::is_same_v<T, C::Reset>)
                return 0x01;
            else if constexpr (std::is_same_v<T, C::SetTargetResistance>)
                return 0x04;
            else if constexpr (std::is_same_v<T, C::SetTargetPower>)
                return 0x05;
            else if constexpr (std::is_same_v<T, C::Start>)
                return 0x07;
            else if constexpr (std::is_same_v<T, C::Stop> || std::is_same_v<T, C::Pause>)
                return 0x08;
            else if constexpr (std::is_same_v<T, C::SetSimulation>)
                return 0x11;
            else
                return 0x13; // spin-down
        },
        command.value);
}

std::vector<std::uint8_t> FTMS::encode(const FTMSCommand &command)
{
    using C = FTMSCommand;
    // Commands without a branch below, such as Start, consist of this byte alone.
    std::vector<std::uint8_t> out{opCode(command)};
    std::visit(
        [&out](const auto &c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, C::SetTargetResistance>) {
                // Level 12.5 is sent as 04 7D 00 in the wide form and 04 7D in the narrow one. The
                // narrow byte is unsigned, which holds levels between 0 and 25.5.
                if (c.wide)
                    appendS16(out, clamped(-32768, 32767, c.level * 10));
                else
                    out.push_back(static_cast<std::uint8_t>(clamped(0, 255, c.level * 10)));
            } else if constexpr (std::is_same_v<T, C::SetTargetPower>) {
                appendS16(out, clamped(-32768, 32767, static_cast<double>(c.watts)));
            } else if constexpr (std::is_same_v<T, C::Stop>) {
                out.push_back(0x01);
            } else if constexpr (std::is_same_v<T, C::Pause>) {
                out.push_back(0x02);
            } else if constexpr (std::is_same_v<T, C::SetSimulation>) {
                // Applies the inverse of the factors in readSimulation, in the same field order;
                // rounding in clamped absorbs multiplication noise. A grade of 2.5 goes out as FA
                // 00, and a crr above 0.0255 is held at 255.
                appendS16(out, clamped(-32768, 32767, c.parameters.wind_ms * 1000));
                appendS16(out, clamped(-32768, 32767, c.parameters.grade_pct * 100));
                out.push_back(static_cast<std::uint8_t>(clamped(0, 255, c.parameters.crr * 10000)));
                out.push_back(static_cast<std::uint8_t>(clamped(0, 255, c.parameters.cw * 100)));
            } else if constexpr (std::is_same_v<T, C::SpinDown>) {
                out.push_back(0x01); // start spin-down
            }
        },
        command.value);
    return out;
}

} // namespace taldo::core::blecodec

TALDO_RECORD_CODER(taldo::core::blecodec::ValueRange);
