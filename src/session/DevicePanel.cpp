/*
 * Turns slots, latest values and typed text into what the device rows display or store. Stored
 * slot ids go through SensorSlot::fromId, and one that does not parse is ignored or left as it
 * was. Typed input ends in one of three outcomes, so that an emptied field stays apart from a
 * rejected one. Elsewhere an empty optional means there is nothing to show or choose. The one
 * thing kept between calls is a C locale made on first use.
 */
#include "session/DevicePanel.h"

#include "core/support/Text.h"
#include "session/Wording.h"
#include "session/StatusDetail.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace taldo::session {

using ble::SensorField;
using ble::SensorKind;
using ble::SensorSlot;
using runtime::Duration;
using runtime::MonotonicTime;

namespace {

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, since an empty match would be found without end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// strtod in the C locale over the whole text, whatever the process locale is.
std::optional<double> parseCDouble(const std::string &text)
{
    // Made once and kept for the life of the process. If that fails, every text is refused rather
    // than read with the process locale.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
    if (!c || text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(text.c_str(), &end, c);
    // Any unread rest refuses the whole text: "21x" stops at the x. Words such as "nan" and "inf"
    // do parse, so callers have to test for finite values.
    if (end != text.c_str() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::string DevicePanel::decimal(double value, int digits) { return decimalText(value, digits); }

std::string DevicePanel::label(SensorSlot slot)
{
    std::string name;
    switch (slot.kind) {
    case SensorKind::trainer: name = "Revavez"; break;
    case SensorKind::heart_rate: name = "Frecuencia cardíaca"; break;
    case SensorKind::power: name = "Potenciómetro"; break;
    case SensorKind::cadence: name = "Cadencia"; break;
    case SensorKind::core_temp: name = "Temperatura central"; break;
    case SensorKind::room_temp: name = "Temperatura de la sala"; break;
    }
    // The first slot carries no number. The diagnostics report groups packets by this text, so
    // slots that shared a label would be merged there.
    if (slot.index >= 2)
        name += " " + std::to_string(slot.index);
    return name;
}

std::vector<SensorSlot> DevicePanel::rows(const std::set<SensorSlot> &present)
{
    // The set keeps a first slot that is already present from appearing twice, and it gives the
    // slot order.
    std::set<SensorSlot> all = present;
    for (const auto kind : ble::allSensorKinds())
        all.insert(SensorSlot(kind, 1));
    return {all.begin(), all.end()};
}

bool DevicePanel::canAddAnother(SensorKind kind, const std::vector<SensorSlot> &rows)
{
    // Rows count whether or not a device fills them, so an empty first slot added by rows() takes
    // one of the maxPerKind places.
    const auto ofKind = std::count_if(rows.begin(), rows.end(), [kind](const SensorSlot &s) { return s.kind == kind; });
    return SensorSlot::isMulti(kind) && ofKind < SensorSlot::maxPerKind;
}

std::optional<SensorSlot> DevicePanel::nextSlot(SensorKind kind, const std::vector<SensorSlot> &rows)
{
    if (!canAddAnother(kind, rows))
        return std::nullopt;
    return SensorSlot::next(kind, rows);
}

bool DevicePanel::belongs(SensorSlot slot, Metric metric)
{
    switch (metric) {
    case Metric::power: return slot.kind == SensorKind::trainer || slot.kind == SensorKind::power;
    case Metric::hr: return slot.kind == SensorKind::heart_rate;
    case Metric::cadence:
    case Metric::speed: break;
    }
    return false;
}

std::vector<SensorSlot> DevicePanel::group(Metric metric, const std::vector<SensorSlot> &withDevice)
{
    std::vector<SensorSlot> out;
    std::copy_if(withDevice.begin(), withDevice.end(), std::back_inserter(out),
                 [metric](const SensorSlot &s) { return belongs(s, metric); });
    // Sorted so that the result does not depend on the order in which the devices were given.
    std::stable_sort(out.begin(), out.end());
    return out;
}

std::optional<SensorSlot> DevicePanel::effectivePrimary(Metric metric, const std::optional<std::string> &stored,
                                                        const std::vector<SensorSlot> &assigned)
{
    if (!stored)
        return std::nullopt;
    const auto slot = SensorSlot::fromId(*stored);
    // An unassigned slot is left out of the answer but not erased from storage, so the preference
    // applies again once the slot is assigned.
    if (!slot || !belongs(*slot, metric) || std::find(assigned.begin(), assigned.end(), *slot) == assigned.end())
        return std::nullopt;
    return slot;
}

Duration DevicePanel::freshness(SensorField field)
{
    using std::chrono::seconds;
    // The fields that leave the switch share the 30 s limit. With no default label, a compiler can
    // warn when a new field is not placed.
    switch (field) {
    case SensorField::power_w:
    case SensorField::cadence_rpm:
    case SensorField::speed_kmh: return seconds(3);
    case SensorField::hr_bpm: return seconds(5);
    case SensorField::core_c:
    case SensorField::skin_c:
    case SensorField::hsi:
    case SensorField::room_c:
    case SensorField::humidity_pct: break;
    }
    return seconds(30);
}

std::string DevicePanel::valuesLine(SensorSlot slot, const std::map<SensorField, TimedValue> &values, MonotonicTime now)
{
    struct Part {
        SensorField field;
        std::string prefix;
        // Decimals, or none for the rounded integer.
        std::optional<int> digits;
        std::string suffix;
    };
    std::vector<Part> parts;
    // The order of the parts is the order shown, and values of fields not listed for the kind are
    // ignored.
    switch (slot.kind) {
    case SensorKind::trainer:
    case SensorKind::power:
        parts = {{SensorField::power_w, "", {}, " W"}, {SensorField::cadence_rpm, "", {}, " rpm"}};
        break;
    case SensorKind::heart_rate: parts = {{SensorField::hr_bpm, "", {}, " ppm"}}; break;
    case SensorKind::cadence:
        parts = {{SensorField::cadence_rpm, "", {}, " rpm"}, {SensorField::speed_kmh, "", 1, " km/h"}};
        break;
    case SensorKind::core_temp:
        parts = {{SensorField::core_c, "", 1, " °C"}, {SensorField::skin_c, "piel ", 1, " °C"}, {SensorField::hsi, "HSI ", 1, ""}};
        break;
    case SensorKind::room_temp:
        parts = {{SensorField::room_c, "", 1, " °C"}, {SensorField::humidity_pct, "", {}, " %"}};
        break;
    }

    std::string out;
    for (const auto &part : parts) {
        const auto it = values.find(part.field);
        // The limit is inclusive: power exactly 3 s old is still shown. A trainer with power 4 s
        // old and a cadence of 90 that is 1 s old gives just "90 rpm".
        if (it == values.end() || now - it->second.at > freshness(part.field))
            continue;
        if (!out.empty())
            out += " · ";
        const double v = it->second.value;
        out += part.prefix + (part.digits ? decimalText(v, *part.digits) : roundedText(v)) + part.suffix;
    }
    return out.empty() ? "—" : out;
}

std::optional<std::string> DevicePanel::rateText(std::int64_t count, MonotonicTime firstAt, MonotonicTime at)
{
    // One packet has no gap to measure, and refusing it keeps the divisor below from being zero.
    // Equal or reversed instants give no rate either.
    if (count <= 1 || at - firstAt <= Duration::zero())
        return std::nullopt;
    const double span = std::chrono::duration<double>(at - firstAt).count();
    // The divisor is the number of gaps, not of packets: 11 packets over 5 s give 5 / 10, "cada
    // 0,5 s".
    return "cada " + decimalText(span / static_cast<double>(count - 1), 1) + " s";
}

std::optional<std::string> DevicePanel::cadenceRouteNote(std::optional<ble::CadenceRoute> route,
                                                         const std::optional<std::string> &other)
{
    if (!route)
        return std::nullopt;
    // The `ftms` route needs no note. Only `none` leaves the switch, and the text then depends on
    // whether another source can stand in.
    switch (*route) {
    case ble::CadenceRoute::ftms: return std::nullopt;
    case ble::CadenceRoute::cps: return "cadencia por Cycling Power del revavez";
    case ble::CadenceRoute::csc: return "cadencia por el sensor CSC del revavez";
    case ble::CadenceRoute::undeclared: return "cadencia leída de datos no estándar del revavez";
    case ble::CadenceRoute::gear: return "cadencia ≈ estimada por velocidad y piñón fijo";
    case ble::CadenceRoute::none: break;
    }
    if (other)
        return "el revavez no envía cadencia: se usa " + *other;
    return "sin cadencia · el revavez no envía cadencia: conecta un sensor de cadencia o configura tu piñón fijo";
}

std::optional<std::string> DevicePanel::otherCadenceSource(const std::vector<CadenceCandidate> &candidates)
{
    auto sorted = candidates;
    // Makes the choice independent of the candidates' order: within each search below the lowest
    // slot wins.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.slot < b.slot; });
    // A power meter has to deliver cadence to qualify, while a cadence sensor is accepted further
    // down without a look at its flag.
    const auto meter = std::find_if(sorted.begin(), sorted.end(),
                                    [](const auto &c) { return c.slot.kind == SensorKind::power && c.cadence; });
    if (meter != sorted.end())
        return meter->name;
    const auto sensor =
        std::find_if(sorted.begin(), sorted.end(), [](const auto &c) { return c.slot.kind == SensorKind::cadence; });
    if (sensor != sorted.end())
        return sensor->name;
    return std::nullopt;
}

DevicePanel::GearInput DevicePanel::parseGear(std::string_view text, std::int64_t cog)
{
    const auto trimmed = core::text::trimmed(text);
    if (trimmed.empty())
        return GearInput::clear();
    const auto chainring = core::text::parseInteger(trimmed);
    if (!chainring)
        return GearInput::invalid();
    // A readable number is not enough: FixedGear::make decides whether chainring and cog form a
    // gear, and its refusal counts as invalid input.
    if (const auto gear = core::blecodec::FixedGear::make(*chainring, cog))
        return GearInput::value(*gear);
    return GearInput::invalid();
}

DevicePanel::RoomTempInput DevicePanel::parseRoomTemp(std::string_view text)
{
    auto typed = std::string(core::text::trimmed(text));
    if (typed.empty())
        return RoomTempInput::clear();
    // Accepts a decimal comma and the typographic minus, so "−2,5" is parsed as "-2.5". A text
    // with both separators, such as "1.234,5", ends up with two points and is refused.
    typed = replaceAll(replaceAll(std::move(typed), ",", "."), "\u2212", "-");
    const auto value = parseCDouble(typed);
    // The range applies before rounding and includes both ends: 60 passes, but 60.04 is refused
    // although it would round to 60. The finite test is needed for "nan", which both comparisons
    // would let through.
    if (!value || !std::isfinite(*value) || *value < -30 || *value > 60)
        return RoomTempInput::invalid();
    return RoomTempInput::value(roundRoomTemp(*value));
}

// Halves go towards positive infinity: 21.25 gives floor(213) / 10 = 21.3, and -0.25 gives
// floor(-2) / 10 = -0.2.
double DevicePanel::roundRoomTemp(double celsius) { return std::floor(celsius * 10 + 0.5) / 10; }

std::map<std::string, std::string> DevicePanel::migrateTileSources(const std::map<std::string, std::string> &stored)
{
    auto out = stored;
    // Keys stay as they are, and so do values that do not name a slot.
    for (auto &[key, value] : out)
        if (const auto slot = SensorSlot::fromId(value))
            value = slot->id();
    return out;
}

std::optional<std::string> DevicePanel::statusDetail(ble::DeviceStatus status, const std::optional<std::string> &detail,
                                                     ble::Transport transport)
{
    switch (status) {
    case ble::DeviceStatus::connecting: return std::nullopt;
    case ble::DeviceStatus::connected:
        if (detail == StatusDetail::readopted)
            return "Readoptado tras reiniciarse";
        return std::nullopt;
    case ble::DeviceStatus::reconnecting:
        return "Reconectando: la conexión queda pendiente hasta que vuelva a emitir";
    case ble::DeviceStatus::lost: break;
    }
    // The order of these tests matters: a search is reported whatever the transport, and on a
    // broadcast device the unknown-peripheral detail is not considered.
    if (detail == StatusDetail::searching)
        return "Perdido · buscando el sensor por su nombre; la conexión sigue pendiente";
    if (transport == ble::Transport::broadcast)
        return "Perdido: sin paquetes desde hace más de un minuto; vuelve solo con el siguiente";
    if (detail == StatusDetail::unknownPeripheral)
        return "Bluetooth no encuentra este dispositivo. Enciéndelo y usa «Buscar».";
    return "Perdido: la conexión sigue pendiente; volverá solo al encenderlo o acercarlo";
}

} // namespace taldo::session
