/*
 * Writes the diagnostics text from a list of traces and a map of latest values. text() is the way
 * in: it turns each trace into a line with rawLine(), sorts the value keys by what order() returns
 * and writes each with readLine(). Nothing is kept between calls, and the current time is passed
 * in, so the same input gives the same text.
 */
#include "app/screens/devices/DiagnosticsPanel.h"

#include "ble/PacketReader.h"
#include "core/blecodec/BLEIdentifiers.h"
#include "core/blecodec/Govee.h"
#include "core/support/Rounding.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <tuple>

namespace taldo::app {

namespace {

// Goes through QString because labels are UTF-8: lowering byte by byte would miss accented
// letters.
std::string lowerCase(const std::string &text) { return QString::fromStdString(text).toLower().toStdString(); }

// The bytes a trace's hex text holds; pieces that are no byte are skipped.
std::vector<std::uint8_t> bytesOf(const std::string &hex)
{
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < hex.size()) {
        const std::size_t start = hex.find_first_not_of(' ', i);
        if (start == std::string::npos)
            break;
        std::size_t end = hex.find(' ', start);
        if (end == std::string::npos)
            end = hex.size();
        std::string_view piece(hex.data() + start, end - start);
        // from_chars accepts no plus sign, so a leading one is taken off first.
        if (piece.starts_with('+'))
            piece.remove_prefix(1);
        unsigned value = 0;
        const auto [at, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value, 16);
        // A piece counts only if all of it was read and it fits a byte. "0A +1F 1G 100" gives 0A
        // and 1F: 1G stops at the G, and 100 is above FF.
        if (!piece.empty() && error == std::errc() && at == piece.data() + piece.size() && value <= 0xFF)
            out.push_back(static_cast<std::uint8_t>(value));
        i = end;
    }
    return out;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double,
// whatever the locale. The point then becomes a decimal comma: 36.6 gives "36,6".
std::string numberText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

} // namespace

// Splits at the first dot only, so "a.b.c" has the field "b.c". The number is 100 times the kind's
// position plus the slot's index: position 1 with index 2 gives 102. Kinds stay apart as long as
// indexes are below 100. Keys without a known slot get the largest number and sort last.
std::pair<std::int64_t, std::string> DiagnosticsPanel::order(const std::string &key)
{
    constexpr std::int64_t last = std::numeric_limits<std::int64_t>::max();
    std::vector<std::string> parts;
    const auto dot = key.find('.');
    for (const std::string &part : dot == std::string::npos
                                       ? std::vector<std::string>{key}
                                       : std::vector<std::string>{key.substr(0, dot), key.substr(dot + 1)})
        if (!part.empty())
            parts.push_back(part);
    if (parts.empty())
        return {last, key};
    const auto slot = ble::SensorSlot::fromId(parts.front());
    if (!slot)
        return {last, parts.back()};
    const auto kinds = ble::allSensorKinds();
    const auto position = std::find(kinds.begin(), kinds.end(), slot->kind) - kinds.begin();
    return {100 * static_cast<std::int64_t>(position) + slot->index, parts.back()};
}

std::string DiagnosticsPanel::rawLine(const ble::BleTrace &entry, const std::optional<std::string> &name)
{
    std::string line = lowerCase(session::DevicePanel::label(entry.slot)) + " · " +
                       ble::PacketReader::characteristicName(entry.characteristic);
    // Advertisements are also run through the Govee parser, with the device's name when known, so
    // the line shows whether the bytes were recognised. Other characteristics show their count and
    // size instead.
    if (entry.characteristic == core::blecodec::BLECharacteristic::advertisement()) {
        const auto bytes = bytesOf(entry.hex);
        const auto reading = core::blecodec::GoveeReading::parse(
            bytes, name ? std::optional<std::string_view>(*name) : std::nullopt);
        line += " · " + entry.hex + " · " + name.value_or("sin nombre") + " · " +
                (reading ? reading->model : std::string("no reconocido"));
    } else {
        line += " · n=" + std::to_string(entry.count) + " · " + std::to_string(entry.bytes) + " B · " + entry.hex;
    }
    if (auto rate = session::DevicePanel::rateText(entry.count, entry.firstAt, entry.at))
        line += " · " + *rate;
    return line;
}

std::string DiagnosticsPanel::readLine(const std::string &key, double value, runtime::MonotonicTime at,
                                       runtime::MonotonicTime now)
{
    std::string valueText;
    // Cadence always has one decimal, so 90 shows as "90,0". Other whole values lose their
    // decimals: 250.0 gives "250". The 1e15 limit keeps the cast within range; larger values,
    // infinities and NaN go to numberText().
    if (key.ends_with(".cadence_rpm"))
        valueText = session::DevicePanel::decimal(value, 1);
    else if (value == core::roundHalfAwayFromZero(value) && std::fabs(value) < 1e15)
        valueText = std::to_string(static_cast<std::int64_t>(value));
    else
        valueText = numberText(value);
    // A value stamped after `now` counts as 0 seconds old rather than negative.
    const double age = std::max(0.0, std::chrono::duration<double>(now - at).count());
    return key + " = " + valueText + " (hace " + session::DevicePanel::decimal(age, 1) + " s)";
}

std::string DiagnosticsPanel::text(const std::vector<ble::BleTrace> &trace, const Values &values,
                                   runtime::MonotonicTime now, const Names &names)
{
    std::string out = "Recibido (crudo):";
    for (const auto &entry : trace)
        out += "\n" + rawLine(entry, names(entry.slot));
    if (trace.empty())
        out += "\nnada todavía";

    out += "\n\nLeído por TALDO:";
    // The pointers refer to the map's own keys, which stay put because the map is not changed
    // here.
    std::vector<std::tuple<std::int64_t, std::string, const std::string *>> keys;
    for (const auto &[key, value] : values) {
        auto [number, field] = order(key);
        keys.emplace_back(number, std::move(field), &key);
    }
    // The full key is compared last, by content and not by address, so keys that tie on number and
    // field still come out in a fixed order.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<0>(a), std::get<1>(a), *std::get<2>(a)) <
               std::tie(std::get<0>(b), std::get<1>(b), *std::get<2>(b));
    });
    for (const auto &[number, field, key] : keys) {
        const auto &value = values.at(*key);
        out += "\n" + readLine(*key, value.value, value.at, now);
    }
    if (values.empty())
        out += "\nnada todavía";
    return out;
}

} // namespace taldo::app
