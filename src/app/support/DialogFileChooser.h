#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include "app/support/FileChooser.h"
#include "runtime/Completion.h"

#include <optional>
#include <string_view>

class QQmlEngine;
class QJSEngine;

namespace taldo::app {

// The window's own file panel, for a desktop without the file-chooser
// portal: each panel is asked of the window (through `requested`), which
// says at once whether its panel came up (`opened`), and ends with the
// panel's answer. A request no window takes, or whose panel does not come
// up, ends at once with `notShown`. A second request cancels the first. Main
// thread; the machine's environment makes the instance QML sees (else QML
// gets one of its own).
class DialogFileChooser : public QObject, public FileChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default constructor: Qt 6.4 makes a default-constructible
    // singleton itself and never asks create(), so QML would listen to an
    // instance of its own that nobody asks.
    explicit DialogFileChooser(QObject *parent);
    ~DialogFileChooser() override;

    static void setInstance(DialogFileChooser *chooser);
    static DialogFileChooser *create(QQmlEngine *, QJSEngine *);

    static constexpr std::string_view notShown = "No se pudo abrir el selector de archivos.";

    QCoro::Task<Choice> open(OpenPanel panel) override;
    QCoro::Task<Choice> save(SavePanel panel) override;

    // The extensions a panel lists, as given (matched in any letter case by
    // the panel); none for every file.
    static QStringList extensions(const FileFilter &filter);
    // Where the panel starts: the user's documents folder, else the home
    // folder when there is none.
    static QString startFolder();

    // Whether the panel can be made in the engine of `panel`: the QML
    // modules it imports are there (the folder list is a module of its own,
    // which a machine may lack). The window asks this before it loads the
    // panel, which would otherwise fail with the modules' errors.
    Q_INVOKABLE static bool canShow(QObject *panel);

    // The window's answers: whether the panel of the request just made came
    // up, then what the athlete chose: a local file (a "file:" URL, or an
    // absolute path alone); anything else is logged and chooses nothing.
    Q_INVOKABLE void opened(bool visible);
    Q_INVOKABLE void chosen(const QUrl &location);
    Q_INVOKABLE void cancelled();

signals:
    // `filter`: the filter's words ("ZWO (.zwo)"), with its `extensions`;
    // none for every file. `proposed`: the file name proposed in `folder`;
    // empty when opening. `owner`: the window the athlete was using, when it
    // is one of ours; null for the main window.
    void requested(bool saving, const QString &title, const QString &button, const QString &filter,
                   const QStringList &extensions, const QUrl &folder, const QString &proposed, QWindow *owner);

private:
    QCoro::Task<Choice> ask(bool saving, QString title, QString button, FileFilter filter, QString proposed);

    std::optional<runtime::Completion<std::optional<std::filesystem::path>>> m_pending;
    bool m_opened = false;
};

} // namespace taldo::app
