#include "app/support/DialogFileChooser.h"

#include "runtime/LogCategories.h"

#include <QDir>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>

namespace taldo::app {

namespace {
QPointer<DialogFileChooser> g_instance;
} // namespace

DialogFileChooser::DialogFileChooser(QObject *parent) : QObject(parent) {}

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
        return new DialogFileChooser(nullptr);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

QStringList DialogFileChooser::nameFilters(const FileFilter &filter)
{
    if (filter.extensions.empty())
        return {};
    // Qt's dialog takes the globs from the first "(" to the last ")", so
    // the name keeps none of its own.
    QString name = QString::fromStdString(filter.name);
    name.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    QStringList globs;
    for (const auto &glob : filter.anyCaseGlobs())
        globs.append(QString::fromStdString(glob));
    return {name.simplified() + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')')};
}

QString DialogFileChooser::startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

bool DialogFileChooser::canShow(QObject *panel)
{
    QQmlEngine *engine = qmlEngine(panel);
    if (!engine)
        return false;
    // What Qt's own file dialog imports.
    QQmlComponent probe(engine);
    probe.setData("import QtQml\n"
                  "import Qt.labs.folderlistmodel\n"
                  "import QtQuick.Controls.impl\n"
                  "import QtQuick.Dialogs.quickimpl\n"
                  "import QtQuick.Layouts\n"
                  "import QtQuick.Templates\n"
                  "QtObject {}\n",
                  QUrl());
    if (probe.isError()) {
        qCWarning(runtime::lcApp) << "file chooser: the window's dialog cannot load:" << probe.errorString();
        return false;
    }
    return true;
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
                      QUrl::fromLocalFile(QDir(startFolder()).filePath(QString::fromStdString(panel.proposedName))));
    co_return co_await std::move(asking);
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::ask(bool saving, QString title, QString button,
                                                        QStringList filters, QUrl proposed)
{
    cancelled();
    runtime::Completion<std::optional<std::filesystem::path>> answer;
    m_pending = answer;
    m_opened = false;
    auto *owner = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    emit requested(saving, title, button, filters, QUrl::fromLocalFile(startFolder()), proposed, owner);
    if (!m_opened) {
        m_pending.reset();
        qCWarning(runtime::lcApp) << "file chooser: the window's dialog did not come up";
        co_return Choice{std::nullopt, std::string(notShown)};
    }
    std::optional<std::filesystem::path> path = co_await answer.wait();
    co_return Choice{std::move(path), std::nullopt};
}

void DialogFileChooser::opened(bool visible) { m_opened = visible; }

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
