/*
 * Reduces Bluetooth identifiers to one lower-case text form, so that equality, ordering and
 * hashing can work on the plain string. Both constructors put 16-bit SIG numbers into the full
 * 36-character form; sig16 recovers the number from that form, and description builds on sig16.
 * The accessors for known services and characteristics hand out references to constants built on
 * first call. The JSON coder reads through the text constructor and writes the normalised text.
 */
#include "core/blecodec/BLEIdentifiers.h"

#include "core/support/RecordCoding.h"

#include <algorithm>
#include <charconv>

namespace taldo::core::blecodec {
namespace {

constexpr std::string_view kSigSuffix = "-0000-1000-8000-00805f9b34fb";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Fills from the last digit to the first, so small numbers keep their leading zeros: 0x001F gives
// "001f".
std::string hex4(std::uint16_t n)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(4, '0');
    for (int i = 3; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = digits[n & 0xF];
        n = static_cast<std::uint16_t>(n >> 4);
    }
    return out;
}

} // namespace

BLEUUID::BLEUUID(std::string_view text)
{
    m_raw.reserve(text.size());
    for (char c : text)
        m_raw.push_back(lowerAscii(c));
    // isHexDigit takes a to f in lower case only, so this test has to follow the loop; "2AD2"
    // would fail it before.
    const bool allHex = !m_raw.empty() && std::all_of(m_raw.begin(), m_raw.end(), isHexDigit);
    // Eight digits already include the upper half and need only the 28-character suffix; four
    // digits get "0000" in front first. Both "2ad2" and "00002ad2" end up as the same 36
    // characters.
    if (allHex && m_raw.size() == 8)
        m_raw += kSigSuffix;
    else if (allHex && m_raw.size() == 4)
        m_raw = "0000" + m_raw + std::string(kSigSuffix);
}

BLEUUID::BLEUUID(std::uint16_t sig) : m_raw("0000" + hex4(sig) + std::string(kSigSuffix)) {}

std::optional<std::uint16_t> BLEUUID::sig16() const
{
    if (m_raw.size() != 36 || !m_raw.starts_with("0000") || !m_raw.ends_with(kSigSuffix))
        return std::nullopt;
    // The text constructor takes anything, so a 36-character text with matching ends can still
    // hold "zzzz" here; it is turned away before the conversion, whose result is not checked.
    const std::string_view digits = std::string_view(m_raw).substr(4, 4);
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    std::uint16_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

std::string BLEUUID::description() const
{
    if (const auto n = sig16())
        return hex4(*n);
    return m_raw;
}

// Each function owns a local static, which C++ initialises once even when threads race, and which
// static initialisers elsewhere can already use. The returned reference stays valid while the
// program runs normally.
#define TALDO_BLE_ID(Owner, name, init)                                                                                \
    const BLEUUID &Owner::name()                                                                                       \
    {                                                                                                                  \
        static const BLEUUID id(init);                                                                                 \
        return id;                                                                                                     \
    }

// The type written in each entry picks the constructor. Text entries are normalised as well, so
// "FFFF" is held as "0000ffff" on the SIG base.
TALDO_BLE_ID(BLEService, ftms, std::uint16_t{0x1826})
TALDO_BLE_ID(BLEService, cyclingPower, std::uint16_t{0x1818})
TALDO_BLE_ID(BLEService, heartRate, std::uint16_t{0x180D})
TALDO_BLE_ID(BLEService, cyclingSpeedCadence, std::uint16_t{0x1816})
TALDO_BLE_ID(BLEService, deviceInformation, std::uint16_t{0x180A})
TALDO_BLE_ID(BLEService, battery, std::uint16_t{0x180F})
TALDO_BLE_ID(BLEService, healthThermometer, std::uint16_t{0x1809})
TALDO_BLE_ID(BLEService, environmentalSensing, std::uint16_t{0x181A})
TALDO_BLE_ID(BLEService, coreTemperature, std::string_view("00002100-5b1e-4347-b07c-97b514dae121"))

TALDO_BLE_ID(BLECharacteristic, fitnessMachineFeature, std::uint16_t{0x2ACC})
TALDO_BLE_ID(BLECharacteristic, indoorBikeData, std::uint16_t{0x2AD2})
TALDO_BLE_ID(BLECharacteristic, supportedResistanceRange, std::uint16_t{0x2AD6})
TALDO_BLE_ID(BLECharacteristic, supportedPowerRange, std::uint16_t{0x2AD8})
TALDO_BLE_ID(BLECharacteristic, controlPoint, std::uint16_t{0x2AD9})
TALDO_BLE_ID(BLECharacteristic, machineStatus, std::uint16_t{0x2ADA})
TALDO_BLE_ID(BLECharacteristic, cyclingPowerMeasurement, std::uint16_t{0x2A63})
TALDO_BLE_ID(BLECharacteristic, heartRateMeasurement, std::uint16_t{0x2A37})
TALDO_BLE_ID(BLECharacteristic, cscMeasurement, std::uint16_t{0x2A5B})
TALDO_BLE_ID(BLECharacteristic, manufacturerName, std::uint16_t{0x2A29})
TALDO_BLE_ID(BLECharacteristic, modelNumber, std::uint16_t{0x2A24})
TALDO_BLE_ID(BLECharacteristic, batteryLevel, std::uint16_t{0x2A19})
TALDO_BLE_ID(BLECharacteristic, temperatureMeasurement, std::uint16_t{0x2A1C})
TALDO_BLE_ID(BLECharacteristic, temperature, std::uint16_t{0x2A6E})
TALDO_BLE_ID(BLECharacteristic, coreBodyTemperature, std::string_view("00002101-5b1e-4347-b07c-97b514dae121"))
TALDO_BLE_ID(BLECharacteristic, advertisement, std::string_view("FFFF"))

#undef TALDO_BLE_ID

} // namespace taldo::core::blecodec

namespace taldo::core::json {

blecodec::BLEUUID Coder<blecodec::BLEUUID>::decode(const Json &j) const
{
    if (!j.is_string())
        wrongType(j, "string");
    return blecodec::BLEUUID(j.get_ref<const std::string &>());
}

// Writes the long form, not the short description; reading it back leaves it unchanged, so a round
// trip gives an equal identifier.
Json Coder<blecodec::BLEUUID>::encode(const blecodec::BLEUUID &v) const { return v.raw(); }

} // namespace taldo::core::json
