/*
 * Turns wheel speed into pedalling cadence through a checked gear, and sends JSON decoding through
 * make() as well, so a stored gear meets the same tooth limits as one built in code.
 */
#include "core/blecodec/FixedGear.h"

#include "core/support/RecordCoding.h"

#include <cmath>

namespace taldo::core::blecodec {

std::optional<FixedGear> FixedGear::make(std::int64_t chainring, std::int64_t cog)
{
    if (chainring < 22 || chainring > 60 || (cog != 14 && cog != 18))
        return std::nullopt;
    return FixedGear(chainring, cog);
}

std::optional<double> FixedGear::cadence(std::optional<double> speed_ms, std::optional<double> power) const
{
    if (!speed_ms)
        return std::nullopt;
    // Tested before power, so a still wheel gives 0 even when the power is missing.
    if (*speed_ms <= 0)
        return 0.0;
    // NaN needs its own test, since NaN < minW is false.
    if (!power || std::isnan(*power) || *power < minW)
        return std::nullopt;
    // Wheel turns per minute divided by the ratio: 10 m/s on 50/14 gives 600 / (3.571 * 2.096),
    // about 80 rpm.
    return *speed_ms * 60 / (ratio() * wheel_m);
}

} // namespace taldo::core::blecodec

namespace taldo::core::json {
namespace {

struct GearWire {
    std::int64_t chainring = 0;
    std::int64_t cog = 0;
    static auto fields() { return std::tuple{field("chainring", &GearWire::chainring), field("cog", &GearWire::cog)}; }
};

} // namespace

blecodec::FixedGear Coder<blecodec::FixedGear>::decode(const Json &j) const
{
    const auto wire = json::decode<GearWire>(j);
    if (auto gear = blecodec::FixedGear::make(wire.chainring, wire.cog))
        return *gear;
    throw DecodeError({}, "chainring or cog out of range");
}

Json Coder<blecodec::FixedGear>::encode(const blecodec::FixedGear &gear) const
{
    return json::encode(GearWire{gear.chainring(), gear.cog()});
}

} // namespace taldo::core::json
