/*
 * Checks two small value types of the link layer: which devices a scan filter lets through, and
 * how the errors compare and read as text. In a filter, an absent set puts no condition on the
 * device while an empty set matches nothing, so the two must not be swapped.
 */
#include "ble/BLEError.h"
#include "ble/PlatformError.h"
#include "ble/ScanFilter.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using core::blecodec::BLEService;

// Only the low byte of n is kept, so ids differ for 0 to 255 and 256 would repeat 0.
core::Uuid uuid(int n)
{
    core::Uuid u;
    u.bytes[15] = static_cast<std::uint8_t>(n);
    return u;
}

TEST(ScanFilter, Matches)
{
    const std::set hrAndPower{BLEService::heartRate(), BLEService::cyclingPower()};
    const std::set hrOnly{BLEService::heartRate()};
    // The device may offer more than the filter asks for: heart rate plus power passes, heart rate
    // alone does not.
    const ScanFilter power{std::set{BLEService::cyclingPower()}, std::nullopt};
    EXPECT_TRUE(power.matches(hrAndPower, uuid(1)));
    EXPECT_FALSE(power.matches(hrOnly, uuid(1)));
    // With no service set, a device that advertises no services still passes on its id.
    const ScanFilter onlyX{std::nullopt, std::set{uuid(1)}};
    EXPECT_TRUE(onlyX.matches({}, uuid(1)));
    EXPECT_FALSE(onlyX.matches(hrAndPower, uuid(2)));
    EXPECT_FALSE((ScanFilter{std::set<core::blecodec::BLEUUID>{}, std::nullopt}).matches(hrAndPower, uuid(1)));
    EXPECT_FALSE((ScanFilter{std::nullopt, std::set<core::Uuid>{}}).matches(hrAndPower, uuid(1)));
    EXPECT_TRUE(ScanFilter::all().matches({}, uuid(3)));
}

TEST(BLEError, EqualityAndRendering)
{
    // Services compare by UUID, so the named constant equals one built from its text.
    EXPECT_EQ(BLEError::missingService(BLEService::ftms()), BLEError::missingService(core::blecodec::BLEUUID("1826")));
    // The same UUID under another kind of error is a different error.
    EXPECT_FALSE(BLEError::missingService(BLEService::ftms()) == BLEError::missingCharacteristic(BLEService::ftms()));
    // The reason takes part in the comparison, so a drop with a text differs from one without.
    EXPECT_FALSE(BLEError::disconnected() == BLEError::disconnected("simulated drop"));
    EXPECT_EQ(BLEError::unavailable(CentralState::poweredOff), BLEError::unavailable(CentralState::poweredOff));
    EXPECT_FALSE(BLEError::unavailable(CentralState::poweredOff) == BLEError::unavailable(CentralState::unknown));
    EXPECT_STREQ(BLEError::missingService(BLEService::ftms()).what(), "missingService(1826)");
    EXPECT_STREQ(BLEError::disconnected("simulated drop").what(), "disconnected(simulated drop)");
    EXPECT_STREQ(BLEError::unavailable(CentralState::poweredOff).what(), "unavailable(poweredOff)");
    EXPECT_STREQ(BLEError::timeout().what(), "timeout");
    EXPECT_EQ(PlatformError("UnknownRemoteDeviceError", "gone"), PlatformError("UnknownRemoteDeviceError", "gone"));
    EXPECT_STREQ(PlatformError("UnknownRemoteDeviceError", "gone").what(), "UnknownRemoteDeviceError: gone");
}

} // namespace
} // namespace taldo::ble
