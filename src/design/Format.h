#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace taldo::design {

// The short number texts of the interface. A missing or non-finite value
// is always "—". Whole numbers round halves away from zero; nothing depends
// on the process locale.
class Format {
public:
    Format() = delete;

    // Seconds as "m:ss", or "h:mm:ss" from one hour on; negatives show 0:00.
    static std::string clock(std::optional<double> seconds);

    // Whole watts, sign kept: "250 W", "-4 W".
    static std::string watts(std::optional<double> watts);

    // The percentage with `digits` decimals (negatives mean none), a narrow
    // no-break space and "%": "87.5 %".
    static std::string pct(std::optional<double> pct, std::int64_t digits);

    // Grams per hour rounded to a multiple of `step` (to a whole number when
    // the step is not above 0): "65 g/h".
    static std::string gramsPerHour(std::optional<double> gramsPerHour, double step);

    // A short duration: 45", 1', 1:30, 2'. Negatives show 0".
    static std::string minutesLabel(double seconds);
};

} // namespace taldo::design
