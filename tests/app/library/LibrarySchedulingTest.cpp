/*
 * Checks what scheduling a workout for a day puts in the outbox: a new creation, a replaced one,
 * an edit of a session the server already has, or a refusal. A creation is recognised by a local
 * key made of workout id and day, which both the waiting items and the cache are searched for. The
 * outbox and the cache are real repositories over a temporary database. The worker exists but does
 * not run, so the tests play its part by changing item states themselves.
 */
#include "app/models/LibraryScheduling.h"

#include "api/Config.h"
#include "api/TaldoClient.h"
#include "app/support/SentenceStart.h"
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "store/Database.h"
#include "store/RideRepository.h"
#include "sync/OutboxPayload.h"
#include "sync/OutboxWorker.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/Reachability.h"
#include "sync/Scheduling.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace taldo::app {
namespace {

using namespace std::chrono_literals;
using runtime::syncWait;
using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;
using Result = LibraryScheduling::Result;

// Nothing here reaches the network: the worker is never started.
class NoNetwork final : public api::HTTPTransport {
public:
    QCoro::Task<api::HTTPResult> send(api::HTTPRequest, std::stop_token) override
    {
        // The co_return below is not reached, but it makes this function a coroutine, so the
        // exception is raised where the task is awaited.
        throw std::logic_error("no request expected");
        co_return api::HTTPResult{};
    }
};

QCoro::Task<std::string> noToken(std::stop_token) { co_return std::string(); }

// A real partition with its outbox, and the outbox worker over it.
class Scheduling : public ::testing::Test {
protected:
    // The worker is let go first, while all it was built with is still there. Then the
    // reachability pipe is finished, and moving the clock by zero gives anything still waiting on
    // it a turn to end.
    ~Scheduling() override
    {
        worker.reset();
        pipe.first.finish();
        clock.advance(0s);
    }

    // Signed in and with everything open unless a test says otherwise. The time zone is fixed to
    // UTC, so the day in the key does not depend on the machine.
    LibraryScheduling::Parts parts(sync::AuthState auth = sync::SignedIn{"u-1", std::nullopt})
    {
        return {std::move(auth), worker.get(), outbox, cache, std::nullopt, [this] { return clock.wall(); },
                QTimeZone::utc()};
    }

    // The hook runs between the decision to replace an item and the write, which lets a test
    // change the outbox at that very point.
    Result schedule(const core::LibraryWorkout &w, core::Instant date, LibraryScheduling::BeforeReplace hook = {})
    {
        return syncWait(LibraryScheduling::schedule(parts(), w, date, std::move(hook)));
    }

    core::LibraryWorkout workout(std::int64_t revision)
    {
        core::LibraryWorkout w;
        // The same id each time, so workouts that differ in revision count as the same workout. It
        // is written in capitals while the expected key has it in lower case.
        w.id = *core::Uuid::parse("0B8C4F4E-1D7A-4A8E-9F11-2C3D4E5F6A7B");
        w.name = "Umbral";
        w.sport = "cycling";
        w.revision = revision;
        w.structure = core::WorkoutText::parse("10' 55-65% warmup\n2x (\n8' 95-100%\n4' 55%\n)");
        return w;
    }

    std::vector<OutboxItem> items() { return syncWait(outbox.all()); }
    sync::CreatePlannedPayload createIn(const OutboxItem &item)
    {
        return sync::OutboxPayload::decode<sync::CreatePlannedPayload>(item.payload);
    }
    // Changes the first item alone, standing in for the worker that would move it through its
    // states.
    void setState(OutboxState state)
    {
        auto item = items().front();
        item.state = state;
        syncWait(outbox.update(item));
    }

    // Members are built in this order and destroyed in reverse. The repositories need the
    // database, and the worker needs everything above it, so they cannot be reordered freely.
    runtime::ManualClock clock;
    QTemporaryDir dir;
    store::Database db{std::filesystem::path(dir.path().toStdString()) / "taldo-trainer.sqlite"};
    store::OutboxRepository outbox{db};
    store::CacheRepository cache{db, clock};
    store::RideRepository rides{db};
    // The receiving end moves into `reachability` below; the sending end stays here for the
    // destructor to finish.
    std::pair<runtime::Sender<bool>, runtime::Channel<bool>> pipe = runtime::Channel<bool>::make();
    sync::Reachability reachability{std::move(pipe.second), true};
    api::TaldoClient client{api::Config::default_(), std::make_shared<NoNetwork>(), noToken};
    std::shared_ptr<sync::OutboxWorker> worker = sync::OutboxWorker::create(
        client, outbox, rides, cache, reachability, nullptr, std::nullopt, std::nullopt,
        []() -> QCoro::Task<void> { co_return; }, clock, 15s,
        [](sync::UploadRidePayload) -> QCoro::Task<void> { co_return; });
    // 1704067200 is midnight UTC on 2024-01-01, a Monday; seven days of 86400 s later is Monday
    // again.
    const core::Instant monday = core::Instant::fromUnixSeconds(1704067200.0 + 86400 * 7); // 2024-01-08
    const std::string key = "0b8c4f4e-1d7a-4a8e-9f11-2c3d4e5f6a7b:2024-01-08";
};

TEST_F(Scheduling, CreatesThenReplacesTheWaitingCreation)
{
    EXPECT_EQ(schedule(workout(3), monday), Result(std::string("En cola de sincronización")));
    ASSERT_EQ(items().size(), 1u);
    const auto first = items().front();
    EXPECT_EQ(first.kind, OutboxKind::createPlanned);
    EXPECT_EQ(createIn(first).localKey, key);
    EXPECT_EQ(createIn(first).revision, 3);

    // Moves the clock so that the replaced item's change time can be told from the first one's.
    clock.advance(10s);
    EXPECT_EQ(schedule(workout(4), monday), Result(std::string("Ya estaba en cola: se actualizó a la rev 4")));
    ASSERT_EQ(items().size(), 1u);
    const auto replaced = items().front();
    EXPECT_EQ(createIn(replaced).revision, 4);
    EXPECT_EQ(replaced.updatedAt, clock.wall());
    // Built from the first item with just the payload and the change time swapped. Anything else
    // that differed, such as the id, would fail, so the item keeps its place and history.
    auto expected = first;
    expected.payload = replaced.payload;
    expected.updatedAt = replaced.updatedAt;
    EXPECT_EQ(replaced, expected);

    // Another day is another session.
    EXPECT_EQ(schedule(workout(4), monday + 86400), Result(std::string("En cola de sincronización")));
    EXPECT_EQ(items().size(), 2u);
}

TEST_F(Scheduling, ABlockedCreationIsReplacedAndStaysBlocked)
{
    schedule(workout(1), monday);
    setState(OutboxState::blocked);
    EXPECT_EQ(schedule(workout(2), monday), Result(std::string("Ya estaba en cola: se actualizó a la rev 2")));
    // A new revision does not unblock the item; just its payload changes.
    EXPECT_EQ(items().front().state, OutboxState::blocked);
    EXPECT_EQ(createIn(items().front()).revision, 2);
}

TEST_F(Scheduling, RefusedWhileTheCreationIsBeingSent)
{
    schedule(workout(1), monday);
    setState(OutboxState::inFlight);
    const auto before = items();
    EXPECT_EQ(schedule(workout(2), monday), Result(LibraryScheduling::Failure{std::string(LibraryScheduling::busyText)}));
    // The whole list is compared, so a refusal may not even touch a timestamp.
    EXPECT_EQ(items(), before);

    // Sent and gone without a session id: created again.
    setState(OutboxState::failed);
    EXPECT_EQ(schedule(workout(2), monday), Result(std::string("En cola de sincronización")));
    EXPECT_EQ(items().size(), 2u);
}

TEST_F(Scheduling, TakenByTheWorkerBetweenDecisionAndWrite)
{
    schedule(workout(1), monday);
    std::vector<OutboxItem> taken;
    // Plays the worker taking the item after it was found waiting but before it is replaced. The
    // list is recorded right after that, to show later that nothing else was written.
    auto sendNow = [&]() -> QCoro::Task<void> {
        auto item = (co_await outbox.all()).front();
        item.state = OutboxState::inFlight;
        co_await outbox.update(item);
        taken = co_await outbox.all();
    };
    // The first look said the item could be replaced, so the state must be checked again at the
    // write. Without that, revision 2 would overwrite an item already being sent.
    EXPECT_EQ(schedule(workout(2), monday, sendNow),
              Result(LibraryScheduling::Failure{std::string(LibraryScheduling::busyText)}));
    EXPECT_EQ(items(), taken); // the item the worker holds is not put back to waiting
    EXPECT_EQ(createIn(items().front()).revision, 1);
}

TEST_F(Scheduling, EditsTheSessionTheServerMade)
{
    // This entry is what tells scheduling that the creation was sent and which session came of it.
    // The outbox is empty here, so the cache alone turns the request into an edit.
    syncWait(cache.put(sync::OutboxWorker::createdKey(key), std::string("srv-9")));
    const std::string text = "Sesión actualizada en TALDO (rev 5) en cola";
    EXPECT_EQ(schedule(workout(5), monday), Result(text));
    EXPECT_EQ(schedule(workout(5), monday), Result(text));
    const auto all = items();
    ASSERT_EQ(all.size(), 2u); // edits are not merged
    for (const auto &item : all) {
        EXPECT_EQ(item.kind, OutboxKind::patchPlanned);
        const auto patch = sync::OutboxPayload::decode<sync::PatchPlannedPayload>(item.payload);
        EXPECT_EQ(patch.id, "srv-9");
        EXPECT_EQ(patch.body.name, "Umbral");
    }
}

TEST_F(Scheduling, Refusals)
{
    EXPECT_EQ(syncWait(LibraryScheduling::schedule(parts(sync::SignedOut{}), workout(1), monday)),
              Result(LibraryScheduling::Failure{"Inicia sesión para programar en tu calendario de TALDO."}));
    auto closed = parts(sync::Locked{403});
    // The missing cache decides the message, which speaks of the database and not of signing in.
    closed.cache.reset();
    EXPECT_EQ(syncWait(LibraryScheduling::schedule(closed, workout(1), monday)),
              Result(LibraryScheduling::Failure{"La base de datos local no está abierta."}));
    EXPECT_TRUE(items().empty());

    // A workout the server's form cannot hold: the structure error, capitalised.
    auto tooLong = workout(1);
    std::string text;
    for (int i = 0; i < 199; ++i)
        text += "1' 50%\n";
    tooLong.structure = core::WorkoutText::parse(text + "60' rampa 50-90%");
    std::string message;
    // The expected message is taken from the same conversion with the same arguments, so the test
    // fixes how it is passed on and not its wording.
    try {
        sync::Scheduling::makeCreate(tooLong, monday, std::nullopt, QTimeZone::utc());
    } catch (const core::StructureError &error) {
        message = error.message();
    }
    // An empty message would mean that nothing was thrown and the workout was no example of a
    // refusal.
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(schedule(tooLong, monday), Result(LibraryScheduling::Failure{sentenceStart(message)}));
    EXPECT_TRUE(items().empty());
}

TEST_F(Scheduling, AnUndecodablePayloadIsPassedOver)
{
    // The payload is a single brace, which cannot be decoded, so it cannot be matched by key. It
    // must neither stop the new creation nor be removed.
    syncWait(outbox.enqueue(OutboxItem(core::Uuid::random(), OutboxKind::createPlanned, {'{'}, 0, std::nullopt,
                                       std::nullopt, OutboxState::pending, clock.wall())));
    EXPECT_EQ(schedule(workout(1), monday), Result(std::string("En cola de sincronización")));
    EXPECT_EQ(items().size(), 2u);
}

} // namespace
} // namespace taldo::app
