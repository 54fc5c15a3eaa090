/*
 * Decides what a ride's upload card says and permits, from the stored ride and the inputs of the
 * moment. The upload state's kind drives the chip, the failure text, the upload and retry buttons
 * and part of the lines; the ride itself decides on export and discarding. Nothing is remembered
 * between calls, so the caller must ask again whenever the ride or an input changes. The discard
 * button and its confirmation share one rule, so they can't disagree about which rides qualify.
 */
#include "app/screens/results/UploadCard.h"

#include "app/screens/plan/FreshnessChip.h"
#include "core/support/Text.h"

#include <filesystem>

namespace taldo::app {

using design::ChipTone;

ChipText UploadCard::chip(const UploadState &state)
{
    // Failed and blocked look alike here; the buttons tell them apart. A local ride leaves the
    // switch and takes the chip at the end.
    switch (state.kind) {
    case UploadState::failed:
    case UploadState::blocked:
        return {"Con error", ChipTone::bad};
    case UploadState::none:
        return {"Pendiente de subir", ChipTone::warn};
    case UploadState::queued:
    case UploadState::uploading:
        return {"Subiendo a TALDO…", ChipTone::accent};
    case UploadState::retrying:
        return {"Reintentando", ChipTone::warn};
    case UploadState::uploaded:
        return {"Subida", ChipTone::good};
    case UploadState::discarded:
        return {"Descartada", ChipTone::neutral};
    case UploadState::local:
        break;
    }
    return {"Solo en este equipo", ChipTone::neutral};
}

std::optional<std::string> UploadCard::failureLine(const UploadState &state)
{
    // Other kinds return nothing even if their state carries a text, so a leftover message isn't
    // shown as a failure.
    if (state.kind == UploadState::failed || state.kind == UploadState::blocked || state.kind == UploadState::retrying)
        return state.text;
    return std::nullopt;
}

std::vector<StatTileText> UploadCard::tiles(const store::RideRecord &record, core::Instant now)
{
    std::optional<std::string> activity, uploaded, file;
    // Shortened to 8 code points, not bytes, so a multi-byte character is not cut in half.
    if (record.activityId)
        activity = std::string(core::text::prefixCodePoints(*record.activityId, 8));
    if (record.uploadedAt)
        uploaded = FreshnessChip::label(*record.uploadedAt, now);
    // Shows the last path component only: "/rides/a.fit" becomes "a.fit".
    if (record.fitPath)
        file = std::filesystem::path(*record.fitPath).filename().string();
    return {
        {"Actividad TALDO", activity, std::nullopt,
         activity ? std::nullopt : std::optional<std::string>("faltante hasta subir")},
        {"Subida", uploaded, std::nullopt, std::nullopt},
        {"Archivo FIT", file, std::nullopt,
         file ? std::nullopt : std::optional<std::string>("faltante: no se puede subir ni exportar")},
    };
}

UploadCard::Buttons UploadCard::buttons(const store::RideRecord &record, const Inputs &in)
{
    const auto kind = in.state.kind;
    const bool failedOrBlocked = kind == UploadState::failed || kind == UploadState::blocked;
    const bool hasFit = record.fitPath.has_value();
    Buttons out;
    // A failed upload offers both this button and retry, a blocked one only retry.
    out.upload.shown = kind == UploadState::failed || kind == UploadState::none || kind == UploadState::local;
    // For a local ride the button is visible but stays disabled; the line about the missing
    // account explains why.
    out.upload.enabled = out.upload.shown && !in.busy && hasFit && !in.signedOut && kind != UploadState::local;
    out.retry.shown = failedOrBlocked;
    out.retry.enabled = out.retry.shown && !in.busy && !in.signedOut;
    out.exportFit.shown = true;
    // Export needs no account and may run beside other commands; it waits only for a file and for
    // the end of a recording.
    out.exportFit.enabled = hasFit && !in.recording;
    out.discard.shown = canDiscard(record);
    // Discarding is held back by a running upload, not by the general busy flag.
    out.discard.enabled = out.discard.shown && !in.uploadBusy;
    return out;
}

std::vector<std::string> UploadCard::lines(const store::RideRecord &record, const Inputs &in)
{
    std::vector<std::string> out;
    if (in.uploadBusy)
        out.emplace_back("Espera a que termine la subida.");
    // Said only when a file exists: without one the export stays disabled after the recording too,
    // and this promise would be false.
    if (in.recording && record.fitPath)
        out.emplace_back("Disponible al terminar el entrenamiento.");
    // The remaining three tests compare the same kind, so at most one of their lines is added,
    // after those above.
    if (in.state.kind == UploadState::queued)
        out.emplace_back("En cola: se sube sola cuando haya conexión. Revisa Sincronización si tarda.");
    if (in.state.kind == UploadState::retrying)
        out.emplace_back(retryingLine(in.state.attempts));
    if (in.state.kind == UploadState::local)
        out.emplace_back("Sin cuenta: la sesión queda en este equipo.");
    return out;
}

bool UploadCard::confirmationShown(const store::RideRecord &record, const Inputs &in)
{
    // The request alone isn't enough: if an upload starts or the ride gains an activity id while
    // the question is open, the next call hides it.
    return in.confirmDiscard && !in.uploadBusy && canDiscard(record);
}

// The last condition is the same test by which the results header calls a ride recorded on another
// device. A synced ride that has samples and no activity id may still be discarded.
bool UploadCard::canDiscard(const store::RideRecord &record)
{
    // A discarded ride is discarded once: its row stays for its day only.
    return !record.activityId && record.state != store::RideState::aborted &&
           !(record.state == store::RideState::synced && record.sampleCount == 0);
}

std::string UploadCard::retryingLine(std::int64_t attempts)
{
    const std::string count = attempts == 1 ? "1 intento fallido" : std::to_string(attempts) + " intentos fallidos";
    // With no failed attempt counted there is no number to show, so the text says the retry is
    // happening now. One attempt reads "1 intento fallido", three read "3 intentos fallidos".
    if (attempts <= 0)
        return "Se reintenta ahora. Revisa Sincronización si tarda.";
    return "Se reintenta sola (" + count + "). Revisa Sincronización si tarda.";
}

} // namespace taldo::app
