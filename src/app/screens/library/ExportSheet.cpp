#include "app/screens/library/ExportSheet.h"

#include "core/import/ZWOExporter.h"
#include "sync/FileThread.h"
#include "sync/WorkoutFiles.h"

#include <QSaveFile>

namespace taldo::app {

QCoro::Task<std::optional<std::string>> ExportSheet::run(core::LibraryWorkout workout, Format format,
                                                         ChooseFile chooseFile, std::shared_ptr<sync::FileThread> files)
{
    if (!chooseFile)
        co_return std::nullopt;
    const std::string ext(extension(format));
    FileFilter filter{format == Format::zwo ? "ZWO (.zwo)" : "JSON (.json)", {ext}};
    // Built before the co_await: g++ 12 destroys an aggregate temporary there twice.
    SavePanel panel{"Exportar entrenamiento", "Exportar", fileName(workout.name) + "." + ext, filter};
    auto asked = chooseFile(std::move(panel));
    const FileChoice choice = co_await std::move(asked);
    if (!choice.path)
        co_return choice.error;
    auto task = sync::FileThread::run(std::move(files), [path = *choice.path, workout = std::move(workout), format] {
        return write(path, bytes(workout, format));
    });
    co_return co_await std::move(task);
}

std::vector<std::uint8_t> ExportSheet::bytes(const core::LibraryWorkout &workout, Format format)
{
    if (format == Format::json)
        return sync::WorkoutFiles::exportJSON(workout);
    const std::string text = core::ZWOExporter::render(workout, "TALDO Zidezed");
    return {text.begin(), text.end()};
}

std::optional<std::string> ExportSheet::write(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly))
        return "No se pudo exportar: " + file.errorString().toStdString();
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(reinterpret_cast<const char *>(bytes.data()), size) != size || !file.commit())
        return "No se pudo exportar: " + file.errorString().toStdString();
    return std::nullopt;
}

std::string ExportSheet::fileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (const char c : name)
        out += (c == '/' || c == ':' || c == '\\' || c == '"') ? '-' : c;
    const auto first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "entrenamiento";
    const auto last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

} // namespace taldo::app
