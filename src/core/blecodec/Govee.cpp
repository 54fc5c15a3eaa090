/*
 * Decodes thermometer advertisements in two value layouts, packed big-endian and little-endian.
 * parse() strips the company identifier and any trailing marker block, then uses the remaining
 * length, the advertised name and the company to pick a model, a layout and the offset where the
 * values start. Within a rule the name goes first and the company is the fallback. The order of
 * the rules matters, because several share a length and the first match returns.
 */
#include "core/blecodec/Govee.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace taldo::core::blecodec {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint16_t kCompanyA = 0xEC88;
constexpr std::uint16_t kCompanyB = 0x0001;
constexpr std::uint16_t kCompanyC = 0x8801;
constexpr std::uint16_t kRefused = 0x004C;

bool contains(Bytes haystack, std::string_view needle)
{
    if (needle.empty() || needle.size() > haystack.size())
        return false;
    // The cast keeps a char of 0x80 or more comparable with an unsigned byte where char is signed.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }) != haystack.end();
}

// The first match in list order wins, wherever it stands in the name: "GVH5075_1234" gives
// "H5075".
std::optional<std::string> named(std::string_view name, std::initializer_list<std::string_view> models)
{
    for (auto m : models)
        if (name.find(m) != std::string_view::npos)
            return std::string(m);
    return std::nullopt;
}

// Both layouts refuse the same implausible temperatures.
bool plausible(double t)
{
    return t >= -40 && t <= 100;
}

// Three big-endian value bytes (bit 23 the temperature's sign), then the battery byte.
std::optional<GoveeReading> packed(std::string model, Bytes data, std::size_t k)
{
    if (data.size() < k + 4)
        return std::nullopt;
    // Temperature and humidity share one decimal number: 03 49 A0 is 215456, so 215 tenths give
    // 21.5 °C and the remainder 456 gives 45.6 %. With 83 as the first byte the temperature is
    // -21.5.
    const std::uint32_t v = (std::uint32_t{data[k] & 0x7Fu} << 16) | (std::uint32_t{data[k + 1]} << 8) | data[k + 2];
    double t = static_cast<double>(v / 1000) / 10;
    if (data[k] & 0x80)
        t = -t;
    const double h = static_cast<double>(v % 1000) / 10;
    const std::uint8_t b = data[k + 3];
    // Starts as an error that still carries the battery level; only a clear top battery bit and a
    // plausible temperature fill in the values.
    GoveeReading r{std::move(model), std::nullopt, std::nullopt, b & 0x7F, true};
    if (!(b & 0x80) && plausible(t)) {
        r.temp_c = t;
        r.humidity_pct = h;
        r.error = false;
    }
    return r;
}

std::optional<GoveeReading> littleEndian(std::string model, Bytes data, std::size_t k)
{
    if (data.size() < k + 5)
        return std::nullopt;
    // Through int16_t so that the top bit becomes the sign. Bytes 66 08 are 2150, or 21.5 °C.
    const auto raw = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[k] | (data[k + 1] << 8)));
    const double t = raw / 100.0;
    if (!plausible(t))
        return GoveeReading{std::move(model), std::nullopt, std::nullopt, data[k + 4], true};
    const auto h = static_cast<std::uint16_t>(data[k + 2] | (data[k + 3] << 8));
    return GoveeReading{std::move(model), t, h / 100.0, data[k + 4], false};
}

} // namespace

std::optional<GoveeReading> GoveeReading::parse(std::span<const std::uint8_t> manufacturerData,
                                                std::optional<std::string_view> localName)
{
    if (manufacturerData.size() < 3)
        return std::nullopt;
    const auto company = static_cast<std::uint16_t>(manufacturerData[0] | (manufacturerData[1] << 8));
    // Refused before the name is looked at, so a matching name cannot bring such a packet back.
    if (company == kRefused)
        return std::nullopt;
    Bytes data = manufacturerData.subspan(2);
    // A payload carrying this marker has a 25-byte block after the values.
    if (data.size() >= 26 && contains(data, "INTELLI_ROCKS"))
        data = data.first(data.size() - 25);
    const std::string_view name = localName.value_or(std::string_view());
    const std::size_t n = data.size();

    if (n == 6) {
        auto model = named(name, {"H5072", "H5075", "H5129"});
        // With kCompanyA a six-byte payload always ends here, whatever its name; the next rule
        // sees only those of other companies.
        if (!model && company == kCompanyA)
            model = "H5072/H5075";
        if (model)
            return packed(std::move(*model), data, 1);
    }
    if (n == 6 || n == 8) {
        auto model = named(name, {"H5100", "H5101", "H5102", "H5103", "H5104", "H5105", "H5108", "H5110", "H5174",
                                  "H5177"});
        // This name has no H before the digits, so the model is spelled out instead of copied from
        // the name.
        if (!model && name.find("GV5179") != std::string_view::npos)
            model = "H5179";
        if (!model && n == 8 && company == kCompanyB)
            model = "H5108";
        if (model)
            return packed(std::move(*model), data, 2);
    }
    if (n == 7) {
        auto model = named(name, {"H5074"});
        if (!model && company == kCompanyA)
            model = "H5074";
        if (model)
            return littleEndian(std::move(*model), data, 1);
    }
    if (n == 9) {
        auto model = named(name, {"H5051", "H5052", "H5071"});
        // As with six bytes, kCompanyA settles the model here, and the two rules below are not
        // reached.
        if (!model && company == kCompanyA)
            model = "H5051";
        if (model)
            return littleEndian(std::move(*model), data, 1);

        model = named(name, {"H5178", "B5178"});
        if (!model && company == kCompanyB)
            model = "H5178";
        if (model) {
            // Ends the parse instead of falling through to the H5179 rule.
            if (data[2] != 0)
                return std::nullopt;
            return packed(std::move(*model), data, 3);
        }

        model = named(name, {"H5179"});
        if (!model && company == kCompanyC)
            model = "H5179";
        if (model)
            return littleEndian(std::move(*model), data, 4);
    }
    return std::nullopt;
}

std::string GoveeReading::displayName(std::string_view name)
{
    if (name.starts_with("Govee_"))
        return std::string(name.substr(6));
    if (name.starts_with("GV"))
        return std::string(name.substr(2));
    return std::string(name);
}

bool GoveeReading::isGoveeName(std::optional<std::string_view> name)
{
    // Stricter than displayName(), which strips "GV" whatever follows it.
    return name && (name->starts_with("GVH5") || name->starts_with("GV5") || name->starts_with("Govee_"));
}

} // namespace taldo::core::blecodec
