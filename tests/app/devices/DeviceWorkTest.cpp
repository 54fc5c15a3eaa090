#include "DevicesFixture.h"

#include "app/screens/devices/DevicesViewState.h"

namespace taldo::app::test {
namespace {

using ble::SensorSlot;

std::optional<core::Instant> lastSeen(const std::vector<ble::RememberedDevice> &list, SensorSlot slot)
{
    for (const auto &device : list)
        if (device.slot == slot)
            return device.lastSeen;
    return std::nullopt;
}

// The app model going away stops the devices' background work (the screen's
// feed, the remembered-devices store, a forget under way) and waits for it
// before its manager goes: the forget still reaches the database, nothing
// resumes into the deleted model or manager (the sanitizer build checks),
// and the next app model's manager is followed afresh.
TEST_F(DevicesFixture, AppModelEndsItsDeviceWorkFirst)
{
    put("devices.remembered", "[" + entry(strap, "heart_rate") + "," + entry(strap2, "heart_rate_2") + "]");
    const core::Instant start = clock->wall();
    assign(strap, SensorSlot::heart_rate);
    assign(strap2, SensorSlot{ble::SensorKind::heart_rate, 2});
    {
        DevicesViewState view;
        view.setApp(&app());
        settle([&] { return view.devices()->state(SensorSlot::heart_rate).status == ble::DeviceStatus::connected; });
        settle([&] { return lastSeen(run(app().rememberedDevices()), SensorSlot::heart_rate) >= start; });
        EXPECT_GE(app().deviceWork().running(), 3u) << "the feed, its followers and the store";

        view.forget(QStringLiteral("heart_rate_2"));
        model.reset();
        EXPECT_EQ(view.app(), nullptr);
    }
    clock->advance(10s);
    QCoreApplication::processEvents();

    const core::Instant restart = clock->wall();
    AppModel &second = app();
    const auto kept = run(second.rememberedDevices());
    ASSERT_EQ(kept.size(), 1u) << "the forget under way was saved";
    EXPECT_EQ(kept.front().slot, SensorSlot::heart_rate);
    settle([&] { return second.devices()->status(SensorSlot::heart_rate) == ble::DeviceStatus::connected; });
    settle([&] { return lastSeen(run(second.rememberedDevices()), SensorSlot::heart_rate) >= restart; });
}

} // namespace
} // namespace taldo::app::test
