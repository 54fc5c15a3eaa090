/*
 * Checks the stored form of the outbox payloads and the marker line at the end of a created
 * session's description. A payload goes through encode into JSON bytes and back through decode,
 * and the tests pin both the exact bytes and what decode accepts. The marker is put in by the
 * CreatePlannedPayload constructor when it gets a workout and a revision, and is read back by
 * marker().
 */
#include "sync/CreatePlannedPayload.h"
#include "sync/DeletePlannedPayload.h"
#include "sync/OutboxPayload.h"
#include "sync/PatchPlannedPayload.h"
#include "sync/UploadRidePayload.h"

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

const core::Uuid workout = *core::Uuid::parse("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
const std::string marker2 = "TALDO Zidezed \u00B7 workout 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \u00B7 rev 2";
const std::string marker3 = "TALDO Zidezed \u00B7 workout 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \u00B7 rev 3";

std::string text(const OutboxPayload::Bytes &bytes)
{
    return {bytes.begin(), bytes.end()};
}

api::PlanSessionIn body(std::optional<std::string> description)
{
    api::PlanSessionIn b;
    b.date = "2024-03-05";
    b.name = "Umbral";
    b.sport = "cycling";
    b.description = std::move(description);
    return b;
}

std::optional<std::string> placed(std::optional<std::string> description, std::optional<core::Uuid> id = workout,
                                  std::optional<std::int64_t> revision = 3)
{
    return CreatePlannedPayload(body(std::move(description)), "k", id, revision).body.description;
}

TEST(CreatePlannedPayload, TheMarkerLineEndsTheDescription)
{
    // For revision 12 this is 71 bytes: 24 characters up to the id, 36 for the id, 7 between it
    // and the number, 2 digits, and 2 more because each middle dot takes a second byte.
    EXPECT_EQ(CreatePlannedPayload::marker(workout, 12).size(), 24u + 36 + 7 + 2 + 2); // two bytes per middle dot
    // An old marker is replaced when nothing but blank space follows it, and that blank space goes
    // too. Of two at the end just the last is replaced, and one with text below it stays. After a
    // Windows line ending the old marker is not found, so the new one is added below it.
    const std::vector<std::pair<std::optional<std::string>, std::string>> rows{
        {std::nullopt, marker3},
        {"Tres series", "Tres series\n" + marker3},
        {"Tres series\n\n" + marker2 + "\n \n\t", "Tres series\n" + marker3},
        {"Tres series\n  \t" + marker2, "Tres series\n" + marker3},
        {"Uno\n" + marker2 + "\n" + marker2, "Uno\n" + marker2 + "\n" + marker3},
        {marker2 + "\nTexto debajo", marker2 + "\nTexto debajo\n" + marker3},
        {"Primera\n\nSegunda", "Primera\n\nSegunda\n" + marker3},
        {"Windows\r\n" + marker2, "Windows\r\n" + marker2 + "\n" + marker3}};
    for (const auto &[given, expected] : rows)
        EXPECT_EQ(placed(given), expected) << given.value_or("(none)");
    // Without a revision or without a workout no marker is made, and the description stays as
    // given, final line break included.
    EXPECT_EQ(placed("Tal cual\n", workout, std::nullopt), "Tal cual\n");
    EXPECT_EQ(placed(std::nullopt, std::nullopt, 3), std::nullopt);
}

TEST(CreatePlannedPayload, TheMarkerIsReadFromTheLastNonEmptyPiece)
{
    const auto read = [](std::optional<std::string> description) {
        CreatePlannedPayload p;
        p.body = body(std::move(description));
        return p.marker();
    };
    EXPECT_EQ(read(std::nullopt), std::nullopt);
    EXPECT_EQ(read(""), std::nullopt);
    EXPECT_EQ(read("Texto\n" + marker2), marker2);
    EXPECT_EQ(read("Texto\r\n\t" + marker2 + " \r\n"), marker2);
    EXPECT_EQ(read("Texto\u2028" + marker2 + "\u2029"), marker2);
    // A piece counts as empty before it is trimmed: the three spaces here are the last piece, so
    // the marker above them is not read.
    EXPECT_EQ(read(marker2 + "\n   "), std::nullopt);
    EXPECT_EQ(read(marker2 + "\nmás"), std::nullopt);
}

TEST(OutboxPayload, WritesCompactJsonWithEscapedSlashes)
{
    UploadRidePayload upload{workout, "/home/ana/rides/a.fit", std::nullopt, std::nullopt};
    EXPECT_EQ(text(OutboxPayload::encode(upload)),
              R"({"fitPath":"\/home\/ana\/rides\/a.fit","rideId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"})");
    EXPECT_EQ(OutboxPayload::decode<UploadRidePayload>(OutboxPayload::encode(upload)), upload);

    // decode accepts more than encode writes: small letters in the id, plain slashes, a null and
    // an unknown key.
    const std::string stored = R"({"rideId":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","fitPath":"/r/a.fit",)"
                               R"("plannedId":null,"extra":[1]})";
    const auto read = OutboxPayload::decode<UploadRidePayload>(OutboxPayload::Bytes(stored.begin(), stored.end()));
    EXPECT_EQ(read, (UploadRidePayload{workout, "/r/a.fit", std::nullopt, std::nullopt}));

    const CreatePlannedPayload creation(body("Día ñ"), "3f2504e0-4f89-41d3-9a0c-0305e82c3301:2024-03-05", workout, 2);
    const auto bytes = OutboxPayload::encode(creation);
    EXPECT_NE(text(bytes).find(R"("workoutId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301")"), std::string::npos);
    EXPECT_NE(text(bytes).find("Día ñ"), std::string::npos);
    EXPECT_EQ(OutboxPayload::decode<CreatePlannedPayload>(bytes), creation);

    PatchPlannedPayload patch{"ps-1", {}};
    patch.body.name = "Nuevo";
    EXPECT_EQ(text(OutboxPayload::encode(patch)), R"({"body":{"name":"Nuevo"},"id":"ps-1"})");
    EXPECT_EQ(text(OutboxPayload::encode(DeletePlannedPayload{"a/b"})), R"({"id":"a\/b"})");

    // Neither text holds a whole payload: a body alone is no creation, and a path without a ride
    // is no upload.
    for (const std::string broken : {R"({"body":{"date":"d","name":"n","sport":"s"}})", R"({"fitPath":"x"})"}) {
        const OutboxPayload::Bytes raw(broken.begin(), broken.end());
        EXPECT_THROW(OutboxPayload::decode<CreatePlannedPayload>(raw), core::json::DecodeError);
        EXPECT_THROW(OutboxPayload::decode<UploadRidePayload>(raw), core::json::DecodeError);
    }
}

} // namespace
} // namespace taldo::sync
