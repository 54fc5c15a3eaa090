/*
 * Checks the list of remembered devices: merging, refreshing, forgetting, ordering and its JSON
 * form. The operations take a list and return a new one sorted by slot, which is why expectations
 * index into the result and not the input. After a merge, a slot holds one device and a device
 * holds one slot. Decoding a single entry throws on bad data, whereas decoding a list sets the bad
 * entries aside and keeps the others.
 */
#include "ble/RememberedDevices.h"

#include "core/support/RecordCoding.h"

#include <gtest/gtest.h>

namespace taldo::ble {
namespace {

using namespace core::json;
using K = SensorKind;

// The id depends on n alone, so the same n means the same device across the tests; n must stay
// within 0 to 255 to be unique.
core::Uuid rememberedUuid(int n)
{
    core::Uuid u;
    u.bytes[15] = static_cast<std::uint8_t>(n);
    return u;
}

// Starts without capabilities or advertised name, so a test that needs them sets them afterwards.
RememberedDevice device(int n, SensorSlot slot, double lastSeen = 0)
{
    return {rememberedUuid(n), "device " + std::to_string(n), slot, core::Instant{lastSeen}, std::nullopt, Transport::gatt,
            std::nullopt};
}

// Reduces a list to its slots, so that order can be compared without building whole devices.
std::vector<SensorSlot> slotsOf(const std::vector<RememberedDevice> &list)
{
    std::vector<SensorSlot> out;
    for (const auto &d : list)
        out.push_back(d.slot);
    return out;
}

const SensorSlot power2(K::power, 2);

TEST(RememberedDevices, MergeReplacesBySlotAndById)
{
    EXPECT_EQ(RememberedDevices::merge({}, device(1, SensorSlot::trainer)).size(), 1u);

    // Device 3 pushes device 1 out of power_2. It is found at index 1 because the trainer sorts
    // first.
    auto list = RememberedDevices::merge({device(1, power2), device(2, SensorSlot::trainer)}, device(3, power2));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].id, rememberedUuid(3));

    // Here the id matches instead of the slot: device 1 moves to power_2 and its old entry in
    // power goes.
    list = RememberedDevices::merge({device(1, SensorSlot::power)}, device(1, power2));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].slot, power2);

    // Incoming devices are applied in order, so the later of two that claim the same slot stays.
    list = RememberedDevices::merge(std::vector<RememberedDevice>{},
                                    std::vector{device(1, SensorSlot::power), device(2, SensorSlot::power)});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, rememberedUuid(2));
}

TEST(RememberedDevices, MergeKeepsLearnedCapabilitiesUnlessNewOnesCome)
{
    auto known = device(1, SensorSlot::trainer);
    known.capabilities = Capabilities{.erg = true};
    // The newcomer brings no capabilities, so the known ones stay, while its lastSeen of 5 is
    // taken over.
    auto list = RememberedDevices::merge({known}, device(1, SensorSlot::trainer, 5));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].capabilities, known.capabilities);
    EXPECT_EQ(list[0].lastSeen, core::Instant{5});

    auto fresh = device(1, SensorSlot::trainer);
    // New capabilities replace the old ones as a whole: the result has resistance but no longer
    // erg.
    fresh.capabilities = Capabilities{.resistance = true};
    EXPECT_EQ(RememberedDevices::merge({known}, fresh)[0].capabilities, fresh.capabilities);
}

TEST(RememberedDevices, RefreshOnlyTouchesTheSameDeviceInTheSameSlot)
{
    const std::vector list{device(2, SensorSlot::power), device(1, SensorSlot::trainer)};
    // Device 1 is listed as trainer, so an update for it in power_2 changes nothing; unlike a
    // merge, a refresh never moves a device.
    const auto moved = RememberedDevices::refresh(list, {device(1, power2, 9)});
    EXPECT_EQ(moved, RememberedDevices::sorted(list));
    // The trainer is second in the input but first in the sorted result, hence index 0.
    const auto refreshed = RememberedDevices::refresh(list, {device(1, SensorSlot::trainer, 9)});
    EXPECT_EQ(refreshed[0].lastSeen, core::Instant{9});
    EXPECT_EQ(refreshed.size(), 2u);
}

TEST(RememberedDevices, ForgetAndOrder)
{
    const std::vector list{device(1, SensorSlot::trainer), device(2, power2), device(3, SensorSlot::heart_rate),
                           device(4, SensorSlot::power)};
    EXPECT_EQ(slotsOf(RememberedDevices::sorted(list)),
              (std::vector{SensorSlot::trainer, SensorSlot::heart_rate, SensorSlot::power, power2}));
    // Forgetting a slot nobody holds removes nothing and still returns the list sorted.
    EXPECT_EQ(RememberedDevices::forget(list, SensorSlot::cadence), RememberedDevices::sorted(list));
    const std::vector straps{device(1, SensorSlot::heart_rate), device(2, SensorSlot(K::heart_rate, 2))};
    // The exact slot is removed, not the kind: the first strap stays.
    const auto left = RememberedDevices::forget(straps, SensorSlot(K::heart_rate, 2));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].slot, SensorSlot::heart_rate);
}

TEST(RememberedDevice, JsonForm)
{
    auto d = device(1, power2, 12.5);
    const auto text = encodeText(d);
    // Unset capabilities and advertised name are left out, and the slot is written as its id text.
    EXPECT_EQ(text, R"({"id":"00000000-0000-0000-0000-000000000001","lastSeen":12.5,"name":"device 1",)"
                    R"("slot":"power_2","transport":"gatt"})");
    EXPECT_EQ(decodeText<RememberedDevice>(text), d);
    // Fills every optional part, so the round trip covers what the short form above leaves out.
    d.capabilities = Capabilities{.cadence = true, .quirks = {"resistance_uint8"}};
    d.transport = Transport::broadcast;
    d.advertisedName = "GVH5075_1234";
    EXPECT_EQ(decodeText<RememberedDevice>(encodeText(d)), d);
}

TEST(RememberedDevice, OlderAndOddEntries)
{
    // An open object: each use appends its remaining members and the closing brace.
    const std::string head = R"({"id":"00000000-0000-0000-0000-000000000001","name":"a","lastSeen":1)";
    // Without "slot" the older key "role" is read, and its spelling heart_rate_alt means the
    // second strap.
    EXPECT_EQ(decodeText<RememberedDevice>(head + R"(,"role":"heart_rate_2"})").slot, SensorSlot(K::heart_rate, 2));
    EXPECT_EQ(decodeText<RememberedDevice>(head + R"(,"role":"heart_rate_alt"})").slot, SensorSlot(K::heart_rate, 2));
    // When "slot" is present it decides, and even an unreadable "role" does no harm.
    EXPECT_EQ(decodeText<RememberedDevice>(head + R"(,"slot":"cadence","role":"nonsense"})").slot, SensorSlot::cadence);
    EXPECT_EQ(decodeText<RememberedDevice>(head + R"(,"slot":"cadence"})").transport, Transport::gatt);
    try {
        decodeText<RememberedDevice>(head + R"(,"role":"saddle"})");
        // Reached only if nothing was thrown. FAIL() records the failure and returns, so the
        // handler below does not catch it.
        FAIL();
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.path(), "role");
        EXPECT_EQ(e.reason(), "unknown sensor role saddle");
    }
    // In turn: no slot at all, a slot number out of range, an unknown transport, capabilities
    // lacking required booleans, a malformed id, no name, and a time given as text.
    const std::vector<std::string> bad{
        head + "}",
        head + R"(,"slot":"power_9"})",
        head + R"(,"slot":"power","transport":"usb"})",
        head + R"(,"slot":"power","capabilities":{"erg":true}})",
        R"({"id":"nope","name":"a","lastSeen":1,"slot":"power"})",
        R"({"id":"00000000-0000-0000-0000-000000000001","lastSeen":1,"slot":"power"})",
        R"({"id":"00000000-0000-0000-0000-000000000001","name":"a","lastSeen":"x","slot":"power"})",
    };
    for (const auto &text : bad)
        EXPECT_THROW(decodeText<RememberedDevice>(text), DecodeError) << text;
}

TEST(RememberedDevices, DecodeListSkipsBadEntriesOnly)
{
    // Takes a single digit, as it completes both the last group of the id and the slot; above 6
    // the slot would be refused.
    const auto good = [](int n) {
        return R"({"id":"00000000-0000-0000-0000-00000000000)" + std::to_string(n) +
               R"(","name":"a","lastSeen":1,"slot":"power_)" + std::to_string(n) + R"("})";
    };
    const auto text = "[" + good(1) + "," + R"({"id":"00000000-0000-0000-0000-000000000002","name":"b",)"
                      R"("lastSeen":1,"slot":"power_9"})" + "," + good(3) + "]";
    const auto decoded = RememberedDevices::decodeList(parse(text));
    ASSERT_EQ(decoded.devices.size(), 2u);
    // The third entry moves up to index 1, since the skipped one leaves no gap.
    EXPECT_EQ(decoded.devices[1].slot, SensorSlot(K::power, 3));
    ASSERT_EQ(decoded.skipped.size(), 1u);
    // The path counts from zero in the original array, so it points at the entry as it stands in
    // the stored text.
    EXPECT_EQ(decoded.skipped[0].path(), "[1].slot");
    EXPECT_NE(std::string(decoded.skipped[0].what()).find("power_9"), std::string::npos);
    // Skipping applies to entries only: a document that is not an array fails as a whole.
    EXPECT_THROW(RememberedDevices::decodeList(parse("{}")), DecodeError);
}

} // namespace
} // namespace taldo::ble
