/*
 * Exports a library workout to a file picked in a save panel. The coroutine waits for the choice,
 * then hands both the encoding and the writing to the file thread, and ends with a banner line or
 * nothing. The ZWO path can lose step targets, which comes back as a notice beside the bytes; the
 * JSON path gives none.
 */
#include "app/screens/library/ExportSheet.h"

#include "core/import/ZWOExporter.h"
#include "sync/FileThread.h"
#include "sync/WorkoutFiles.h"

#include <QSaveFile>

namespace taldo::app {

QCoro::Task<std::optional<BannerLine>> ExportSheet::run(core::LibraryWorkout workout, Format format,
                                                        ChooseFile chooseFile, std::shared_ptr<sync::FileThread> files)
{
    using design::ChipTone;
    // Without a chooser there is nowhere to write, and the result is the same as for a cancel.
    if (!chooseFile)
        co_return std::nullopt;
    const std::string ext(extension(format));
    FileFilter filter{format == Format::zwo ? "ZWO (.zwo)" : "JSON (.json)", {ext}};
    // Built before the co_await: g++ 12 destroys an aggregate temporary there twice.
    SavePanel panel{"Exportar entrenamiento", "Exportar", fileName(workout.name) + "." + ext, filter};
    auto asked = chooseFile(std::move(panel));
    const FileChoice choice = co_await std::move(asked);
    // No path means either a failed panel or a cancel; only the failure carries a text to show.
    if (!choice.path) {
        if (choice.error)
            co_return BannerLine{*choice.error, ChipTone::bad};
        co_return std::nullopt;
    }
    // The lambda owns its path and workout, because it runs on another thread and must not refer
    // to this coroutine's variables.
    auto task = sync::FileThread::run(std::move(files), [path = *choice.path, workout = std::move(workout),
                                                         format]() -> std::optional<BannerLine> {
        File made = file(workout, format);
        // Writing comes before the notice, whose text begins with "Exportado" and would be untrue
        // after a failure.
        if (auto failure = write(path, made.bytes))
            return BannerLine{std::move(*failure), ChipTone::bad};
        // The file is written: what it left out is a notice, not a failure.
        if (made.note)
            return BannerLine{std::move(*made.note), ChipTone::neutral};
        return std::nullopt;
    });
    co_return co_await std::move(task);
}

ExportSheet::File ExportSheet::file(const core::LibraryWorkout &workout, Format format)
{
    if (format == Format::json)
        return {sync::WorkoutFiles::exportJSON(workout), std::nullopt};
    const auto written = core::ZWOExporter::write(workout, "TALDO Zidezed");
    return {{written.text.begin(), written.text.end()}, lostTargetsNote(written.lostTargets)};
}

std::optional<std::string> ExportSheet::lostTargetsNote(std::int64_t count)
{
    if (count < 1)
        return std::nullopt;
    const std::string steps =
        count == 1 ? "1 paso salió como bloque libre" : std::to_string(count) + " pasos salieron como bloques libres";
    return "Exportado: " + steps + ", sin su objetivo: ZWO solo guarda potencia en % del FTP.";
}

std::optional<std::string> ExportSheet::write(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit; leaving without
    // a commit discards what was written.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return "No se pudo exportar: " + file.errorString().toStdString();
    const auto size = static_cast<qint64>(bytes.size());
    // A short write counts as a failure, and the `||` then skips commit, so a partial file does
    // not replace the old one.
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size || !file.commit())
        return "No se pudo exportar: " + file.errorString().toStdString();
    return std::nullopt;
}

std::string ExportSheet::fileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    // The four replaced characters are ASCII, so going byte by byte cannot break a UTF-8 sequence.
    // " Z2: 3/4 " becomes "Z2- 3-4" once trimmed.
    for (const char c : name)
        out += (c == '/' || c == ':' || c == '\\' || c == '"') ? '-' : c;
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "entrenamiento";
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

} // namespace taldo::app
