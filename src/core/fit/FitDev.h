#pragma once

#include "core/fit/FitBaseType.h"
#include "core/fit/FitDevice.h"
#include "core/fit/FitField.h"
#include "core/fit/FitSample.h"
#include "core/fit/SourceStamp.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::core {

// A metric that can get one developer field per source.
enum class MultiMetric { power, cadence, hr };
constexpr auto enumNames(MultiMetric)
{
    return std::array{std::pair{MultiMetric::power, std::string_view("power")},
                      std::pair{MultiMetric::cadence, std::string_view("cadence")},
                      std::pair{MultiMetric::hr, std::string_view("hr")}};
}

// Which developer fields an activity file carries, how they are numbered and
// named, and what each record puts in them. Every field belongs to developer
// data index 0 and to the record message.
namespace FitDev {

inline constexpr std::int64_t maxSlots = 6;

struct Slot {
    std::string kind;
    std::int64_t n = 1;
    friend bool operator==(const Slot &, const Slot &) = default;
};

// One developer field of the catalogue.
struct FieldEntry {
    std::int64_t num = 0;
    std::string name;
    FitBaseType type = FitBaseType::uint8;
    std::string units;
    friend bool operator==(const FieldEntry &, const FieldEntry &) = default;
};

struct PerSource {
    MultiMetric metric = MultiMetric::power;
    std::vector<std::string> slots; // empty when the metric had fewer than two sources
    friend bool operator==(const PerSource &, const PerSource &) = default;
};

// The decision for one ride.
struct DevLayout {
    std::vector<PerSource> perSource; // power, cadence, hr
    std::vector<SourceMetric> switched;
    bool hasSkin = false;
    bool hasHsi = false;
    bool hasRoom = false;
    std::vector<FieldEntry> descriptions; // in file order
    friend bool operator==(const DevLayout &, const DevLayout &) = default;
};

// "power_3" is slot 3 of kind "power"; a key without a numeric suffix is slot 1 of itself.
Slot slotNumber(std::string_view key);

// The catalogue entry of a source for a metric; nothing when it has none.
std::optional<FieldEntry> slotField(MultiMetric metric, std::string_view key);

// A sample's readings of a metric by source key, falling back to the fixed
// trainer/power-meter fields when the sample has no map.
SourceReadings bySlot(const FitSample &sample, MultiMetric metric);

// The source keys that get developer fields for a metric, in field order;
// empty when fewer than two sources gave a reading.
std::vector<std::string> multiSources(const std::vector<FitSample> &samples, MultiMetric metric);

// The metrics whose recorded source changed during the ride.
std::vector<SourceMetric> switchedMetrics(const std::vector<FitSample> &samples);

DevLayout devLayout(const std::vector<FitSample> &samples);

// 2 when the ride needs developer fields, else 1.
int fitProtocol(const std::vector<FitSample> &samples);

// The developer values of one record message, in the layout's order.
// Device indexes are 1-based positions in `devices`.
void recordFields(const DevLayout &layout, const FitSample &sample, const std::vector<FitDevice> &devices,
                  std::vector<FitDevField> &out);

// The 1-based position of the first device serving `kind`; nothing when none does.
std::optional<std::int64_t> deviceIndex(const std::vector<FitDevice> &devices, std::string_view kind);

} // namespace FitDev
} // namespace taldo::core
