/*
 * Checks how OutboxRepository stores, orders, selects and changes queued items, on an in-memory
 * database. Items get small fixed ids and times, so each expected list can be written out in full,
 * and SQL is used to inspect or alter rows behind the repository's back. Lists come back in the
 * order of queueing, not by time or id. A state decides what may happen to an item: due returns
 * pending ones whose time has come, and replacePayload touches pending and blocked ones.
 */
#include "store/OutboxRepository.h"
#include "store/StoreErrors.h"

#include "Await.h"

#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace taldo::store {
namespace {

using core::Instant;
using core::Uuid;
using testing::await;

Uuid uuidEndingIn(std::uint8_t last)
{
    Uuid u;
    u.bytes[15] = last;
    return u;
}

// Without a next attempt the item is due from createdAt on.
OutboxItem item(std::uint8_t idByte, Instant createdAt, OutboxState state = OutboxState::pending,
                std::optional<Instant> next = std::nullopt)
{
    return OutboxItem(uuidEndingIn(idByte), OutboxKind::uploadRide, {1, 2, 3}, 0, next, std::nullopt, state, createdAt);
}

TEST(OutboxItem, DefaultsFollowCreation)
{
    const OutboxItem a(Uuid::random(), OutboxKind::createPlanned, {}, 0, std::nullopt, std::nullopt, OutboxState::pending,
                       Instant{42.5});
    // With no next attempt given, the constructor takes the creation time, and updatedAt starts
    // there too.
    EXPECT_EQ(a.nextAttempt, Instant{42.5});
    EXPECT_EQ(a.updatedAt, Instant{42.5});
    OutboxItem b = a;
    b.updatedAt = Instant{43};
    // Equality covers updatedAt, so the tests that compare whole items also notice a changed
    // timestamp.
    EXPECT_NE(a, b);
    EXPECT_EQ(core::parseEnum<OutboxState>("inFlight"), OutboxState::inFlight);
    // The names are case-sensitive, and unknown text gives no value instead of an exception.
    EXPECT_EQ(core::parseEnum<OutboxState>("InFlight"), std::nullopt);
    EXPECT_EQ(core::toString(OutboxKind::deletePlanned), "deletePlanned");
}

TEST(OutboxItem, RowCodingAndJson)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    OutboxItem a = item(1, Instant{0});
    a.lastError = "";
    await(repo.enqueue(a));
    const auto stored = db.writer()->read([](SQLite::Database &c) {
        // typeof gives SQLite's storage class of each value: the id must be a blob of 16 bytes,
        // not its 36-character text, and a time of 0 must still be stored as a real.
        SQLite::Statement s(c, "SELECT typeof(id), length(id), createdAt, typeof(createdAt), lastError, typeof(payload) FROM outbox");
        s.executeStep();
        return std::tuple{s.getColumn(0).getString(), s.getColumn(1).getInt(), s.getColumn(2).getDouble(),
                          s.getColumn(3).getString(), s.getColumn(4).getString(), s.getColumn(5).getString()};
    });
    EXPECT_EQ(stored, std::tuple(std::string("blob"), 16, 0.0, std::string("real"), std::string(""), std::string("blob")));
    EXPECT_EQ(await(repo.all()), std::vector{a}); // empty error stays empty, not absent

    OutboxItem b = item(2, Instant{1});
    // The text is fixed to the letter: keys in alphabetical order, no lastError key when there is
    // no error, whole seconds without a fraction, and the payload bytes 1, 2, 3 in base64 as AQID.
    EXPECT_EQ(core::json::encodeText(b),
              R"({"attempts":0,"createdAt":1,"id":"00000000-0000-0000-0000-000000000002","kind":"uploadRide",)"
              R"("nextAttempt":1,"payload":"AQID","state":"pending","updatedAt":1})");
    EXPECT_EQ(core::json::decodeText<OutboxItem>(core::json::encodeText(b)), b);
}

TEST(OutboxRepository, DueSelectsPendingItemsWhoseTimeHasCome)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    // The limit is inclusive: 1000 is due and 1000.001 is not. Items 3 to 5 have a next attempt
    // long past, so only their state keeps them out.
    const Instant now{1000};
    await(repo.enqueue(item(1, Instant{10}, OutboxState::pending, now)));                 // exactly now: due
    await(repo.enqueue(item(2, Instant{5}, OutboxState::pending, Instant{1000.001})));   // a millisecond later
    await(repo.enqueue(item(3, Instant{1}, OutboxState::blocked, Instant{0})));          // blocked
    await(repo.enqueue(item(4, Instant{2}, OutboxState::failed, Instant{0})));
    await(repo.enqueue(item(5, Instant{3}, OutboxState::inFlight, Instant{0})));
    await(repo.enqueue(item(6, Instant{4}, OutboxState::pending)));                       // due since creation
    const auto due = await(repo.due(now));
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].id, uuidEndingIn(1)); // queued first, though created "later"
    EXPECT_EQ(due[1].id, uuidEndingIn(6));
}

// The order is the order of queueing, whatever the clock said then: equal
// creation times, a clock set back, ids that sort the other way.
TEST(OutboxRepository, ItemsComeInTheOrderTheyWereQueued)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    // Sorting by id would put 0x02 and 0x03 first, and sorting by creation time would put 0x02 and
    // 0xF0 first, so neither can pass for the order of queueing.
    await(repo.enqueue(item(0x20, Instant{7})));
    await(repo.enqueue(item(0x03, Instant{7})));
    await(repo.enqueue(item(0xF0, Instant{2})));
    await(repo.enqueue(item(0x01, Instant{9})));
    await(repo.remove(uuidEndingIn(0x01))); // the last one gone: its place is not given to an earlier item
    await(repo.enqueue(item(0x02, Instant{1})));
    OutboxItem changed = item(0x20, Instant{7});
    changed.attempts = 3;
    await(repo.update(changed)); // an update keeps the item's place
    // A limit of 7 takes in all four items, whose next attempts are 7, 7, 2 and 1, so both reads
    // must give the same list.
    for (const auto &list : {await(repo.due(Instant{7})), await(repo.all())}) {
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0].id, uuidEndingIn(0x20));
        EXPECT_EQ(list[1].id, uuidEndingIn(0x03));
        EXPECT_EQ(list[2].id, uuidEndingIn(0xF0));
        EXPECT_EQ(list[3].id, uuidEndingIn(0x02));
    }
}

TEST(OutboxRepository, EnqueueTwiceFailsAndKeepsFirst)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    const auto first = item(1, Instant{1});
    await(repo.enqueue(first));
    // The copy shares the id but not the attempts, so the final comparison shows that the refused
    // insert did not overwrite the stored item.
    auto second = first;
    second.attempts = 9;
    EXPECT_THROW(await(repo.enqueue(second)), SQLite::Exception);
    EXPECT_EQ(await(repo.all()), std::vector{first});
}

TEST(OutboxRepository, UpdateOverwritesAndRefusesUnknown)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    auto a = item(1, Instant{1});
    await(repo.enqueue(a));
    a.attempts = 2;
    a.lastError = "Sin conexión";
    a.state = OutboxState::blocked;
    a.updatedAt = Instant{99};
    await(repo.update(a));
    EXPECT_EQ(await(repo.all()), std::vector{a});

    await(repo.remove(a.id));
    try {
        // An update must not insert: an item removed in the meantime would come back. It throws,
        // and the table is still empty afterwards, whereas removing an unknown id is silent.
        await(repo.update(a));
        FAIL() << "update of a removed item succeeded";
    } catch (const RecordNotFound &e) {
        EXPECT_EQ(e.table(), "outbox");
        EXPECT_NE(std::string(e.what()).find(a.id.toString()), std::string::npos);
    }
    EXPECT_TRUE(await(repo.all()).empty());
    await(repo.remove(uuidEndingIn(77))); // unknown: no error
}

TEST(OutboxRepository, IntegerTimestampsReadAsSeconds)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    await(repo.enqueue(item(1, Instant{1.5})));
    // Whole numbers written by SQL, not by the repository, must read on the same scale of seconds,
    // negative ones included.
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE outbox SET createdAt = 5, nextAttempt = -2"); });
    const auto all = await(repo.all());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].createdAt, Instant{5});
    EXPECT_EQ(all[0].nextAttempt, Instant{-2});
}

TEST(OutboxRepository, UndecodableRowFailsTheWholeRead)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    await(repo.enqueue(item(1, Instant{1})));
    db.writer()->write([](SQLite::Database &c) { c.exec("UPDATE outbox SET state = 'sent'"); });
    // One unreadable row fails the whole list, so a caller cannot take a shortened list for a
    // complete one.
    EXPECT_THROW(await(repo.all()), RowDecodeError);
}

TEST(OutboxRepository, EnqueueIfNoneInsertsOnceForTheSameWork)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    await(repo.enqueue(item(1, Instant{1}, OutboxState::done)));
    // Tells which stored items stand in the way of the insert. Item 1 is done, so it does not
    // count and one of the two new items gets in.
    const auto sameWork = [](const OutboxItem &stored) { return stored.state != OutboxState::done; };
    // Both start before either has read: the check and the insert are one transaction.
    auto first = repo.enqueueIfNone(item(2, Instant{2}), sameWork);
    auto second = repo.enqueueIfNone(item(3, Instant{3}), sameWork);
    const bool a = await(std::move(first));
    const bool b = await(std::move(second));
    // Exactly one call inserts, but the test leaves open which, so the expected id below follows
    // from a.
    EXPECT_NE(a, b);
    const auto all = await(repo.all());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].id, a ? uuidEndingIn(2) : uuidEndingIn(3));
}

TEST(OutboxRepository, ReplacePayloadChangesOnlyWaitingItems)
{
    auto db = Database::inMemory();
    OutboxRepository repo(db);
    std::vector<OutboxItem> items;
    for (const auto state : {OutboxState::pending, OutboxState::blocked, OutboxState::inFlight, OutboxState::done,
                             OutboxState::failed}) {
        // The size before push_back numbers the items from 1: pending is 1, blocked 2, inFlight 3,
        // done 4 and failed 5.
        OutboxItem it = item(static_cast<std::uint8_t>(items.size() + 1), Instant{1}, state, Instant{7});
        it.kind = OutboxKind::createPlanned;
        it.attempts = 2;
        it.lastError = "antes";
        await(repo.enqueue(it));
        items.push_back(it);
    }
    std::vector<bool> changed;
    for (const auto &it : items)
        changed.push_back(await(repo.replacePayload(it.id, {9, 9}, Instant{50})));
    EXPECT_EQ(changed, (std::vector<bool>{true, true, false, false, false}));
    // An unknown id gives false, the same answer as an item in the wrong state, and no exception.
    EXPECT_FALSE(await(repo.replacePayload(uuidEndingIn(99), {1}, Instant{50})));

    auto expected = items;
    // Only the payload and updatedAt of the first two items may differ. The attempts, the error
    // and the next attempt at 7 must survive the replacement.
    for (std::size_t i = 0; i < 2; ++i) {
        expected[i].payload = {9, 9};
        expected[i].updatedAt = Instant{50};
    }
    EXPECT_EQ(await(repo.all()), expected);
}

} // namespace
} // namespace taldo::store
