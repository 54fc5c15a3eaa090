/*
 * Asks the QML side for a file and hands its answer to a waiting coroutine. Opening and saving
 * both go through ask(), which stores a completion, emits requested() and waits; QML reports back
 * with opened(), then with chosen() or cancelled(), which completes it. At most one request is
 * pending: a new one, or the chooser's destruction, ends the earlier one as a cancel.
 */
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
// Does not own the chooser, and turns null by itself when the chooser is destroyed.
QPointer<DialogFileChooser> g_instance;
} // namespace

DialogFileChooser::DialogFileChooser(QObject *parent) : QObject(parent) {}

DialogFileChooser::~DialogFileChooser()
{
    // Releases a coroutine still waiting in ask(), which would otherwise never get an answer.
    cancelled();
    if (g_instance == this)
        g_instance = nullptr;
}

void DialogFileChooser::setInstance(DialogFileChooser *chooser) { g_instance = chooser; }

DialogFileChooser *DialogFileChooser::create(QQmlEngine *, QJSEngine *)
{
    if (!g_instance)
        return new DialogFileChooser(nullptr);
    // The engine deletes a singleton it gets from create() unless told otherwise, and this one
    // belongs to C++ code. The new object made above, when none is registered, is left to the
    // engine.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

QStringList DialogFileChooser::extensions(const FileFilter &filter)
{
    QStringList extensions;
    for (const auto &extension : filter.extensions)
        extensions.append(QString::fromStdString(extension));
    return extensions;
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
    // What the panel (FilePanelSheet.qml) imports beyond the application's
    // own modules.
    QQmlComponent probe(engine);
    // The source is only compiled, never instantiated: a module that is not installed shows as an
    // error here. Keep the imports in step with the panel's, or a missing module goes unnoticed
    // until the panel is asked for.
    probe.setData("import QtQml\n"
                  "import QtQuick\n"
                  "import QtQuick.Controls\n"
                  "import QtQuick.Layouts\n"
                  "import QtQuick.Templates\n"
                  "import Qt.labs.folderlistmodel\n"
                  "QtObject {}\n",
                  QUrl());
    if (probe.isError()) {
        qCWarning(runtime::lcApp) << "file chooser: the window's file panel cannot load:" << probe.errorString();
        return false;
    }
    return true;
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::open(OpenPanel panel)
{
    auto asking = ask(false, QString::fromStdString(panel.title), QString::fromStdString(panel.button),
                      std::move(panel.filter), QString());
    co_return co_await std::move(asking);
}

QCoro::Task<FileChooser::Choice> DialogFileChooser::save(SavePanel panel)
{
    auto asking = ask(true, QString::fromStdString(panel.title), QString::fromStdString(panel.button),
                      std::move(panel.filter), QString::fromStdString(panel.proposedName));
    co_return co_await std::move(asking);
}

// The parameters are taken by value because the coroutine may outlive its caller's arguments while
// it waits.
QCoro::Task<FileChooser::Choice> DialogFileChooser::ask(bool saving, QString title, QString button,
                                                        FileFilter filter, QString proposed)
{
    cancelled();
    runtime::Completion<std::optional<std::filesystem::path>> answer;
    // Relies on copies of a completion sharing their state: QML's answer completes the member,
    // while the wait below is on the local one.
    m_pending = answer;
    m_opened = false;
    auto *owner = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    emit requested(saving, title, button, QString::fromStdString(filter.name), extensions(filter),
                   QUrl::fromLocalFile(startFolder()), proposed, owner);
    // opened(true) must arrive while requested() is being emitted, so the QML handler has to run
    // directly; a queued one would count as not shown.
    if (!m_opened) {
        m_pending.reset();
        qCWarning(runtime::lcApp) << "file chooser: the window's file panel did not come up";
        co_return Choice{std::nullopt, std::string(notShown)};
    }
    // Nothing after the wait touches a member, so the coroutine can finish even when the chooser's
    // destructor released it.
    std::optional<std::filesystem::path> path = co_await answer.wait();
    co_return Choice{std::move(path), std::nullopt};
}

void DialogFileChooser::opened(bool visible) { m_opened = visible; }

void DialogFileChooser::chosen(const QUrl &location)
{
    // The member is emptied before completing, so a new request started by the resumed caller is
    // not lost, and a second answer to the same request does nothing.
    if (auto pending = std::exchange(m_pending, std::nullopt)) {
        if (location.isLocalFile()) {
            pending->complete(std::filesystem::path(location.toLocalFile().toStdString()));
        } else if (location.scheme().isEmpty() && QDir::isAbsolutePath(location.path())) {
            // A file given by its path alone, without "file:" (as Qt 6.4's
            // own save dialog gives it) is that file, not a cancel.
            pending->complete(std::filesystem::path(location.path().toStdString()));
        } else {
            qCWarning(runtime::lcApp) << "file chooser: the window's file panel gave no local file:" << location;
            pending->complete(std::nullopt);
        }
    }
}

void DialogFileChooser::cancelled()
{
    if (auto pending = std::exchange(m_pending, std::nullopt))
        pending->complete(std::nullopt);
}

} // namespace taldo::app
