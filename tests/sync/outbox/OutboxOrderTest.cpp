#include "OutboxFixture.h"

#include "core/support/RecordCoding.h"

#include <deque>

namespace taldo::sync::testing {
namespace {

using Step = FakePlatform::Step;

// The athlete's changes of planned sessions, and what the server was asked.
class OutboxOrderTest : public OutboxFixture {
protected:
    OutboxOrderTest()
    {
        for (const char *id : {"ps-1", "ps-2"})
            platform.add(id, "2024-03-05", "Umbral").name = "Umbral";
    }

    // A new name for the session, or (without one) its deletion, queued a
    // millisecond after the change before it.
    void change(const std::string &id, const std::optional<std::string> &name)
    {
        clock.advance(1ms);
        if (!name) {
            enqueueDeletion(id);
            return;
        }
        PatchPlannedPayload patch{id, {}};
        patch.body.name = name;
        await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
    }

    static std::string named(OutboxState state) { return std::string(core::toString(state)); }

    static std::string said(const std::optional<std::string> &name) { return name ? "PATCH " + *name : "DELETE"; }

    // The changes of planned sessions the server was asked for, in order:
    // the session's id, then "PATCH <name>" or "DELETE".
    std::vector<std::string> asked(const std::optional<std::string> &only = std::nullopt)
    {
        const QByteArray prefix = api("v1/planning/sessions/");
        std::vector<std::string> out;
        for (const auto &request : server.requests()) {
            if (!request.path().startsWith(prefix) || request.method == "GET")
                continue;
            const std::string id = request.path().mid(prefix.size()).toStdString();
            if (only && id != *only)
                continue;
            std::string line = id + " ";
            if (request.method == "PATCH")
                line += said(core::json::decodeText<api::PlanSessionPatch>(request.body.toStdString()).name);
            else
                line += said(std::nullopt);
            out.push_back(line);
        }
        return out;
    }

    std::string lastAsked(const std::string &id)
    {
        const auto all = asked(id);
        return all.empty() ? std::string() : all.back();
    }

    std::vector<OutboxItem> plannedChanges()
    {
        std::vector<OutboxItem> out;
        for (const auto &item : await(outbox.all()))
            if (item.kind == OutboxKind::patchPlanned || item.kind == OutboxKind::deletePlanned)
                out.push_back(item);
        return out;
    }
};

// A change of a planned session whose first attempt fails in a way worth
// another one, and a second change of the same session queued behind it:
// the second is never sent ahead of the first, so the server keeps what the
// athlete did last.
TEST_F(OutboxOrderTest, ALaterChangeOfASessionWaitsForTheEarlierOne)
{
    struct Case {
        const char *what;
        std::optional<std::string> first;  // a name, or none for the deletion
        std::optional<std::string> second;
        std::deque<Step> fault; // the first change's answers before it goes through
        bool timesOut;
        std::optional<std::string> kept; // the name the server ends with; none: deleted
        OutboxState secondEnds;
        std::optional<std::string> secondError;
    };
    const std::vector<Case> cases{
        {"two names, the first answered 503", "Umbral cinco", "Umbral seis", {Step::refuse(503)}, false,
         "Umbral seis", OutboxState::done, std::nullopt},
        {"two names, the first answered 429", "Umbral cinco", "Umbral seis", {Step::refuse(429)}, false,
         "Umbral seis", OutboxState::done, std::nullopt},
        {"two names, the first without a connection", "Umbral cinco", "Umbral seis", {Step::drop(), Step::drop()},
         false, "Umbral seis", OutboxState::done, std::nullopt},
        // The server made the change, and its answer never came.
        {"two names, the first timed out", "Umbral cinco", "Umbral seis", {Step::actThenHold()}, true,
         "Umbral seis", OutboxState::done, std::nullopt},
        {"a name, then the deletion", "Umbral cinco", std::nullopt, {Step::refuse(503)}, false, std::nullopt,
         OutboxState::done, std::nullopt},
        // An edit of a session deleted before it cannot bring it back.
        {"the deletion, then a name", std::nullopt, "Umbral seis", {Step::refuse(503)}, false, std::nullopt,
         OutboxState::failed, "Ya no existe en TALDO"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM outbox");
        const std::string id = "ps-case-" + std::to_string(++n);
        platform.add(id, "2024-03-05", "Umbral").name = "Umbral";
        platform.script[(c.first ? "patch " : "delete ") + id] = c.fault;

        change(id, c.first);
        change(id, c.second);
        auto firstPass = worker->runOnce();
        if (c.timesOut) {
            test::pumpUntil([&] { return server.heldCount() == 1; });
            clock.advance(30s);
        }
        await(std::move(firstPass));
        server.closeHeld();
        auto changes = plannedChanges();
        ASSERT_EQ(changes.size(), 2u);
        EXPECT_EQ(named(changes[0].state), named(OutboxState::pending));
        EXPECT_EQ(changes[0].attempts, 1);
        EXPECT_EQ(named(changes[1].state), named(OutboxState::pending)) << "the later change waits";
        EXPECT_EQ(changes[1].attempts, 0);
        EXPECT_EQ(changes[1].lastError, std::nullopt);
        EXPECT_EQ(lastAsked(id), id + " " + said(c.first));

        // Once the first has gone through, the second follows in the same cycle.
        clock.advance(4s);
        EXPECT_EQ(pass(), 2);
        changes = plannedChanges();
        EXPECT_EQ(named(changes[0].state), named(OutboxState::done));
        EXPECT_EQ(named(changes[1].state), named(c.secondEnds));
        EXPECT_EQ(changes[1].lastError, c.secondError);
        EXPECT_EQ(lastAsked(id), id + " " + said(c.second));
        if (c.kept) {
            ASSERT_TRUE(platform.sessions.contains(id));
            EXPECT_EQ(platform.sessions.at(id).name, c.kept);
        } else {
            EXPECT_FALSE(platform.sessions.contains(id));
        }
    }
}

// Edits of one session, the clock set back between them (a correction of the
// time service, a laptop waking with a wrong clock) or reading the same
// instant: the server is asked in the order the athlete made them, in the
// next pass (not once the clock has caught up), and keeps the last one.
TEST_F(OutboxOrderTest, EditsGoInTheOrderTheyWereMadeWhateverTheClockSays)
{
    struct Case {
        const char *what;
        std::chrono::seconds stepBack;
    };
    const std::vector<Case> cases{{"the clock set back an hour", 3600s}, {"the clock set back ten minutes", 600s},
                                  {"the same instant", 0s}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sql("DELETE FROM outbox");
        const std::string id = "ps-clock-" + std::to_string(++n);
        platform.add(id, "2024-03-05", "Umbral").name = "Umbral";
        for (const char *name : {"Umbral cinco", "Umbral seis", "Umbral siete"}) {
            if (std::string(name) != "Umbral cinco")
                clock.setWall(clock.wall() - std::chrono::duration<double>(c.stepBack).count());
            PatchPlannedPayload patch{id, {}};
            patch.body.name = name;
            await(worker->enqueue(OutboxKind::patchPlanned, OutboxPayload::encode(patch)));
        }
        EXPECT_EQ(pass(), 3);
        EXPECT_EQ(asked(id), (std::vector<std::string>{id + " PATCH Umbral cinco", id + " PATCH Umbral seis",
                                                       id + " PATCH Umbral siete"}));
        EXPECT_EQ(platform.sessions.at(id).name, "Umbral siete");
        EXPECT_EQ(states(), (std::vector<std::string>{"done", "done", "done"}));
    }
}

// Only the changes of the session whose earlier change waits are held back:
// another session's, an upload, and a change behind one that was refused for
// good go in their turn.
TEST_F(OutboxOrderTest, OtherSessionsAndUploadsKeepTheirTurn)
{
    platform.script["patch ps-1"] = {Step::refuse(503)};
    platform.script["patch ps-2"] = {Step::refuse(422)};
    const RideRecord ride = savedRide(1);
    change("ps-1", "Umbral cinco");
    change("ps-2", "Tempo dos");
    clock.advance(1ms);
    await(worker->enqueueUpload(uploadOf(ride)));
    change("ps-2", "Tempo tres");
    change("ps-1", "Umbral seis");

    EXPECT_EQ(pass(), 4);
    EXPECT_EQ(asked(), (std::vector<std::string>{"ps-1 PATCH Umbral cinco", "ps-2 PATCH Tempo dos",
                                                 "ps-2 PATCH Tempo tres"}));
    EXPECT_EQ(platform.uploads.size(), 1u);
    EXPECT_EQ(platform.sessions.at("ps-2").name, "Tempo tres");
    EXPECT_EQ(platform.sessions.at("ps-1").name, "Umbral");
    auto changes = plannedChanges();
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(named(changes[1].state), named(OutboxState::failed));
    EXPECT_EQ(named(changes[2].state), named(OutboxState::done));
    EXPECT_EQ(named(changes[3].state), named(OutboxState::pending));
    EXPECT_EQ(changes[3].attempts, 0);

    clock.advance(4s);
    EXPECT_EQ(pass(), 2);
    EXPECT_EQ(platform.sessions.at("ps-1").name, "Umbral seis");
    EXPECT_EQ(states(), (std::vector<std::string>{"done", "failed", "done", "done", "done"}));
}

} // namespace
} // namespace taldo::sync::testing
