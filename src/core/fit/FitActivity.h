#pragma once

#include "core/fit/FitDevice.h"
#include "core/fit/FitLap.h"
#include "core/fit/FitSample.h"
#include "core/fit/FitSourceEvent.h"
#include "core/fit/Pause.h"
#include "core/support/Record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace taldo::core {

// A finished ride, ready for FIT encoding. Times are milliseconds since the
// Unix epoch; `utcOffsetMin` is local time minus UTC. Its JSON keys are
// camel case, unlike the samples'.
struct FitActivity {
    std::int64_t start = 0;
    std::vector<FitSample> samples;
    std::vector<FitLap> laps;
    std::vector<Pause> pauses;
    std::uint32_t serial = 0;
    std::int64_t softwareVersion = 0;
    std::string productName;
    std::vector<FitDevice> devices;
    std::int64_t utcOffsetMin = 0;
    std::vector<FitSourceEvent> sourceEvents;

    // True when two or more sources of the ride get their own power,
    // respectively cadence, developer field.
    bool hasDualPower() const;
    bool hasDualCadence() const;

    template <class Self = FitActivity>
    static auto fields()
    {
        using A = Self;
        return std::tuple{json::field("start", &A::start),
                          json::field("samples", &A::samples),
                          json::field("laps", &A::laps),
                          json::field("pauses", &A::pauses),
                          json::field("serial", &A::serial),
                          json::field("softwareVersion", &A::softwareVersion),
                          json::field("productName", &A::productName),
                          json::field("devices", &A::devices),
                          json::field("utcOffsetMin", &A::utcOffsetMin),
                          json::field("sourceEvents", &A::sourceEvents, std::vector<FitSourceEvent>{})};
    }
    friend bool operator==(const FitActivity &, const FitActivity &) = default;
};

} // namespace taldo::core

TALDO_COMPILED_RECORD(taldo::core::FitActivity);
