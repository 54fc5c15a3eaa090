/*
 * Decides from the whole ride which developer fields are needed, then fills them for one sample at
 * a time. devLayout goes first: multiSources and switchedMetrics scan the samples, and slotField
 * turns source keys into numbered entries. recordFields then walks the same layout in the same
 * order, so descriptions and values stay paired by position. Nothing is kept between calls; the
 * layout carries the decisions.
 */
#include "core/fit/FitDev.h"

#include "core/support/RecordCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace taldo::core::FitDev {

namespace {

// Calls fn(key, reading) for each source reading of a sample without copying
// the maps: a record is visited once per developer field.
template <class Fn>
void forEachReading(const FitSample &s, MultiMetric metric, Fn &&fn)
{
    const std::optional<SourceReadings> *map = nullptr;
    const std::optional<std::int64_t> *trainer = nullptr;
    const std::optional<std::int64_t> *meter = nullptr;
    switch (metric) {
    case MultiMetric::power: map = &s.power_by, trainer = &s.trainer_power_w, meter = &s.meter_power_w; break;
    case MultiMetric::cadence:
        map = &s.cadence_by, trainer = &s.trainer_cadence_rpm, meter = &s.meter_cadence_rpm;
        break;
    case MultiMetric::hr: map = &s.hr_by; break;
    }
    // A map that is present wins even when it is empty; the fixed fields are then not looked at.
    if (*map) {
        for (const auto &[key, value] : **map)
            fn(std::string_view(key), value);
        return;
    }
    // One reading is enough to report both sources, the other with no value. Heart rate has no
    // fixed fields, so trainer stays null there and nothing is reported.
    if (trainer && (*trainer || *meter)) {
        fn(std::string_view("trainer"), *trainer);
        fn(std::string_view("power"), *meter);
    }
}

// An unknown key and a source without a reading both come back as nothing.
std::optional<std::int64_t> readingOf(const FitSample &s, MultiMetric metric, std::string_view key)
{
    std::optional<std::int64_t> out;
    forEachReading(s, metric, [&](std::string_view k, const std::optional<std::int64_t> &v) {
        if (k == key)
            out = v;
    });
    return out;
}

// One finite reading anywhere in the ride is enough to give the field to the layout.
bool anyFinite(const std::vector<FitSample> &samples, std::optional<double> FitSample::*member)
{
    return std::any_of(samples.begin(), samples.end(), [&](const FitSample &s) {
        const auto &v = s.*member;
        return v && std::isfinite(*v);
    });
}

FieldEntry sourceField(SourceMetric metric)
{
    switch (metric) {
    case SourceMetric::power: return {4, "Power Source", FitBaseType::uint8, "device_index"};
    case SourceMetric::cadence: return {5, "Cadence Source", FitBaseType::uint8, "device_index"};
    case SourceMetric::hr: return {6, "Heart Rate Source", FitBaseType::uint8, "device_index"};
    case SourceMetric::speed: break;
    }
    return {7, "Speed Source", FitBaseType::uint8, "device_index"};
}

// The literal is split because C is a hexadecimal digit and would otherwise be taken into the \xB0
// escape.
const FieldEntry skinField{8, "skin_temperature", FitBaseType::float32, "\xC2\xB0" "C"};
const FieldEntry hsiField{9, "heat_strain_index", FitBaseType::float32, "a.u."};
const FieldEntry roomField{40, "room_temperature", FitBaseType::float32, "\xC2\xB0" "C"};

// This order fixes the order of the source fields in the layout, and so in the records.
constexpr std::array<SourceMetric, 4> sourceMetrics{SourceMetric::power, SourceMetric::cadence, SourceMetric::hr,
                                                    SourceMetric::speed};
constexpr std::array<MultiMetric, 3> multiMetrics{MultiMetric::power, MultiMetric::cadence, MultiMetric::hr};

std::optional<double> asReal(const std::optional<std::int64_t> &v)
{
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}

} // namespace

Slot slotNumber(std::string_view key)
{
    const auto underscore = key.rfind('_');
    if (underscore == std::string_view::npos)
        return {std::string(key), 1};
    const std::string_view digits = key.substr(underscore + 1);
    // The key heart_rate ends in "rate", which is no number, so it stays whole as slot 1. A bare
    // trailing underscore is treated the same way.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {std::string(key), 1};
    std::int64_t n = 0;
    for (const char c : digits) {
        // Stops before n * 10 + digit would overflow. The largest value stands in for the number,
        // and slotField rejects it as above maxSlots.
        if (n > (std::numeric_limits<std::int64_t>::max() - (c - '0')) / 10) {
            n = std::numeric_limits<std::int64_t>::max();
            break;
        }
        n = n * 10 + (c - '0');
    }
    return {std::string(key.substr(0, underscore)), n};
}

// Field numbers must not collide across metrics, since they share one developer data index. With n
// up to 6, heart rate takes 30 to 35, the further power meters 10 to 14 and their cadence 20 to
// 24. Raising maxSlots to 7 would give the cadence of power_7 number 25, which Sensor Cadence
// already has.
std::optional<FieldEntry> slotField(MultiMetric metric, std::string_view key)
{
    const Slot slot = slotNumber(key);
    const std::int64_t n = slot.n;
    if (n < 1 || n > maxSlots)
        return std::nullopt;
    const std::string number = std::to_string(n);
    if (metric == MultiMetric::hr) {
        if (slot.kind != "heart_rate")
            return std::nullopt;
        return FieldEntry{29 + n, "Heart Rate " + number, FitBaseType::uint8, "bpm"};
    }
    const bool power = metric == MultiMetric::power;
    if (slot.kind == "trainer") {
        if (n != 1)
            return std::nullopt;
        return power ? FieldEntry{0, "Zidezed Power", FitBaseType::uint16, "watts"}
                     : FieldEntry{2, "Zidezed Cadence", FitBaseType::uint8, "rpm"};
    }
    if (slot.kind == "cadence") {
        if (power || n != 1)
            return std::nullopt;
        return FieldEntry{25, "Sensor Cadence", FitBaseType::uint8, "rpm"};
    }
    if (slot.kind == "power") {
        if (power)
            return n == 1 ? FieldEntry{1, "Powermeter Power", FitBaseType::uint16, "watts"}
                          : FieldEntry{8 + n, "Powermeter Power " + number, FitBaseType::uint16, "watts"};
        return n == 1 ? FieldEntry{3, "Powermeter Cadence", FitBaseType::uint8, "rpm"}
                      : FieldEntry{18 + n, "Powermeter Cadence " + number, FitBaseType::uint8, "rpm"};
    }
    return std::nullopt;
}

SourceReadings bySlot(const FitSample &sample, MultiMetric metric)
{
    SourceReadings out;
    forEachReading(sample, metric, [&](std::string_view key, const std::optional<std::int64_t> &v) {
        out.emplace(std::string(key), v);
    });
    return out;
}

std::vector<std::string> multiSources(const std::vector<FitSample> &samples, MultiMetric metric)
{
    // Keys seen with a reading, each with its catalogue number (or none).
    // A ride has a handful of sources: a flat list beats a map here.
    std::vector<std::pair<std::string, std::optional<std::int64_t>>> seen;
    for (const auto &s : samples)
        forEachReading(s, metric, [&](std::string_view key, const std::optional<std::int64_t> &v) {
            // A source that never gives a value gets no field and does not count towards the two.
            if (!v)
                return;
            for (const auto &entry : seen)
                if (entry.first == key)
                    return;
            const auto field = slotField(metric, key);
            seen.emplace_back(std::string(key), field ? std::optional(field->num) : std::nullopt);
        });
    std::vector<std::pair<std::int64_t, std::string>> ordered;
    // Keys without a catalogue number are dropped here, before the count of two.
    for (auto &[key, num] : seen)
        if (num)
            ordered.emplace_back(*num, std::move(key));
    if (ordered.size() < 2)
        return {};
    // Sorts by field number, not by name: for power, trainer (0) comes before power_2 (10), though
    // a source map yields power_2 first.
    std::sort(ordered.begin(), ordered.end());
    std::vector<std::string> out;
    for (auto &entry : ordered)
        out.push_back(std::move(entry.second));
    return out;
}

std::vector<SourceMetric> switchedMetrics(const std::vector<FitSample> &samples)
{
    std::vector<SourceMetric> out;
    for (const SourceMetric metric : sourceMetrics) {
        const std::string *first = nullptr;
        for (const auto &s : samples) {
            if (!s.src)
                continue;
            // Missing and empty stamps are skipped, so trainer, empty, trainer is no switch, while
            // trainer, empty, power is one.
            const auto &text = (*s.src)[metric];
            if (!text || text->empty())
                continue;
            if (!first) {
                first = &*text;
            } else if (*text != *first) {
                out.push_back(metric);
                break;
            }
        }
    }
    return out;
}

DevLayout devLayout(const std::vector<FitSample> &samples)
{
    DevLayout layout;
    for (const MultiMetric metric : multiMetrics)
        layout.perSource.push_back({metric, multiSources(samples, metric)});
    layout.switched = switchedMetrics(samples);
    layout.hasSkin = anyFinite(samples, &FitSample::skin_c);
    layout.hasHsi = anyFinite(samples, &FitSample::hsi);
    layout.hasRoom = anyFinite(samples, &FitSample::room_c);
    // The dereference relies on multiSources having kept only keys for which slotField has an
    // entry. These entries must come first, because recordFields counts through the descriptions
    // from index 0.
    for (const auto &entry : layout.perSource)
        for (const auto &key : entry.slots)
            layout.descriptions.push_back(*slotField(entry.metric, key));
    for (const SourceMetric metric : layout.switched)
        layout.descriptions.push_back(sourceField(metric));
    if (layout.hasSkin)
        layout.descriptions.push_back(skinField);
    if (layout.hasHsi)
        layout.descriptions.push_back(hsiField);
    if (layout.hasRoom)
        layout.descriptions.push_back(roomField);
    return layout;
}

// Builds the whole layout to answer, so its cost grows with the length of the ride.
int fitProtocol(const std::vector<FitSample> &samples) { return devLayout(samples).descriptions.empty() ? 1 : 2; }

std::optional<std::int64_t> deviceIndex(const std::vector<FitDevice> &devices, std::string_view kind)
{
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].kind == kind)
            return static_cast<std::int64_t>(i + 1);
    return std::nullopt;
}

// Expects the layout that devLayout built for the same ride. A field is written even when the
// sample has no value for it, which keeps the developer fields of the ride's records alike.
void recordFields(const DevLayout &layout, const FitSample &sample, const std::vector<FitDevice> &devices,
                  std::vector<FitDevField> &out)
{
    out.clear();
    // The per-source fields open the descriptions, in the same order.
    std::size_t described = 0;
    for (const auto &entry : layout.perSource)
        for (const auto &key : entry.slots) {
            // A layout with fewer descriptions than slots ends the record here, leaving out the
            // later fields as well.
            if (described >= layout.descriptions.size())
                return;
            const FieldEntry &field = layout.descriptions[described++];
            out.push_back({static_cast<std::uint8_t>(field.num), field.type,
                           asReal(readingOf(sample, entry.metric, key)), 0});
        }
    for (const SourceMetric metric : layout.switched) {
        // Stays empty when the sample has no stamp, none for this metric, or one that matches no
        // device.
        std::optional<double> index;
        if (sample.src)
            if (const auto &kind = (*sample.src)[metric])
                if (const auto position = deviceIndex(devices, *kind))
                    index = static_cast<double>(*position);
        out.push_back({static_cast<std::uint8_t>(sourceField(metric).num), FitBaseType::uint8, index, 0});
    }
    // The numbers and types here repeat skinField, hsiField and roomField, so a change must be
    // made in both places.
    if (layout.hasSkin)
        out.push_back({8, FitBaseType::float32, sample.skin_c, 0});
    if (layout.hasHsi)
        out.push_back({9, FitBaseType::float32, sample.hsi, 0});
    if (layout.hasRoom)
        out.push_back({40, FitBaseType::float32, sample.room_c, 0});
}

} // namespace taldo::core::FitDev
