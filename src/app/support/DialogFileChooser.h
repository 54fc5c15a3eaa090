#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "app/support/FileChooser.h"
#include "runtime/Completion.h"

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace taldo::app {

// The main window's own file dialog, for a desktop without the file-chooser
// portal: each panel is asked of the window (through `requested`) and ends
// with the dialog's answer. A second request cancels the first. Main thread;
// the machine's environment makes the instance QML sees (else QML gets one
// of its own).
class DialogFileChooser : public QObject, public FileChooser {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    ~DialogFileChooser() override;

    static void setInstance(DialogFileChooser *chooser);
    static DialogFileChooser *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<Choice> open(OpenPanel panel) override;
    QCoro::Task<Choice> save(SavePanel panel) override;

    // The dialog's name filters: "FIT (.fit) (*.fit)"; none for every file.
    static QStringList nameFilters(const FileFilter &filter);

    // The dialog's answers.
    Q_INVOKABLE void chosen(const QUrl &location);
    Q_INVOKABLE void cancelled();

signals:
    // `proposed`: the proposed name in `folder`, the user's documents folder;
    // empty when opening.
    void requested(bool saving, const QString &title, const QString &button, const QStringList &nameFilters,
                   const QUrl &folder, const QUrl &proposed);

private:
    QCoro::Task<Choice> ask(bool saving, QString title, QString button, QStringList filters, QUrl proposed);

    std::optional<runtime::Completion<std::optional<std::filesystem::path>>> m_pending;
};

} // namespace taldo::app
