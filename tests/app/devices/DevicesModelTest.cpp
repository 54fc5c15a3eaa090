/*
 * Runs a DevicesModel against the app model's own device manager and settings database, with
 * simulated peripherals in place of the radio. A test stores preferences or assigns devices, calls
 * fed() to start the feed, and then uses settle() to move virtual time until the manager's events
 * have reached the model. Actions such as pick, forget and setPrimary go through the model, and
 * their effect is checked in its state, in the stored rows and in the calls noted by the recording
 * radio and ride host. What must be loaded when the feed starts has to be stored before fed().
 */
#include "DevicesFixture.h"

#include "core/blecodec/FTMS.h"

namespace taldo::app::test {
namespace {

using ble::SensorKind;
using ble::SensorSlot;
using core::blecodec::ControlResult;
using core::blecodec::SpinDownStatus;
using session::Metric;

// Builds the discovery a scan would report for a device, so that upsert and pick can be called
// without waiting for the radio. A null name stands for an advertisement that carried none.
ble::DiscoveredPeripheral seen(const std::shared_ptr<ble::SimulatedPeripheral> &device,
                               std::optional<std::string> name)
{
    return ble::DiscoveredPeripheral{device->id(), std::move(name), -60, {}, std::nullopt, std::nullopt};
}

// Keeps the model's own order, which the scan test relies on; a result without a name shows as
// "-".
std::vector<std::string> names(const DevicesModel &m)
{
    std::vector<std::string> out;
    for (const auto &p : m.scanResults())
        out.push_back(p.name.value_or("-"));
    return out;
}

// The model starts from the stored preferences and the manager's slots, and
// follows the events that come after.
TEST_F(DevicesFixture, FeedSeedsAndFollows)
{
    // These rows are written before fed() because the model reads the stored preferences when its
    // feed starts. 18.04 is stored as it is and comes out as 18.0, rounded to one decimal.
    put("ride.powerSource", R"("meter")");
    put("ride.primaryHR", R"("heart_rate_2")");
    put("ride.roomTempC", "18.04");
    put("devices.remembered", "[" + entry(strap2, "heart_rate_2") + "]");
    assign(trainer, SensorSlot::trainer);
    DevicesModel &m = fed();
    // assign() waits only for the connected status, so the capabilities need their own wait before
    // canSpinDown() is checked.
    settle([&] { return m.state(SensorSlot::trainer).capabilities.has_value(); });
    EXPECT_EQ(m.powerSource(), PowerSourceSetting::meter);
    EXPECT_EQ(m.primaryHR(), "heart_rate_2");
    EXPECT_EQ(m.roomTempC(), 18.0);
    EXPECT_EQ(m.state(SensorSlot::trainer).status, ble::DeviceStatus::connected);
    EXPECT_EQ(m.state(SensorSlot::trainer).name, "Trainer One");
    EXPECT_EQ(m.state(SensorSlot{SensorKind::heart_rate, 2}).name, "Strap B") << "remembered, not connected";
    EXPECT_TRUE(m.canSpinDown());

    assign(strap, SensorSlot::heart_rate);
    settle([&] { return m.state(SensorSlot::heart_rate).status == ble::DeviceStatus::connected; });
    strap->emitReading(131);
    settle([&] { return m.latestValues().contains("heart_rate.hr_bpm"); });
    EXPECT_EQ(m.latestValues().at("heart_rate.hr_bpm").value, 131);

    // The 5 s poll sees the ride screen.
    app().setRoute(Route::workout);
    // settle() moves 100 ms at a time for at most 300 steps, 30 s of virtual time, so the 5 s poll
    // falls well inside it.
    settle([&] { return m.rideActive(); });
    EXPECT_FALSE(m.canSpinDown());
}

// Begin, end, begin: the manager's scan is stopped after its reader has
// ended and before the next scan starts; results keep the order first seen.
TEST_F(DevicesFixture, ScansStopInOrder)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    const core::Uuid first = m.beginScan(SensorSlot::heart_rate, a);
    settle([&] { return m.scanResults().size() == 2; });
    EXPECT_EQ(names(m), (std::vector<std::string>{"Strap A", "Strap B"}));
    EXPECT_EQ(m.scanRole(), SensorSlot::heart_rate);

    // Both reports carry ids already in the list, so they must update their entries in place
    // instead of adding new ones.
    m.upsert(seen(strap, std::nullopt));
    m.upsert(seen(strap2, "Strap B2"));
    EXPECT_EQ(names(m), (std::vector<std::string>{"Strap A", "Strap B2"})) << "a nameless report keeps the name";

    // An id that is not the current scan's must change nothing. The same holds for ending the
    // first scan twice further down: the recorded calls hold one stop for each scan, so neither
    // extra endScan reached the radio.
    run(m.endScan(core::Uuid::random(), a));
    EXPECT_EQ(m.scanRole(), SensorSlot::heart_rate) << "not the current scan";
    run(m.endScan(first, a));
    EXPECT_EQ(m.scanRole(), std::nullopt);
    run(m.endScan(first, a));
    const core::Uuid second = m.beginScan(SensorSlot::power, a);
    settle([&] { return m.scanResults().size() == 1; });
    EXPECT_EQ(names(m), (std::vector<std::string>{"Meter"}));
    run(m.endScan(second, a));
    EXPECT_EQ(calls(), (std::vector<std::string>{"scan", "stop", "scan", "stop"}));
}

// A third strap goes into heart_rate_3; a remembered meter cannot be the
// cadence sensor; a trainer picked as a power meter leaves the trainer slot.
TEST_F(DevicesFixture, PicksAndRefusals)
{
    AppModel &a = app();
    assign(strap, SensorSlot::heart_rate);
    assign(strap2, SensorSlot{SensorKind::heart_rate, 2});
    assign(meter, SensorSlot::power);
    DevicesModel &m = fed();

    // The fixture's central holds only two straps; this one has to be added to it before the pick,
    // or the manager would have no peripheral to connect to.
    auto third = std::make_shared<ble::SimulatedHeartRate>(*clock, "Strap C");
    central->add(third);
    const SensorSlot hr3{SensorKind::heart_rate, 3};
    run(m.pick(seen(third, "Strap C"), hr3, m.beginScan(hr3, a), a));
    settle([&] { return m.state(hr3).status == ble::DeviceStatus::connected; });

    // The meter already sits in the power slot, so the pick is refused with a neutral notice and
    // the cadence slot stays without a status.
    run(m.pick(seen(meter, "Meter"), SensorSlot::cadence, m.beginScan(SensorSlot::cadence, a), a));
    ASSERT_TRUE(m.notice());
    EXPECT_EQ(*m.notice(), (DevicesModel::Notice{"Este potenciómetro ya aporta la cadencia.", design::ChipTone::neutral}));
    EXPECT_FALSE(m.state(SensorSlot::cadence).status);

    assign(trainer, SensorSlot::trainer);
    // Makes the trainer the primary first, so that releasing its slot has a stored choice to
    // clear.
    run(m.setPrimary(Metric::power, SensorSlot::trainer, a));
    const SensorSlot power2{SensorKind::power, 2};
    run(m.pick(seen(trainer, "Trainer One"), power2, m.beginScan(power2, a), a));
    EXPECT_FALSE(m.state(SensorSlot::trainer).status);
    EXPECT_EQ(m.primaryPower(), std::nullopt) << "the released trainer was the primary";
    EXPECT_EQ(row("ride.primaryPower"), "null");
    // One entry with the trainer's id, together with an entry in the second power slot, shows that
    // the remembered device moved there and left no copy under the trainer slot.
    const auto stored = run(a.rememberedDevices());
    const auto asTrainer = std::count_if(stored.begin(), stored.end(),
                                         [&](const auto &d) { return d.id == trainer->id(); });
    EXPECT_EQ(asTrainer, 1);
    EXPECT_TRUE(std::any_of(stored.begin(), stored.end(), [&](const auto &d) { return d.slot == power2; }));
}

// Forgetting the primary power source empties the slot and clears the stored choice.
TEST_F(DevicesFixture, ForgetReleasesThePrimary)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    run(m.pick(seen(meter, "Meter"), SensorSlot::power, m.beginScan(SensorSlot::power, a), a));
    settle([&] { return m.state(SensorSlot::power).status == ble::DeviceStatus::connected; });
    run(m.setPrimary(Metric::power, SensorSlot::power, a));
    // row() returns the stored JSON text, so a slot name comes back with its quotes. A cleared
    // choice is a row holding null, not a missing row, for which row() would give nullopt.
    EXPECT_EQ(row("ride.primaryPower"), R"("power")");
    run(m.forget(SensorSlot::power, a));
    EXPECT_EQ(m.state(SensorSlot::power), RoleState{});
    EXPECT_EQ(m.primary(Metric::power), std::nullopt);
    EXPECT_EQ(row("ride.primaryPower"), "null");
    EXPECT_TRUE(run(a.rememberedDevices()).empty());
}

// Room temperature is typed text: a decimal comma and the typographic minus sign are accepted,
// values are rounded to one decimal (21,26 becomes 21.3), and both ends of the range from -30 to
// 60 are valid. Blank text is accepted and clears the value.
TEST_F(DevicesFixture, RoomTemperatureTexts)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    struct Case {
        std::string text;
        bool accepted;
        std::optional<double> value;
    };
    // The order matters, since the cases share one model: a refused text must leave the value of
    // the case before it. That is why the refused ones expect -30.0, set by "-30". "1e999" is too
    // large for a double and is refused like "abc".
    const Case cases[] = {
        {"21,26", true, 21.3},  {"−5", true, -5.0},   {"60", true, 60.0},    {"-30", true, -30.0},
        {"60.1", false, -30.0}, {"-31", false, -30.0}, {"abc", false, -30.0}, {"1e999", false, -30.0},
        {"  ", true, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(m.setRoomTemp(c.text, a)), c.accepted) << c.text;
        EXPECT_EQ(m.roomTempC(), c.value) << c.text;
    }
    EXPECT_EQ(row("ride.roomTempC"), "null");
    // The blank case has just cleared the value, so clearing it again must not tell the ride host
    // a second time.
    const std::size_t told = rideHost.roomTemps.size();
    EXPECT_TRUE(run(m.setRoomTemp("", a)));
    EXPECT_EQ(rideHost.roomTemps.size(), told) << "the stored value already matches: nothing saved";
}

// Failed saves put back the value they replaced and say so.
TEST_F(DevicesFixture, FailedSavesRestore)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    // Gives the later failures saved values to fall back to. The power source is left unset, so it
    // must return to trainer.
    run(m.setRoomTemp("20", a));
    run(m.setPrimary(Metric::hr, SensorSlot::heart_rate, a));
    {
        // Every later read and write of a setting row fails in the database.
        SQLite::Database db(store::Paths::database("guest").string(), SQLite::OPEN_READWRITE);
        // This second connection closes at the end of the block, before the model tries its saves.
        db.exec("DROP TABLE setting");
    }
    taldo::test::LogCapture log;
    struct Case {
        std::function<void()> act;
        std::string notice;
        std::string line;
    };
    // setRoomTemp still returns true here: the result says that the text was accepted, while the
    // failed save shows only in the notice and the log.
    const Case cases[] = {
        {[&] { run(m.setPowerSource(PowerSourceSetting::meter, a)); }, "No se pudo guardar la prioridad de potencia.",
         "power source not saved"},
        {[&] { run(m.setPrimary(Metric::power, SensorSlot::power, a)); }, "No se pudo guardar el principal.",
         "principal not saved"},
        {[&] { EXPECT_TRUE(run(m.setRoomTemp("25", a))); }, "No se pudo guardar la temperatura de la sala.",
         "room temperature not saved"},
    };
    for (const Case &c : cases) {
        // Clears the notice of the previous case, so the check cannot pass on a leftover one.
        m.setNotice(std::nullopt);
        c.act();
        ASSERT_TRUE(m.notice()) << c.notice;
        EXPECT_EQ(*m.notice(), (DevicesModel::Notice{c.notice, design::ChipTone::bad}));
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    EXPECT_EQ(m.powerSource(), PowerSourceSetting::trainer);
    EXPECT_EQ(m.primaryPower(), std::nullopt);
    EXPECT_EQ(m.primaryHR(), "heart_rate");
    EXPECT_EQ(m.roomTempC(), 20.0);
}

// Cadence has no stored choice: the save refuses it and the model puts the
// previous one back.
TEST_F(DevicesFixture, CadencePrimaryIsRefused)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    // A heart-rate choice is in place first, to show that the refused cadence save leaves it
    // alone.
    run(m.setPrimary(Metric::hr, SensorSlot::heart_rate, a));
    run(m.setPrimary(Metric::cadence, SensorSlot::cadence, a));
    EXPECT_EQ(m.primaryHR(), "heart_rate");
    ASSERT_TRUE(m.notice());
    EXPECT_EQ(m.notice()->text, "No se pudo guardar el principal.");
}

// Takes one model through the spin-down in turn: no trainer, an answered request, status reports,
// a reset, a request without an answer and a ride. Each stage starts from the state the one before
// it left.
TEST_F(DevicesFixture, SpinDown)
{
    AppModel &a = app();
    DevicesModel &m = fed();
    taldo::test::LogCapture log;
    run(m.startSpinDown(a));
    ASSERT_TRUE(m.notice()) << "no trainer";
    EXPECT_EQ(*m.notice(), (DevicesModel::Notice{"El spin-down no está disponible durante un entrenamiento.",
                                                  design::ChipTone::warn}));
    EXPECT_FALSE(m.spinDownSent());

    assign(trainer, SensorSlot::trainer);
    settle([&] { return m.canSpinDown(); });
    m.setNotice(std::nullopt);
    // The task is held instead of passed to run(), so settle() can move virtual time while the
    // request is under way; syncWait then waits for the task's end.
    auto sending = m.startSpinDown(a);
    settle([&] { return m.spinDownSent(); });
    runtime::syncWait(std::move(sending));
    EXPECT_EQ(m.spinDownResult(), ControlResult::success);
    EXPECT_FALSE(m.spinDownSending());
    EXPECT_TRUE(log.contains("spin-down sent: success"));

    // The second byte selects the status, and 0x09 ends up as unknown. Each expected status
    // differs from the one before it, so settle() cannot pass on an old value.
    for (const auto &[code, status] : std::vector<std::pair<std::uint8_t, SpinDownStatus>>{
             {0x01, SpinDownStatus::requested}, {0x04, SpinDownStatus::stopPedaling}, {0x02, SpinDownStatus::success},
             {0x09, SpinDownStatus::unknown}}) {
        trainer->emitStatus({0x14, code});
        settle([&] { return m.spinDownStatus() == status; });
    }
    // Besides clearing the result and status, this makes spinDownSent() false again; otherwise the
    // wait in the next stage would end at once.
    m.resetSpinDown();
    EXPECT_FALSE(m.spinDownSent());
    EXPECT_EQ(m.spinDownResult(), std::nullopt);
    EXPECT_EQ(m.spinDownStatus(), std::nullopt);

    // A trainer that never answers: the manager gives up and says so.
    trainer->setIgnoreNextResponses(10);
    auto again = m.startSpinDown(a);
    // spinDownSent() also turns true when the request fails, so it marks the end of the attempt
    // and spinDownResult() tells how it went.
    settle([&] { return m.spinDownSent(); });
    runtime::syncWait(std::move(again));
    EXPECT_EQ(m.spinDownResult(), ControlResult::failed);
    EXPECT_TRUE(log.contains("spin-down sent: failed"));

    // No settle() follows the route change, so the ride must be noticed without virtual time
    // moving on to the feed's next poll.
    a.setRoute(Route::workout);
    m.setNotice(std::nullopt);
    m.resetSpinDown();
    run(m.startSpinDown(a));
    EXPECT_TRUE(m.rideActive());
    EXPECT_TRUE(m.notice());
    EXPECT_FALSE(m.spinDownSent());
}

} // namespace
} // namespace taldo::app::test
