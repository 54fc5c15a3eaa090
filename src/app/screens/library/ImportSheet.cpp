/*
 * Imports a workout file picked in an open panel. The coroutine waits for the choice and passes
 * the path to the file thread, where the file is read whole under a size limit and then parsed.
 * Every step reports through one Outcome: imported, cancelled, or failed with a text for the
 * athlete. Reading and parsing can also be used without the panel, through load and read.
 */
#include "app/screens/library/ImportSheet.h"

#include "core/structure/StructureError.h"
#include "sync/FileThread.h"
#include "sync/WorkoutFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace taldo::app {

namespace {

constexpr std::string_view readPrefix = "No se pudo leer el archivo: ";

ImportSheet::Failed unreadable(std::string_view cause) { return {std::string(readPrefix) + std::string(cause)}; }

// The whole file, or why it cannot be read. Opening never waits (a pipe
// without a writer), and what was opened is checked, not what the name
// pointed to before.
std::variant<std::vector<std::uint8_t>, ImportSheet::Failed> contents(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable(std::strerror(errno));
    // Closes the descriptor on every return below. It is set up only after open has succeeded, and
    // the failure text is built from errno before close can change it.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return unreadable(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return unreadable("no es un archivo normal");
    // Checked before the reserve below, so an oversized file claims no memory. A file of exactly
    // `maxBytes` is accepted.
    if (static_cast<std::uintmax_t>(info.st_size) > ImportSheet::maxBytes)
        return unreadable("el archivo pasa de 16 MiB");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    // Reads until the end of the file instead of counting on the size from fstat, which may have
    // changed since.
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal that interrupts the read before any data arrives is not a failure; the read is
        // simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return unreadable(std::strerror(errno));
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > ImportSheet::maxBytes) // it grew while read
            return unreadable("el archivo pasa de 16 MiB");
    }
    return bytes;
}

} // namespace

QCoro::Task<ImportSheet::Outcome> ImportSheet::run(OpenFile openFile, std::shared_ptr<sync::FileThread> files,
                                                   core::Instant now)
{
    if (!openFile)
        co_return Cancelled{};
    FileFilter filter{"Archivos .zwo, .mrc, .erg, .fit o .json", {}};
    // The extensions come from the importer's own list, but the label above is a separate text and
    // has to be changed with it.
    for (const auto extension : sync::WorkoutFiles::importExtensions)
        filter.extensions.emplace_back(extension);
    // Built before the co_await: g++ 12 destroys an aggregate temporary there twice.
    OpenPanel panel{"Importar entrenamiento", "Importar", std::move(filter)};
    auto asked = openFile(std::move(panel));
    const FileChoice choice = co_await std::move(asked);
    // The error is looked at before the path, so a panel that failed is not reported as a cancel.
    if (choice.error)
        co_return Failed{*choice.error};
    if (!choice.path)
        co_return Cancelled{};
    co_return co_await load(*choice.path, std::move(files), now);
}

QCoro::Task<ImportSheet::Outcome> ImportSheet::load(std::filesystem::path path, std::shared_ptr<sync::FileThread> files,
                                                    core::Instant now)
{
    // The path is copied into the lambda, which runs on the file thread and so needs one of its
    // own.
    auto task = sync::FileThread::run(std::move(files), [path, now] { return read(path, now); });
    co_return co_await std::move(task);
}

ImportSheet::Outcome ImportSheet::read(const std::filesystem::path &path, core::Instant now)
{
    auto data = contents(path);
    if (auto *failed = std::get_if<Failed>(&data))
        return *failed;
    const auto &bytes = std::get<std::vector<std::uint8_t>>(data);
    // The importer gets the extension without its dot and in the case it was written: "a.b.ZWO"
    // gives "ZWO", with "a.b" as the stem. A file without an extension passes an empty text.
    std::string extension = path.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    const std::string fileName = path.filename().string();
    // Parse errors end here as a Failed that names the file, so they do not travel through the
    // coroutine as exceptions. StructureError has its own handler because its text comes from
    // message() and not what().
    try {
        return Imported{sync::WorkoutFiles::importWorkout(bytes, extension, path.stem().string(), now)};
    } catch (const core::StructureError &error) {
        return Failed{"No se pudo importar «" + fileName + "»: " + error.message()};
    } catch (const std::exception &error) {
        return Failed{"No se pudo importar «" + fileName + "»: " + error.what()};
    }
}

} // namespace taldo::app
