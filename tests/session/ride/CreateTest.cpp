/*
 * Checks what SessionCore::create() leaves behind before the ride is started: the first snapshot,
 * the opening journal entry and the ride's row have to agree. It covers new rides, recovered
 * rides, tests and metabolic visits, programs without steps, and devices assigned beforehand.
 * Further tests cover a creation that fails, storage errors and the end of ticking. Snapshots come
 * from the session in memory, whereas row() and the journal show what reached the disk.
 */
#include "RideFixture.h"

#include "ble/sim/SimulatedHeartRate.h"
#include "ble/sim/SimulatedTrainer.h"
#include "store/RideFixtures.h"
#include "store/RideRepository.h"

#include <fstream>

namespace taldo::session::testing {
namespace {

using store::testing::uuidFrom;

// Reads the row straight from the database without flushing the session, unlike stored(). Callers
// read f.journal() first, which drains the queues, so the row is up to date by then.
std::optional<store::RideRecord> row(RideFixture &f, core::Uuid id)
{
    return runtime::syncWait(store::RideRepository(f.db).get(id));
}

TEST(SessionCreate, ANewRideIsJournaledReadyAndStoredBeforeItsFirstSnapshot)
{
    RideFixture f;
    f.open();
    const auto s = f.snapshot();
    // Creation publishes a single snapshot, so version 1 already carries the ready state.
    EXPECT_EQ(s.version, 1u);
    EXPECT_EQ(s.rideState, RideState::ready);
    EXPECT_EQ(s.rideId, f.core->rideId());
    EXPECT_TRUE(s.sensors.empty());
    EXPECT_EQ(s.player.status, core::PlayerStatus::ready);
    ASSERT_TRUE(s.current && s.next);
    // The whole first step of the default program, 1' at 200 W, as no time has been ridden.
    EXPECT_EQ(s.remaining, 60);
    EXPECT_EQ(s.resistance, 30);
    EXPECT_EQ(s.powerMatch, PowerMatchView::off);
    EXPECT_EQ(s.failover, FailoverView::none);

    const auto journal = f.journal();
    const auto opened = only<store::journal::Transition>(journal);
    ASSERT_EQ(opened.size(), 1u);
    // The opening is journaled as a move from idle to ready, stamped with the clock's starting
    // wall time.
    EXPECT_EQ(opened[0], (store::journal::Transition{RideState::idle, RideState::ready, 0, wall0}));
    const auto record = row(f, f.core->rideId());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->state, RideState::ready);
    EXPECT_EQ(record->sampleCount, 0);
    // Stays empty because the ride is ready but not started.
    EXPECT_FALSE(record->startedAtMs);
    EXPECT_EQ(record->mode, store::ControlMode::erg);
    EXPECT_EQ(record->athleteId, "ath-1");
    EXPECT_TRUE(record->devices.empty());
}

// Builds what recovery hands to create(): a ride begun 10 s before wall0 with three stored
// samples. One overlay event sits in the record and a later one is found just in the journal
// events, so a resumed session has to merge both sources.
store::RecoveredRide recovered(RideState state)
{
    store::RecoveredRide r;
    r.record = store::testing::newRide(uuidFrom(9), state);
    r.record.program = programOf("2' 200w");
    r.record.startedAtMs = wall0 - 10'000;
    r.samples = store::testing::seconds(wall0 - 10'000, 3);
    r.record.sampleCount = 3;
    r.record.overlay = {store::OverlayEvent{wall0 - 9000, "intensity", 0, 105}};
    r.events = {store::journal::Overlay{store::OverlayEvent{wall0 - 8000, "extend", 0, 60}}};
    return r;
}

TEST(SessionCreate, AResumedRideJournalsItsStateOnlyWhenItChanged)
{
    // Both states reopen as paused. A ride recovered as running therefore journals running to
    // paused, while one already paused has no change to journal.
    for (const auto state : {RideState::paused, RideState::running}) {
        RideFixture f;
        auto o = f.options(programOf("10' 100w")); // ignored: the recovered program is ridden
        o.restore = recovered(state);
        f.open(std::move(o));
        EXPECT_EQ(f.core->rideId(), uuidFrom(9));
        EXPECT_EQ(f.core->program().steps.size(), 1u);
        EXPECT_EQ(f.snapshot().rideState, RideState::paused);
        EXPECT_EQ(f.snapshot().overlay.size(), 2u); // the record's and the journal's
        const auto journal = f.journal();
        if (state == RideState::paused)
            EXPECT_TRUE(transitions(journal).empty());
        else
            EXPECT_EQ(transitions(journal), (std::vector<std::pair<RideState, RideState>>{
                                                 {RideState::running, RideState::paused}}));
        const auto record = row(f, uuidFrom(9));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->state, RideState::paused);
        // Resuming keeps the original start time and the three samples instead of beginning the
        // ride anew at wall0.
        EXPECT_EQ(record->startedAtMs, wall0 - 10'000);
        EXPECT_EQ(record->sampleCount, 3);
    }
}

TEST(SessionCreate, ATestIsRiddenInErgUnlessItIsAMetabolicVisit)
{
    // The protocol argument is what makes this program a test. Its first step is then set to free
    // control, so that a change to erg shows.
    auto test = programOf("5' 200w\n1' 400w", "ftp_ramp");
    test.steps[0].control = core::Control::free;
    {
        RideFixture f;
        f.open(f.options(test));
        EXPECT_EQ(f.snapshot().testControl, TestControl::erg);
        EXPECT_EQ(f.core->program().steps[0].control, core::Control::erg); // normalised
        EXPECT_FALSE(f.core->player().watchCadence());
        EXPECT_FALSE(f.core->record().program.steps.empty());
        f.tick();
        // Moves on to the 400 W step, the same one that counts as maximum effort in the visit
        // below.
        f.core->skip(f.now());
        EXPECT_FALSE(f.snapshot().maxEffortStep); // a test has no max-effort steps
    }
    {
        RideFixture f;
        auto o = f.options(test);
        // The same program ridden as a visit keeps its steps as written: the free step stays free
        // and no test control is reported.
        o.isMetabolicVisit = true;
        f.open(std::move(o));
        EXPECT_EQ(f.snapshot().testControl, std::nullopt);
        EXPECT_EQ(f.core->program().steps[0].control, core::Control::free);
        EXPECT_FALSE(f.core->player().watchCadence());
        f.core->skip(f.now());
        EXPECT_TRUE(f.snapshot().maxEffortStep); // the last work step of a visit
    }
}

TEST(SessionCreate, AProgramWithoutStepsRidesInSimulation)
{
    RideFixture f;
    // Built by hand, with no steps at all, so there is no current step to show and no power target
    // to hold.
    core::TrainerProgram free;
    free.kind = "free";
    f.open(f.options(free));
    EXPECT_EQ(f.snapshot().mode, store::ControlMode::sim);
    EXPECT_FALSE(f.snapshot().current);
}

TEST(SessionCreate, AssignedSlotsAreSeededWithWhatTheManagerKnows)
{
    RideFixture f;
    // Built here rather than with addTrainer() so that resistance is its one supported target.
    // That alone makes it controllable in the snapshot.
    auto trainer = std::make_shared<ble::SimulatedTrainer>(
        f.clock->system(), "Rodillo", core::blecodec::MachineFeature{{"power", "cadence"}, {"resistance"}},
        core::blecodec::ValueRange{0, 2000, 1}, true, false, false);
    auto strap = std::make_shared<ble::SimulatedHeartRate>(f.clock->system(), "Banda");
    strap->setBattery(80);
    f.central->add(trainer);
    f.central->add(strap);
    // Both devices are assigned before the session exists, and open() gives it an event channel on
    // which this test sends nothing. Names, statuses and battery can therefore come just from the
    // manager's state at creation.
    runtime::syncWait(f.manager->assign(trainer->id(), SensorSlot::trainer));
    runtime::syncWait(f.manager->assign(strap->id(), SensorSlot::heart_rate));
    f.open();

    const auto sensors = f.snapshot().sensors;
    ASSERT_EQ(sensors.size(), 2u);
    EXPECT_EQ(sensors[0].slot, SensorSlot::trainer);
    EXPECT_EQ(sensors[0].name, "Rodillo");
    EXPECT_EQ(sensors[0].status, DeviceStatus::connected);
    EXPECT_EQ(sensors[0].controllable, true);
    EXPECT_EQ(sensors[1].name, "Banda");
    // Empty rather than false: the question does not apply to a heart rate strap.
    EXPECT_EQ(sensors[1].controllable, std::nullopt);
    EXPECT_EQ(sensors[1].battery, 80);
    const auto &devices = f.core->record().devices;
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].kind, "trainer");
    EXPECT_EQ(devices[1].name, "Banda");
    EXPECT_EQ(devices[1].kind, "heart_rate");

    // The session was given a plain pointer to the manager, so it is let go before the slots are
    // removed. The fixture's destructor calls release() again, which returns at once when there is
    // no session.
    f.release();
    for (const auto slot : f.manager->assigned())
        runtime::syncWait(f.manager->remove(slot));
}

TEST(SessionCreate, ARidesFolderThatIsAFileStartsNothing)
{
    RideFixture f;
    // A plain file takes the name of the rides folder, so the folder cannot be created. The
    // temporary stream closes at the end of this statement, before create() runs.
    std::ofstream(f.dir / "rides") << "not a folder";
    auto task = SessionCore::create(f.options(programOf("1' 100w")));
    EXPECT_ANY_THROW(runtime::syncWait(std::move(task)));
    // The failed creation must leave no ride row behind.
    EXPECT_TRUE(runtime::syncWait(store::RideRepository(f.db).list(100)).empty());
}

TEST(SessionCreate, StorageErrorsPublishOnlyWhenTheyChange)
{
    RideFixture f;
    f.open();
    f.core->setStorageError("disk full");
    // Repeating the same text publishes nothing: the versions go 1 at opening, 2 for the error and
    // 3 when it is cleared.
    f.core->setStorageError("disk full");
    EXPECT_EQ(f.snapshot().version, 2u);
    EXPECT_EQ(f.snapshot().storageError, "disk full");
    f.core->setStorageError(std::nullopt);
    EXPECT_EQ(f.snapshot().version, 3u);
    EXPECT_EQ(f.snapshot().storageError, std::nullopt);
}

TEST(SessionCreate, EndStopsTheTicksOnce)
{
    RideFixture f;
    f.open();
    f.core->end();
    // A second end() is harmless, and the tick after it publishes nothing, so the version is still
    // the one from opening.
    f.core->end();
    f.tick();
    EXPECT_EQ(f.snapshot().version, 1u);
    EXPECT_FALSE(f.core->isLive());
}

} // namespace
} // namespace taldo::session::testing
