#include "app/support/DialogFileChooser.h"

#include <QDir>
#include <QJSEngine>
#include <QPointer>
#include <QStandardPaths>

namespace taldo::app {

namespace {
QPointer<DialogFileChooser> g_instance;

QDir documents() { return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)); }
} // namespace

DialogFileChooser::~DialogFileChooser()
{
    cancelled();
    if (g_instance == this)
        g_instance = nullptr;
}

void DialogFileChooser::setInstance(DialogFileChooser *chooser) { g_instance = chooser; }

DialogFileChooser *DialogFileChooser::create(QQmlEngine *, QJSEngine *)
{
    if (!g_instance)
        return new DialogFileChooser;
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

QStringList DialogFileChooser::nameFilters(const FileFilter &filter)
{
    if (filter.extensions.empty())
        return {};
    QStringList globs;
    for (const auto &extension : filter.extensions)
        globs.append(QStringLiteral("*.") + QString::fromStdString(extension));
    return {QString::fromStdString(filter.name) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) +
            QLatin1Char(')')};
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::open(OpenPanel panel)
{
    auto asking = ask(false, QString::fromStdString(panel.title), QString::fromStdString(panel.button),
                      nameFilters(panel.filter), QUrl());
    co_return co_await std::move(asking);
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::save(SavePanel panel)
{
    auto asking = ask(true, QString::fromStdString(panel.title), QString::fromStdString(panel.button),
                      nameFilters(panel.filter),
                      QUrl::fromLocalFile(documents().filePath(QString::fromStdString(panel.proposedName))));
    co_return co_await std::move(asking);
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::ask(bool saving, QString title, QString button,
                                                        QStringList filters, QUrl proposed)
{
    cancelled();
    runtime::Completion<std::optional<std::filesystem::path>> answer;
    m_pending = answer;
    emit requested(saving, title, button, filters, QUrl::fromLocalFile(documents().path()), proposed);
    std::optional<std::filesystem::path> path = co_await answer.wait();
    co_return Choice{std::move(path), std::nullopt};
}

void DialogFileChooser::chosen(const QUrl &location)
{
    if (auto pending = std::exchange(m_pending, std::nullopt)) {
        if (location.isLocalFile())
            pending->complete(std::filesystem::path(location.toLocalFile().toStdString()));
        else
            pending->complete(std::nullopt);
    }
}

void DialogFileChooser::cancelled()
{
    if (auto pending = std::exchange(m_pending, std::nullopt))
        pending->complete(std::nullopt);
}

} // namespace taldo::app
