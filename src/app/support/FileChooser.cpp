/*
 * Turns a panel that other code shows into something a coroutine can await. ask() keeps a
 * completion in m_pending, emits requested and waits until chosen() or cancelled() completes it.
 * Both take the completion out of m_pending first, so a request is answered once and a late answer
 * does nothing.
 */
#include "app/support/FileChooser.h"

#include <QDir>
#include <QJSEngine>
#include <QPointer>
#include <QStandardPaths>

namespace taldo::app {

namespace {
QPointer<FileChooser> g_instance;
}

FileChooser::~FileChooser()
{
    cancelled();
    if (g_instance == this)
        g_instance = nullptr;
}

void FileChooser::setInstance(FileChooser *chooser) { g_instance = chooser; }

FileChooser *FileChooser::create(QQmlEngine *, QJSEngine *)
{
    if (!g_instance)
        return new FileChooser;
    // The instance belongs to the C++ side; without this the QML engine could delete it.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

QCoro::Task<std::optional<std::filesystem::path>> FileChooser::ask(SavePanel panel)
{
    cancelled();
    runtime::Completion<std::optional<std::filesystem::path>> answer;
    // Set before the emit: a directly connected slot may answer during it, and would otherwise
    // find nothing pending.
    m_pending = answer;
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    emit requested(QString::fromStdString(panel.title), QString::fromStdString(panel.button),
                   QUrl::fromLocalFile(folder.path()),
                   QUrl::fromLocalFile(folder.filePath(QString::fromStdString(panel.proposedName))));
    co_return co_await answer.wait();
}

void FileChooser::chosen(const QUrl &location)
{
    if (auto pending = std::exchange(m_pending, std::nullopt)) {
        if (location.isLocalFile())
            pending->complete(std::filesystem::path(location.toLocalFile().toStdString()));
        else
            pending->complete(std::nullopt);
    }
}

void FileChooser::cancelled()
{
    if (auto pending = std::exchange(m_pending, std::nullopt))
        pending->complete(std::nullopt);
}

} // namespace taldo::app
