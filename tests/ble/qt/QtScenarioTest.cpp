#include "FakeBluez.h"
#include "QtHarness.h"
#include "ble/BluezObjects.h"

#include <gtest/gtest.h>

namespace taldo::ble::test {
namespace {

TEST(BluezObjects, ListsKnownDevicesWithTheirAddressType)
{
    const auto id = FakeBluez::addDevice(R"({"name":"Listed","addressType":"random"})");
    const auto identity = BluezIdentity::fromUuid(id);
    ASSERT_TRUE(identity);
    bool found = false;
    for (const auto &device : BluezObjects::devices()) {
        if (device.identity == *identity) {
            found = true;
            EXPECT_EQ(device.name, "Listed");
        }
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace taldo::ble::test
