/*
 * These tests cover putting a library workout on a calendar day. First the creation payload is
 * built, with its day, description, estimated duration and server structure. Then that payload is
 * weighed against the outbox and a possible server id, which decides between creating, replacing a
 * queued creation, patching or reporting busy. The local key, made of workout id and day, is what
 * ties a payload to a queued one.
 */
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "sync/OutboxPayload.h"
#include "sync/Scheduling.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

using store::OutboxItem;
using store::OutboxKind;
using store::OutboxState;

core::LibraryWorkout workout(std::string text = "10' 50%\n3x (5' 95% / 2' 50%)\n10' rampa 60-40%")
{
    core::LibraryWorkout w;
    w.id = *core::Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    w.name = "Umbral";
    // The description already ends in a marker for revision 1 while the workout is at 2, so
    // building a payload has to renew the marker and not add another.
    w.description = "Tres series\n\nTALDO Zidezed \u00B7 workout 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \u00B7 rev 1";
    w.structure = core::WorkoutText::parse(text);
    w.revision = 2;
    return w;
}

const QTimeZone madrid("Europe/Madrid");
const core::Instant lateEvening = core::Instant::fromUnixSeconds(1709679600); // 2024-03-05 23:00 UTC, 00:00 in Madrid

OutboxItem queued(std::uint8_t n, const CreatePlannedPayload &payload, OutboxState state)
{
    core::Uuid id;
    // The number becomes the last byte of the id and also the creation time, so items with
    // different numbers are distinct and in order.
    id.bytes[15] = n;
    return OutboxItem(id, OutboxKind::createPlanned, OutboxPayload::encode(payload), 0, std::nullopt, std::nullopt, state,
                      core::Instant{double(n)});
}

TEST(Scheduling, TheDayIsTheCalendarsOwn)
{
    EXPECT_EQ(Scheduling::isoDate(lateEvening, madrid), "2024-03-06");
    // The same instant gives another day in another zone, so the zone has to be the calendar's.
    EXPECT_EQ(Scheduling::isoDate(lateEvening, QTimeZone::utc()), "2024-03-05");
    EXPECT_EQ(Scheduling::isoDate(lateEvening - 1, madrid), "2024-03-05"); // midnight in Madrid
    // 23:59:59 in Madrid, the last second of the same day.
    EXPECT_EQ(Scheduling::isoDate(lateEvening + 86399, madrid), "2024-03-06");
}

TEST(Scheduling, ACreationCarriesTheServerFormTheEstimateAndTheMarker)
{
    const auto payload = Scheduling::makeCreate(workout(), lateEvening, 250, madrid);
    // The id was parsed from capitals, but the key uses its lower-case form, followed by the local
    // day.
    EXPECT_EQ(payload.localKey, "3f2504e0-4f89-41d3-9a0c-0305e82c3301:2024-03-06");
    EXPECT_EQ(payload.workoutId, workout().id);
    EXPECT_EQ(payload.revision, 2);
    const api::PlanSessionIn &body = payload.body;
    EXPECT_EQ(body.date, "2024-03-06");
    EXPECT_EQ(body.name, "Umbral");
    EXPECT_EQ(body.sport, "cycling");
    EXPECT_EQ(body.delivery, "none");
    EXPECT_EQ(body.key, false);
    // The old marker is replaced and the blank line before it is gone.
    EXPECT_EQ(body.description,
              "Tres series\nTALDO Zidezed \u00B7 workout 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \u00B7 rev 2");
    // 10 min, three times 5 + 2 min, and 10 min of ramp make 41 min.
    EXPECT_EQ(body.duration_s, 41 * 60);
    // The ramp is cut into 15-second steps: 1 + 1 repeat + 40.
    ASSERT_TRUE(body.structure);
    EXPECT_EQ(body.structure->size(), 42u);
    EXPECT_EQ(std::tuple(body.distance_m, body.start_time, body.strength, body.sub_sport),
              std::tuple(std::nullopt, std::nullopt, std::nullopt, std::nullopt));

    // Watts and free riding need no FTP, so none is given: 10 + 5 min are 900 s.
    const auto open = Scheduling::makeCreate(workout("10' 200w\n5' free"), lateEvening, std::nullopt, madrid);
    EXPECT_EQ(open.body.duration_s, 900);
    // 200 items are a valid workout, but not once the ramp is cut into steps.
    std::string tooLong;
    // The 199 lines and the ramp make 200 items. The 60-minute ramp alone becomes 3600 / 15 = 240
    // steps, which takes the server form past the limit.
    for (int i = 0; i < 199; ++i)
        tooLong += "1' 50%\n";
    tooLong += "60' rampa 50-100%";
    EXPECT_THROW(Scheduling::makeCreate(workout(tooLong), lateEvening, 250, madrid), core::StructureError);
}

TEST(Scheduling, PlanDecidesByTheServerIdAndTheQueue)
{
    const auto payload = Scheduling::makeCreate(workout(), lateEvening, 250, madrid);
    // The same workout and day at an older revision, so it shares the payload's local key.
    CreatePlannedPayload earlier = payload;
    earlier.revision = 1;
    const auto otherDay = Scheduling::makeCreate(workout(), lateEvening + 86400, 250, madrid);
    OutboxItem damaged = queued(1, payload, OutboxState::pending);
    // This payload cannot be decoded. It has to be passed over and must not make the planning
    // fail.
    damaged.payload = {'{'};
    // None of these stands in the way of a new creation: one is unreadable, one is for another
    // day, and the last two match but are failed or done.
    const std::vector<OutboxItem> queue{damaged, queued(2, otherDay, OutboxState::pending),
                                        queued(3, earlier, OutboxState::failed), queued(4, earlier, OutboxState::done)};

    EXPECT_EQ(Scheduling::plan(payload, queue, std::nullopt), ScheduleAction(ScheduleCreate{payload}));
    // A creation that is pending or blocked has not gone out, so it can still be replaced in the
    // queue.
    for (const auto state : {OutboxState::pending, OutboxState::blocked}) {
        auto withOpen = queue;
        withOpen.push_back(queued(5, earlier, state));
        EXPECT_EQ(Scheduling::plan(payload, withOpen, std::nullopt),
                  ScheduleAction(ScheduleReplaceQueued{withOpen.back(), payload}));
    }
    auto sending = queue;
    // An item in flight may already be reaching the server, so replacing it could leave two
    // sessions. The answer is busy.
    sending.push_back(queued(5, earlier, OutboxState::inFlight));
    EXPECT_EQ(Scheduling::plan(payload, sending, std::nullopt), ScheduleAction(ScheduleBusy{}));

    // A known server id comes before the queue: the result is a patch, even with the in-flight
    // item present.
    const auto patched = Scheduling::plan(payload, sending, std::string("ps-7"));
    ASSERT_TRUE(std::holds_alternative<SchedulePatch>(patched));
    const PatchPlannedPayload &edit = std::get<SchedulePatch>(patched).payload;
    EXPECT_EQ(edit, Scheduling::patch(payload, "ps-7"));
    EXPECT_EQ(edit.id, "ps-7");
    api::PlanSessionPatch expected;
    expected.description = payload.body.description;
    expected.duration_s = payload.body.duration_s;
    expected.name = payload.body.name;
    expected.structure = payload.body.structure;
    EXPECT_EQ(edit.body, expected); // no day, sport or delivery
}

TEST(Scheduling, TheStructureJsonIsTheStructuresOwnForm)
{
    const auto list = Scheduling::json(core::WorkoutText::parse("10' 200w"));
    // One step in the text gives one item, with its 10 minutes in seconds.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("kind"), api::JSONValue("work"));
    EXPECT_EQ(list[0].at("duration_s"), api::JSONValue(600));
}

} // namespace
} // namespace taldo::sync
