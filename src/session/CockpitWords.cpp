/*
 * Builds the Spanish strings and strip entries for temperatures, cadence, distance, speed, road
 * parameters and recorded events. No state is kept between calls, so a result depends on the
 * arguments alone. Missing input turns into nullopt or into a visible placeholder such as "sin
 * dato" or "—", depending on whether the screen still has something to show. Device and sensor
 * names are trimmed first, because a blank name has to count as no name.
 */
#include "session/CockpitWords.h"

#include "core/support/Text.h"
#include "session/Wording.h"
#include "session/TileSources.h"

#include <algorithm>

namespace taldo::session {

using ble::CadenceRoute;
using ble::SensorSlot;

namespace {


std::string trimmedText(std::string_view text) { return std::string(core::text::trimmed(text)); }

// A key can be present and still hold no reading, so an unlisted field and an empty one both come
// back as nullopt.
std::optional<double> humidityOf(const SensorView &room)
{
    const auto it = room.values.find(ble::SensorField::humidity_pct);
    return it == room.values.end() ? std::nullopt : it->second;
}

// With date D and source S the result is "(D, S)"; without a date it is "(S)".
std::string provenance(const core::ProgramRoadValue &v)
{
    return "(" + (v.date ? *v.date + ", " : std::string()) + v.source + ")";
}

} // namespace

std::vector<StripItem> CockpitWords::tempItems(const TempView &temps, const std::vector<SensorView> &sensors)
{
    std::vector<StripItem> out;
    // The pointer refers into the caller's vector and is null when the slot has no view, so it
    // also answers whether that sensor is listed.
    const auto viewOf = [&](SensorSlot slot) {
        const auto it = std::find_if(sensors.begin(), sensors.end(), [&](const SensorView &v) { return v.slot == slot; });
        return it == sensors.end() ? nullptr : &*it;
    };

    // The core temperature decides whether there is a reading. Skin temperature and HSI only feed
    // its note, so without a core value they are not shown, and a listed core sensor yields "sin
    // dato".
    if (temps.core_c) {
        std::vector<std::string> parts;
        if (temps.skin_c)
            parts.push_back("piel " + decimalText(*temps.skin_c, 1) + " °C");
        if (temps.hsi)
            parts.push_back("HSI " + decimalText(*temps.hsi, 1));
        // With no parts the note is nullopt rather than an empty string.
        out.push_back({"Temp", decimalText(*temps.core_c, 1), "°C",
                       parts.empty() ? std::nullopt : std::optional(joined(parts, kSeparator))});
    } else if (viewOf(SensorSlot::core_temp)) {
        out.push_back({"Temp", std::nullopt, "°C", "sin dato"});
    }

    const auto *room = viewOf(SensorSlot::room_temp);
    if (temps.room_c) {
        std::optional<std::string> note;
        // Order of preference for the note: typed by hand, then humidity, then the sensor's label.
        // A room value can exist without a room sensor, hence the null checks; the note then stays
        // empty.
        if (temps.roomManual) {
            note = "escrita a mano";
        } else if (const auto humidity = room ? humidityOf(*room) : std::nullopt) {
            note = "humedad " + roundedText(*humidity) + " %";
        } else if (room) {
            note = room->label();
        }
        out.push_back({"Sala", decimalText(*temps.room_c, 1), "°C", note});
    } else if (room) {
        out.push_back({"Sala", std::nullopt, "°C", "sin dato"});
    }
    return out;
}

std::optional<std::string> CockpitWords::primaryEvent(std::string_view event, const std::vector<core::FitDevice> &devices)
{
    std::vector<std::string_view> pieces;
    // Splits on every colon and keeps empty pieces: "primary:hr:auto" gives three, and
    // "primary::auto" also gives three with an empty middle one. The pieces are views into
    // `event`, so they are copied into strings before being changed.
    for (std::size_t start = 0;;) {
        const auto colon = event.find(':', start);
        pieces.push_back(event.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    // Exactly three pieces are required, so an id containing a colon makes the event unrecognised.
    if (pieces.size() != 3 || pieces[0] != "primary")
        return std::nullopt;

    // Only these two metrics are translated; another one appears in the sentence as it was
    // recorded.
    std::string metric(pieces[1]);
    if (metric == "hr")
        metric = "FC";
    else if (metric == "power")
        metric = "potencia";

    // An id that is neither "auto" nor a known slot is kept verbatim.
    std::string source(pieces[2]);
    if (source == "auto") {
        source = "automático";
    } else if (const auto slot = SensorSlot::fromId(source)) {
        // Searches from the back, so when several devices share a slot the last one in the list
        // supplies the name. `slot` holds a value here, so a device whose kind is not recognised
        // cannot match.
        const auto device = std::find_if(devices.rbegin(), devices.rend(),
                                         [&](const core::FitDevice &d) { return SensorSlot::fromId(d.kind) == slot; });
        std::string name;
        if (device != devices.rend()) {
            // A model that is blank after trimming falls through to the device's name, and a blank
            // name falls through to the generic name of the slot's kind.
            name = device->model ? trimmedText(*device->model) : std::string();
            if (name.empty())
                name = trimmedText(device->name);
        }
        source = name.empty() ? TileSources::kindName(*slot) : name;
    }
    return "Principal de " + metric + ": " + source;
}

std::optional<std::string> CockpitWords::controlEvent(std::string_view event)
{
    if (event == "control:erg")
        return "Control: ERG";
    if (event == "control:free")
        return "Control: Libre";
    return std::nullopt;
}

std::optional<std::string> CockpitWords::cadenceFootnote(const std::optional<std::string> &source,
                                                         std::optional<CadenceRoute> trainerRoute, bool hasCadence)
{
    if (source)
        return source;
    // An unknown route (nullopt) differs from CadenceRoute::none, so the hint to connect a sensor
    // waits until the trainer is known to give no cadence.
    if (trainerRoute == CadenceRoute::none && !hasCadence)
        return "sin cadencia: conecta un sensor";
    return std::nullopt;
}

std::string CockpitWords::cadenceValue(std::optional<std::int64_t> cadence, bool estimated)
{
    // Only an absent cadence gives the dash; zero is a real value and prints as "0". An estimated
    // 85 prints as "≈ 85".
    if (!cadence)
        return "—";
    return (estimated ? "≈ " : "") + std::to_string(*cadence);
}

bool CockpitWords::cadenceEstimated(const std::optional<SensorSlot> &shown, std::optional<CadenceRoute> trainerRoute)
{
    // Empty optionals compare unequal to a value, so an unknown source or route counts as not
    // estimated.
    return shown == SensorSlot::trainer && trainerRoute == CadenceRoute::gear;
}

std::optional<std::string> CockpitWords::cadenceLatest(std::optional<std::int64_t> cadence,
                                                       const std::optional<SensorSlot> &shown,
                                                       std::optional<CadenceRoute> trainerRoute)
{
    // An estimate is withheld entirely here, whereas cadenceValue shows it with a mark.
    if (!cadence || cadenceEstimated(shown, trainerRoute))
        return std::nullopt;
    return std::to_string(*cadence);
}

std::string CockpitWords::gearInfo(const core::blecodec::FixedGear &gear)
{
    return "Cadencia estimada desde la velocidad del revavez con piñón fijo (" + std::to_string(gear.chainring()) +
           "/" + std::to_string(gear.cog()) + "). Se asume una rueda de " +
           decimalText(core::blecodec::FixedGear::wheel_m, 3) +
           " m de circunferencia, porque el revavez no informa la que usa por dentro; puede diferir un poco de la "
           "real.";
}

std::string CockpitWords::km(double metres, bool estimated)
{
    return decimalText(metres / 1000, 1) + " km" + (estimated ? " est." : "");
}

// One m/s is 3.6 km/h, so 10 m/s gives 36.
std::string CockpitWords::kmh(double metresPerSecond) { return decimalText(metresPerSecond * 3.6, 1); }

std::optional<double> CockpitWords::avgSpeedKmh(std::optional<double> distance_m, std::int64_t seconds)
{
    // Rejecting zero seconds also avoids a division by zero below. For example, 30000 m in 3600 s
    // gives 30 km/h.
    if (!distance_m || seconds <= 0)
        return std::nullopt;
    return *distance_m / static_cast<double>(seconds) * 3.6;
}

std::vector<std::string> CockpitWords::roadInfo(const std::optional<core::ProgramRoad> &road,
                                                const std::optional<std::string> &missing, bool estimated)
{
    // Both conditions are needed: an estimate without its road parameters falls through to the
    // trainer-speed text.
    if (estimated && road) {
        const auto &r = *road;
        // Decimals follow each parameter's size: rolling resistance is usually a few thousandths,
        // so it gets five.
        return {
            "Estimación en ruta plana sin viento (Martin et al. 1998): la potencia de cada segundo mueve una bici "
            "virtual con inercia. La velocidad del revavez solo cuenta en los segundos sin potencia.",
            "Masa " + decimalText(r.mass_kg, 1) + " kg: tú " + decimalText(r.rider_kg.value, 1) + " kg " +
                provenance(r.rider_kg) + " + bici " + decimalText(r.bike_kg.value, 1) + " kg " + provenance(r.bike_kg) +
                ".",
            "CdA " + decimalText(r.cda_m2.value, 3) + " m² " + provenance(r.cda_m2) + ".",
            "Crr " + decimalText(r.crr.value, 5) + " " + provenance(r.crr) + ".",
            "η " + decimalText(r.eta.value, 3) + " " + provenance(r.eta) + ". ρ " + decimalText(r.rho_kg_m3.value, 4) +
                " kg/m³ " + provenance(r.rho_kg_m3) + ".",
        };
    }
    std::vector<std::string> lines{"Velocidad del revavez, sumada segundo a segundo."};
    // The reason is added only when the road is absent and the text is not blank.
    if (!road && missing) {
        const auto why = trimmedText(*missing);
        // Adds the full stop only if the reason lacks one.
        if (!why.empty())
            lines.push_back("Sin estimación: " + why + (why.ends_with('.') ? "" : "."));
    }
    return lines;
}

} // namespace taldo::session
