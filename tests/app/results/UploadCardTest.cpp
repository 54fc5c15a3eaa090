/*
 * Checks the upload card of a saved ride: its chip, failure text, tiles, hints, and which buttons
 * are shown or enabled. UploadCard takes the ride record and an Inputs value holding the upload
 * state and the flags around it, and computes each part separately, so buttons, lines and the
 * confirmation have to agree for the same inputs. The table test checks buttons and lines together
 * for that reason. Whether a ride can be discarded depends on the record, and both the discard
 * button and its confirmation follow it.
 */
#include "app/screens/results/UploadCard.h"

#include "ResultsFixtures.h"

#include <gtest/gtest.h>

namespace taldo::app::test {
namespace {

using design::ChipTone;
using store::RideState;
using B = UploadCard::Button;

TEST(UploadCard, ChipPerState)
{
    // Failed and blocked share a chip, as do queued and uploading. What tells a failure from a
    // block on the card is the failure line, which repeats the text stored in the state.
    const std::pair<UploadState, ChipText> rows[] = {
        {{UploadState::failed, "x"}, {"Con error", ChipTone::bad}},
        {{UploadState::blocked, "x"}, {"Con error", ChipTone::bad}},
        {{UploadState::none, ""}, {"Pendiente de subir", ChipTone::warn}},
        {{UploadState::queued, ""}, {"Subiendo a TALDO…", ChipTone::accent}},
        {{UploadState::uploading, ""}, {"Subiendo a TALDO…", ChipTone::accent}},
        {{UploadState::uploaded, ""}, {"Subida", ChipTone::good}},
        {{UploadState::local, ""}, {"Solo en este equipo", ChipTone::neutral}},
    };
    for (const auto &[state, chip] : rows)
        EXPECT_EQ(UploadCard::chip(state), chip) << chip.text;
    EXPECT_EQ(UploadCard::failureLine({UploadState::blocked, "Cuenta bloqueada"}), "Cuenta bloqueada");
    EXPECT_EQ(UploadCard::failureLine({UploadState::queued, ""}), std::nullopt);
}

TEST(UploadCard, ShownAndEnabledTable)
{
    // Each row gives a record and its inputs, and expects four buttons and the hint lines. A
    // button is a pair of shown and enabled, in the order upload, retry, the one that needs the
    // FIT file, and discard. After the upload state, the inputs used by the rows are a running
    // command, an upload in progress, then in fifth place signed out and in sixth a ride being
    // recorded.
    struct Row {
        const char *name;
        store::RideRecord record;
        UploadCard::Inputs in;
        UploadCard::Buttons buttons;
        std::vector<std::string> lines;
    };
    auto noFit = ride();
    // Without the file, upload and the third button stay visible but disabled, while discard still
    // works.
    noFit.fitPath.reset();
    auto uploaded = ride(RideState::synced);
    // An activity id means the platform has the ride, so discard disappears.
    uploaded.activityId = "act-1234567890";
    auto fromElsewhere = ride(RideState::synced);
    // The same result without an activity id: a synced ride with no samples was recorded on
    // another device.
    fromElsewhere.sampleCount = 0;
    const std::string queuedLine = "En cola: se sube sola cuando haya conexión. Revisa Sincronización si tarda.";
    const std::string waitLine = "Espera a que termine la subida.";
    // Hints explain a disabled button only when waiting will help. While a ride is recorded the
    // third button is off and a line says when it returns, but if the FIT file is missing too, the
    // end of the recording changes nothing and the line is dropped. An upload in progress disables
    // discard and adds the waiting line, which comes before the queued one. A blocked upload
    // counts as in progress yet keeps retry enabled.
    const Row rows[] = {
        {"never uploaded, signed in", ride(), {{UploadState::none, ""}},
         {B{true, true}, B{false, false}, B{true, true}, B{true, true}}, {}},
        {"signed out", ride(), {{UploadState::local, ""}, false, false, false, true},
         {B{true, false}, B{false, false}, B{true, true}, B{true, true}},
         {"Sin cuenta: la sesión queda en este equipo."}},
        {"blocked counts as in progress", ride(), {{UploadState::blocked, "Cuenta bloqueada"}, false, true},
         {B{false, false}, B{true, true}, B{true, true}, B{true, false}}, {waitLine}},
        {"failed shows both upload buttons", ride(), {{UploadState::failed, "HTTP 500"}},
         {B{true, true}, B{true, true}, B{true, true}, B{true, true}}, {}},
        {"failed while a command runs", ride(), {{UploadState::failed, "HTTP 500"}, true},
         {B{true, false}, B{true, false}, B{true, true}, B{true, true}}, {}},
        {"failed, signed out", ride(), {{UploadState::failed, "HTTP 500"}, false, false, false, true},
         {B{true, false}, B{true, false}, B{true, true}, B{true, true}}, {}},
        {"queued", ride(), {{UploadState::queued, ""}, false, true},
         {B{false, false}, B{false, false}, B{true, true}, B{true, false}}, {waitLine, queuedLine}},
        {"uploaded: no discard", uploaded, {{UploadState::uploaded, ""}, false, false, true},
         {B{false, false}, B{false, false}, B{true, true}, B{false, false}}, {}},
        {"recorded elsewhere: no discard", fromElsewhere, {{UploadState::uploaded, ""}},
         {B{false, false}, B{false, false}, B{true, true}, B{false, false}}, {}},
        {"no FIT file", noFit, {{UploadState::none, ""}},
         {B{true, false}, B{false, false}, B{true, false}, B{true, true}}, {}},
        {"a ride is recording", ride(), {{UploadState::none, ""}, false, false, false, false, true},
         {B{true, true}, B{false, false}, B{true, false}, B{true, true}},
         {"Disponible al terminar el entrenamiento."}},
        {"recording, no FIT file: no line", noFit, {{UploadState::none, ""}, false, false, false, false, true},
         {B{true, false}, B{false, false}, B{true, false}, B{true, true}}, {}},
    };
    for (const auto &row : rows) {
        // Both calls use the same record and inputs, so a rule changed in one function but not in
        // the other shows up under the row's name.
        EXPECT_EQ(UploadCard::buttons(row.record, row.in), row.buttons) << row.name;
        EXPECT_EQ(UploadCard::lines(row.record, row.in), row.lines) << row.name;
    }
}

TEST(UploadCard, ConfirmationHidesWhileTheUploadRunsAndForAnUploadedRide)
{
    // The confirmation needs three things at once: the request to discard, no upload running and a
    // ride that may be discarded. Starting from the case where all hold, each step breaks one.
    UploadCard::Inputs in{{UploadState::none, ""}};
    in.confirmDiscard = true;
    EXPECT_TRUE(UploadCard::confirmationShown(ride(), in));
    in.uploadBusy = true;
    EXPECT_FALSE(UploadCard::confirmationShown(ride(), in));
    in.uploadBusy = false;
    // The request flag is still set here; the activity id on the record is enough to hide the
    // confirmation.
    auto uploaded = ride(RideState::synced);
    uploaded.activityId = "act";
    EXPECT_FALSE(UploadCard::confirmationShown(uploaded, in));
    in.confirmDiscard = false;
    EXPECT_FALSE(UploadCard::confirmationShown(ride(), in));
}

TEST(UploadCard, TilesCutTheActivityAndNameTheFile)
{
    LocalZone zone("UTC");
    const auto now = at("2024-03-13T12:00:00Z");
    auto record = ride(RideState::synced);
    // The id is cut to its first eight characters, so a1b2c3d4e5f6 shows as a1b2c3d4.
    record.activityId = "a1b2c3d4e5f6";
    record.uploadedAt = at("2024-03-13T07:05:00Z");
    EXPECT_EQ(UploadCard::tiles(record, now),
              (std::vector<StatTileText>{{"Actividad TALDO", "a1b2c3d4", std::nullopt, std::nullopt},
                                         {"Subida", "hoy 07:05", std::nullopt, std::nullopt},
                                         {"Archivo FIT", "6f1c9a52.fit", std::nullopt, std::nullopt}}));
    // A ride that was never uploaded keeps the three tiles. Activity and file say what is missing
    // through a note, while the upload time is left empty without one.
    record = ride();
    record.fitPath.reset();
    EXPECT_EQ(UploadCard::tiles(record, now),
              (std::vector<StatTileText>{
                  {"Actividad TALDO", std::nullopt, std::nullopt, "faltante hasta subir"},
                  {"Subida", std::nullopt, std::nullopt, std::nullopt},
                  {"Archivo FIT", std::nullopt, std::nullopt, "faltante: no se puede subir ni exportar"}}));
}

TEST(UploadCard, DiscardOnlyForRidesThePlatformDoesNotHave)
{
    auto record = ride();
    EXPECT_TRUE(UploadCard::canDiscard(record));
    // The activity id alone blocks the discard, even though the ride state still says it is only
    // saved locally.
    record.activityId = "act";
    EXPECT_FALSE(UploadCard::canDiscard(record));
    // For a synced ride without an activity id, the samples decide: with none it cannot be
    // discarded, with a single one it can.
    record = ride(RideState::synced);
    record.sampleCount = 0;
    EXPECT_FALSE(UploadCard::canDiscard(record));
    record.sampleCount = 1;
    EXPECT_TRUE(UploadCard::canDiscard(record));
}

// An upload the platform keeps refusing says so and counts its attempts; a
// discarded ride is called discarded and cannot be discarded again.
TEST(UploadCard, ARetryingUploadAndADiscardedRideSayWhatHappened)
{
    const UploadState retrying{UploadState::retrying, "Error del servidor (503)", 2};
    EXPECT_EQ(UploadCard::chip(retrying), (ChipText{"Reintentando", ChipTone::warn}));
    EXPECT_EQ(UploadCard::failureLine(retrying), "Error del servidor (503)");
    const auto pending = ride(RideState::syncPending);
    // The third input marks the upload as in progress, which puts the waiting line first. The
    // count in the second line comes from the state's attempts.
    EXPECT_EQ(UploadCard::lines(pending, {retrying, false, true}),
              (std::vector<std::string>{"Espera a que termine la subida.",
                                        "Se reintenta sola (2 intentos fallidos). Revisa Sincronización si tarda."}));
    // One attempt takes the singular. Zero gets its own sentence, since there is no failed attempt
    // to count.
    EXPECT_EQ(UploadCard::retryingLine(1), "Se reintenta sola (1 intento fallido). Revisa Sincronización si tarda.");
    EXPECT_EQ(UploadCard::retryingLine(0), "Se reintenta ahora. Revisa Sincronización si tarda.");
    const auto buttons = UploadCard::buttons(pending, {retrying, false, true});
    // The retry happens by itself, so neither upload button is offered, unlike after a final
    // failure.
    EXPECT_FALSE(buttons.upload.shown);
    EXPECT_FALSE(buttons.retry.shown);

    const auto discarded = ride(RideState::aborted);
    // The state comes from UploadState::of and not from a literal, so this test also ties the
    // aborted ride state to the discarded chip.
    const UploadState state = UploadState::of(discarded, std::nullopt, true);
    EXPECT_EQ(UploadCard::chip(state), (ChipText{"Descartada", ChipTone::neutral}));
    EXPECT_NE(UploadCard::chip(state).text, "Pendiente de subir");
    EXPECT_FALSE(UploadCard::canDiscard(discarded));
    // Being signed in with no upload running would normally offer both upload and discard; the
    // discarded state has to remove them.
    const UploadCard::Inputs in{state, false, false, true};
    const auto offered = UploadCard::buttons(discarded, in);
    EXPECT_FALSE(offered.upload.shown);
    EXPECT_FALSE(offered.discard.shown);
    EXPECT_FALSE(UploadCard::confirmationShown(discarded, in));
    EXPECT_EQ(UploadCard::lines(discarded, in), std::vector<std::string>{});
}

} // namespace
} // namespace taldo::app::test
