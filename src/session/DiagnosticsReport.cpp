/*
 * Builds the diagnostics report as a list of text blocks that are joined at the end with a blank
 * line between them. Packet traces are first grouped by the label of their slot. Each listed
 * device then looks up its group by role, and the groups that no device claims follow as blocks of
 * their own. The groups hold pointers into the caller's trace list, so no packets are copied.
 */
#include "session/DiagnosticsReport.h"

#include "ble/PacketReader.h"
#include "core/support/Rounding.h"
#include "session/DevicePanel.h"
#include "session/Wording.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>

namespace taldo::session {

namespace {


QTimeZone zoneOf(const std::string &id)
{
    QTimeZone zone(QByteArray::fromStdString(id));
    return zone.isValid() ? zone : QTimeZone::utc();
}

// Dates in one time zone with a fixed pattern, digits only.
class DateWriter {
public:
    DateWriter(const QTimeZone &zone, QString pattern) : m_zone(zone), m_pattern(std::move(pattern)) {}

    std::string operator()(core::Instant at) const
    {
        // Whole milliseconds, cut like the pattern cuts seconds; microseconds
        // first, so that a millisecond stored as a double keeps its value.
        const double micros = std::round(at.unixSeconds() * 1e6);
        // Cutting keeps a time from running ahead: 1.9996 s is 1999600 µs, then 1999 ms, and
        // prints as .999 instead of the next second.
        const auto ms = core::saturatingCast(std::floor(micros / 1000.0));
        return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms, m_zone), m_pattern).toStdString();
    }

private:
    // Held by reference, so the zone must outlive the writer; text() declares it before both of
    // its writers.
    const QTimeZone &m_zone;
    QString m_pattern;
};

std::string learntScale(double scale)
{
    // A whole scale is written without decimals, so 2 gives "2" and 0.5 gives "0,5". Infinity
    // equals its own truncation, so the finite test is what keeps it out of the integer branch.
    if (std::isfinite(scale) && scale == std::trunc(scale))
        return roundedText(scale);
    return decimalText(scale, 1);
}

void appendCharacteristics(std::vector<std::string> &lines, std::vector<const ble::BleTrace *> traces,
                           const DateWriter &time)
{
    // Sorts the function's own list of pointers and leaves the caller's order alone. Being stable,
    // it keeps traces of the same characteristic in the order they arrived.
    std::stable_sort(traces.begin(), traces.end(),
                     [](const auto *a, const auto *b) { return a->characteristic.raw() < b->characteristic.raw(); });
    bool first = true;
    for (const auto *trace : traces) {
        // The blank line goes before each trace but the first, so the block does not end with an
        // empty line.
        if (!first)
            lines.emplace_back();
        first = false;
        lines.push_back(ble::PacketReader::characteristicName(trace->characteristic) + " · n=" +
                        std::to_string(trace->count) + " · " + std::to_string(trace->bytes) + " B");
        for (const auto &packet : trace->packets)
            lines.push_back(time(packet.wall) + "  " + packet.hex + "  → " + packet.read);
    }
}

} // namespace

std::string DiagnosticsReport::capabilitiesText(const std::optional<ble::Capabilities> &capabilities)
{
    if (!capabilities)
        return "—";
    const auto &c = *capabilities;
    std::vector<std::string> items;
    // The order of this table is the order of the words in the report.
    const std::pair<bool, const char *> flags[] = {{c.erg, "ERG"},           {c.resistance, "resistencia"},
                                                   {c.simulation, "simulación"}, {c.spinDown, "spin down"},
                                                   {c.cadence, "cadencia"},   {c.power, "potencia"},
                                                   {c.heartRate, "FC"}};
    for (const auto &[on, word] : flags)
        if (on)
            items.emplace_back(word);
    if (!c.quirks.empty()) {
        std::vector<std::string> quirks(c.quirks.begin(), c.quirks.end());
        // The quirks are joined with spaces into one item, because commas separate the items
        // themselves.
        items.push_back("quirks " + joined(quirks, " "));
    }
    return items.empty() ? "ninguna" : joined(items, ", ");
}

std::string DiagnosticsReport::text(const std::string &app, const std::string &os, core::Instant at,
                                    const std::vector<Device> &devices, const std::vector<ble::BleTrace> &trace,
                                    const std::string &timeZone, const std::vector<ble::RadioAdapter> &adapters)
{
    const auto zone = zoneOf(timeZone);
    const DateWriter headerDate(zone, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const DateWriter packetTime(zone, QStringLiteral("HH:mm:ss.zzz"));

    std::vector<std::string> blocks{"TALDO Zidezed " + app + " · Linux " + os + " · " + headerDate(at)};
    // With a single adapter there is nothing to tell apart.
    if (adapters.size() > 1) {
        std::vector<std::string> lines;
        // Two passes put the adapter in use first wherever it stands in the list. If none is in
        // use, the block holds just the others.
        for (const auto &adapter : adapters)
            if (adapter.inUse)
                lines.push_back("adaptador en uso: " + adapter.path + std::string(kSeparator) + adapter.address);
        for (const auto &adapter : adapters)
            if (!adapter.inUse)
                lines.push_back("otro adaptador: " + adapter.path + std::string(kSeparator) + adapter.address +
                                std::string(kSeparator) + (adapter.powered ? "encendido" : "apagado"));
        blocks.push_back(joined(lines, "\n"));
    }

    // Keyed by label text, so a device's role must match DevicePanel::label exactly to find its
    // packets. The map also fixes the order of the unclaimed groups at the end.
    std::map<std::string, std::vector<const ble::BleTrace *>> groups;
    for (const auto &t : trace)
        groups[DevicePanel::label(t.slot)].push_back(&t);

    for (const auto &device : devices) {
        std::vector<std::string> lines{device.role + std::string(kSeparator) + device.name};
        std::vector<std::string> identity;
        if (device.manufacturer)
            identity.push_back(*device.manufacturer);
        if (device.model)
            identity.push_back(*device.model);
        // Either part may be missing; with neither, the model line is left out.
        if (const auto identityText = joined(identity, " "); !identityText.empty())
            lines.push_back("modelo: " + identityText);
        lines.push_back("capacidades: " + device.capabilities);
        if (device.cadenceRoute)
            lines.push_back("ruta de cadencia: " + *device.cadenceRoute);
        if (const auto &field = device.learntField) {
            // Names two neighbouring bytes: an offset of 3 prints "bytes 3–4". The addition clamps
            // at the largest value instead of overflowing.
            lines.push_back("campo aprendido: bytes " + std::to_string(field->offset) + "–" +
                            std::to_string(core::saturatingAdd<std::int64_t>(field->offset, 1)) + " × " +
                            learntScale(field->scale));
        }
        if (device.gear)
            lines.push_back("piñón fijo: " + std::to_string(device.gear->chainring()) + "/" +
                            std::to_string(device.gear->cog()));
        // A group is not removed once it is printed, so two devices with the same role would both
        // show it.
        if (const auto group = groups.find(device.role); group != groups.end()) {
            lines.emplace_back();
            appendCharacteristics(lines, group->second, packetTime);
        } else {
            lines.push_back("sin paquetes todavía");
        }
        blocks.push_back(joined(lines, "\n"));
    }

    for (const auto &[key, traces] : groups) {
        // Keeps packets visible when their slot has no device in the list, for example after a
        // sensor was left out of `devices`.
        const bool listed = std::any_of(devices.begin(), devices.end(), [&](const Device &d) { return d.role == key; });
        if (listed)
            continue;
        // The empty second entry leaves a blank line under the title, as in the blocks of listed
        // devices.
        std::vector<std::string> lines{key, ""};
        appendCharacteristics(lines, traces, packetTime);
        blocks.push_back(joined(lines, "\n"));
    }
    return joined(blocks, "\n\n");
}

} // namespace taldo::session
