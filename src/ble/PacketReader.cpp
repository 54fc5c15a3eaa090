/*
 * Turns a raw characteristic payload into one line of Spanish text. read() looks the
 * characteristic up in a table of reader functions; the reader lets the matching core codec parse
 * the bytes and words the parsed fields, joined by a middle dot where there are several. A payload
 * the codec refuses gives "ilegible" or a dash, depending on the reader, and a characteristic
 * without a reader gives a dash. Nothing is kept between calls except constant tables, so the
 * order of calls does not matter.
 */
#include "ble/PacketReader.h"

#include "core/blecodec/Battery.h"
#include "core/blecodec/CSC.h"
#include "core/blecodec/CyclingPower.h"
#include "core/blecodec/FTMS.h"
#include "core/blecodec/HeartRate.h"
#include "core/support/Text.h"

#include <array>
#include <cstdio>
#include <type_traits>
#include <utility>
#include <vector>

namespace taldo::ble {

using namespace core::blecodec;

namespace {

const std::string kDash = "—";
const std::string kUnreadable = "ilegible";

std::string join(const std::vector<std::string> &items, std::string_view separator = " · ")
{
    std::string out;
    for (const auto &item : items) {
        // The separator is written only once there is text before it, so the line never starts
        // with one.
        if (!out.empty())
            out += separator;
        out += item;
    }
    return out;
}

// One decimal with a decimal comma; a whole value loses its ",0".
std::string decimalTrimmed(double value)
{
    auto text = core::text::fixed1Comma(value);
    // The length test keeps resize() from going below zero. 85,0 becomes 85, while 85,5 stays as
    // it is.
    if (text.size() >= 2 && text.ends_with(",0"))
        text.resize(text.size() - 2);
    return text;
}

std::string hex2(std::uint8_t byte)
{
    // Room for two digits and the terminating zero; the padding turns 5 into "05".
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02x", byte);
    return buffer;
}

std::string indoorBikeData(std::span<const std::uint8_t> data)
{
    const auto walk = FTMS::walkIndoorBikeData(data);
    if (!walk)
        return kUnreadable;
    const auto &v = walk->value;
    std::vector<std::string> items;
    // Speed, power and cadence keep their places even when the packet lacks them, a dash standing
    // for the missing value.
    items.push_back("vel " + (v.speed_kmh ? core::text::fixed1Comma(*v.speed_kmh) + " km/h" : kDash));
    items.push_back("pot " + (v.power_w ? std::to_string(*v.power_w) + " W" : kDash));
    items.push_back("cad " + (v.cadence_rpm ? decimalTrimmed(*v.cadence_rpm) + " rpm" : kDash));
    std::vector<std::string> words;
    const auto size = static_cast<std::int64_t>(data.size());
    // Lists the bytes after the declared fields as little-endian 16-bit words, each with its
    // offset. An odd end is rounded up: with end 7 and 12 bytes, the words at 8 and 10 are shown.
    // Bytes 2c 01 at offset 8 read as "8:300". A single byte left at the end is not listed.
    for (auto o = walk->end + walk->end % 2; o + 1 < size; o += 2)
        words.push_back(std::to_string(o) + ":" + std::to_string(data[o] | data[o + 1] << 8));
    if (!words.empty())
        items.push_back("sin declarar " + join(words, " "));
    return join(items);
}

// Shared by the power and cadence readers so that both word the crank alike. The time is printed
// raw, in units of 1/1024 s, so 2048 stands for two seconds.
std::string crank(std::uint16_t revolutions, std::uint16_t time)
{
    return "biela " + std::to_string(revolutions) + " rev · t " + std::to_string(time);
}

std::string cyclingPower(std::span<const std::uint8_t> data)
{
    const auto m = CyclingPower::parseMeasurement(data);
    if (!m)
        return kUnreadable;
    std::vector<std::string> items{"pot " + std::to_string(m->power_w) + " W"};
    // The balance is read straight from the payload: bit 0 of the flags announces it, and it
    // follows two bytes of flags and two of power. It counts in half percents, so 101 reads as
    // 50,5 %. The size test guards against a packet that sets the flag but ends early.
    if ((data[0] & 0x01) && data.size() > 4)
        items.push_back("bal " + decimalTrimmed(data[4] * 0.5) + " %");
    if (m->crankRevolutions && m->crankEventTime1024)
        items.push_back(crank(*m->crankRevolutions, *m->crankEventTime1024));
    else
        items.push_back("sin biela");
    return join(items);
}

std::string csc(std::span<const std::uint8_t> data)
{
    const auto m = CSC::parse(data);
    if (!m)
        return kUnreadable;
    std::vector<std::string> items;
    // A count is shown only together with its event time, since the wording needs both.
    if (m->wheelRevolutions && m->wheelEventTime1024)
        items.push_back("rueda " + std::to_string(*m->wheelRevolutions) + " rev · t " +
                        std::to_string(*m->wheelEventTime1024));
    if (m->crankRevolutions && m->crankEventTime1024)
        items.push_back(crank(*m->crankRevolutions, *m->crankEventTime1024));
    return items.empty() ? "sin rueda ni biela" : join(items);
}

std::string heartRate(std::span<const std::uint8_t> data)
{
    const auto m = HeartRate::parse(data);
    if (!m)
        return kUnreadable;
    std::vector<std::string> items{"fc " + std::to_string(m->bpm) + " ppm"};
    // Only the number of intervals is shown, not their lengths: three intervals give "rr 3".
    if (!m->rrIntervals_ms.empty())
        items.push_back("rr " + std::to_string(m->rrIntervals_ms.size()));
    return join(items);
}

std::string resultWord(ControlResult result)
{
    // Without a default label the compiler can warn when a result is added to the enum but not
    // worded here.
    switch (result) {
    case ControlResult::success:
        return "éxito";
    case ControlResult::notSupported:
        return "no soportado";
    case ControlResult::invalidParameter:
        return "parámetro inválido";
    case ControlResult::failed:
        return "falló";
    case ControlResult::notPermitted:
        return "no permitido";
    case ControlResult::unknown:
        break;
    }
    return "desconocido";
}

std::string controlPoint(std::span<const std::uint8_t> data)
{
    // The array size must equal the number of rows: a spare row would be zero-filled and would
    // match op 00 as well.
    static const std::array<std::pair<std::uint8_t, std::string_view>, 8> names{{
        {0x00, "solicitar control"},
        {0x01, "reinicio"},
        {0x04, "resistencia objetivo"},
        {0x05, "potencia objetivo"},
        {0x07, "iniciar"},
        {0x08, "detener o pausar"},
        {0x11, "simulación"},
        {0x13, "spin down"},
    }};
    // A payload that does not parse as a control response gives a dash, not "ilegible".
    const auto response = FTMS::parseControlResponse(data);
    if (!response)
        return kDash;
    auto line = "op " + hex2(response->request);
    // A successful answer to request 0x05 reads "op 05 potencia objetivo: éxito"; a code outside
    // the table shows its number alone.
    for (const auto &[op, name] : names)
        if (op == response->request)
            line += " " + std::string(name);
    return line + ": " + resultWord(response->result);
}

std::string statusText(const MachineStatus &status)
{
    return std::visit(
        [](const auto &s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            // The last branch takes whatever alternative is not named before it, so a new kind of
            // status would be worded as a safety stop until it gets a branch of its own.
            if constexpr (std::is_same_v<S, MachineStatus::TargetPower>)
                return "potencia objetivo " + std::to_string(s.watts) + " W";
            else if constexpr (std::is_same_v<S, MachineStatus::TargetResistance>)
                return "resistencia objetivo " + decimalTrimmed(s.level);
            else if constexpr (std::is_same_v<S, MachineStatus::Simulation>)
                return "simulación pendiente " + decimalTrimmed(s.parameters.grade_pct) + " %";
            else if constexpr (std::is_same_v<S, MachineStatus::SpinDown>)
                return "spin down " + std::string(core::toString(s.status));
            else if constexpr (std::is_same_v<S, MachineStatus::Other>)
                return "op " + hex2(s.opCode);
            else if constexpr (std::is_same_v<S, MachineStatus::Reset>)
                return "reinicio";
            else if constexpr (std::is_same_v<S, MachineStatus::Stopped>)
                return "detenido";
            else if constexpr (std::is_same_v<S, MachineStatus::Paused>)
                return "pausado";
            else if constexpr (std::is_same_v<S, MachineStatus::Started>)
                return "iniciado";
            else if constexpr (std::is_same_v<S, MachineStatus::ControlLost>)
                return "control perdido";
            else
                return "parada de seguridad";
        },
        status.value);
}

std::string machineStatus(std::span<const std::uint8_t> data)
{
    const auto status = FTMS::parseMachineStatus(data);
    return status ? "estado: " + statusText(*status) : kUnreadable;
}

std::string battery(std::span<const std::uint8_t> data)
{
    const auto level = BatteryLevel::parse(data);
    // An unreadable level keeps the "bat" label and puts a dash in place of the number.
    return "bat " + (level ? std::to_string(*level) + " %" : kDash);
}

} // namespace

std::string PacketReader::characteristicName(const BLEUUID &c)
{
    // The rows hold addresses, so the identifiers must outlive this static table. A size larger
    // than the number of rows would leave a null pointer for the loop to dereference.
    static const std::array<std::pair<const BLEUUID *, std::string_view>, 10> names{{
        {&BLECharacteristic::cyclingPowerMeasurement(), "Cycling Power"},
        {&BLECharacteristic::indoorBikeData(), "FTMS Indoor Bike"},
        {&BLECharacteristic::heartRateMeasurement(), "Heart Rate"},
        {&BLECharacteristic::cscMeasurement(), "CSC"},
        {&BLECharacteristic::machineStatus(), "FTMS Status"},
        {&BLECharacteristic::controlPoint(), "FTMS Control"},
        {&BLECharacteristic::coreBodyTemperature(), "CORE"},
        {&BLECharacteristic::temperatureMeasurement(), "Health Thermometer"},
        {&BLECharacteristic::temperature(), "ESS Temperature"},
        {&BLECharacteristic::advertisement(), "difusión"},
    }};
    for (const auto &[uuid, name] : names)
        if (*uuid == c)
            return std::string(name);
    // A characteristic outside the table is shown by its identifier's own description.
    return c.description();
}

std::string PacketReader::read(const BLEUUID &c, std::span<const std::uint8_t> data)
{
    using R = std::string (*)(std::span<const std::uint8_t>);
    // Shorter than the name table on purpose of lookup alone: a characteristic such as CORE has a
    // name but no reader here, so its payload reads as a dash.
    static const std::array<std::pair<const BLEUUID *, R>, 7> readers{{
        {&BLECharacteristic::indoorBikeData(), indoorBikeData},
        {&BLECharacteristic::cyclingPowerMeasurement(), cyclingPower},
        {&BLECharacteristic::cscMeasurement(), csc},
        {&BLECharacteristic::heartRateMeasurement(), heartRate},
        {&BLECharacteristic::controlPoint(), controlPoint},
        {&BLECharacteristic::machineStatus(), machineStatus},
        {&BLECharacteristic::batteryLevel(), battery},
    }};
    for (const auto &[uuid, reader] : readers)
        if (*uuid == c)
            return reader(data);
    return kDash;
}

} // namespace taldo::ble
