#pragma once

#include "app/support/AppEnvironment.h"
#include "runtime/Completion.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <filesystem>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace taldo::app {

// The save panel of the main window: ask() shows the window's file dialog
// (through `requested`) and ends with the location the user chose, or none
// when the dialog is cancelled. A second request cancels the first. Main
// thread; main makes the instance QML sees (else QML gets one of its own).
class FileChooser : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    ~FileChooser() override;

    static void setInstance(FileChooser *chooser);
    static FileChooser *create(QQmlEngine *, QJSEngine *);

    QCoro::Task<std::optional<std::filesystem::path>> ask(SavePanel panel);

    // The dialog's answers.
    Q_INVOKABLE void chosen(const QUrl &location);
    Q_INVOKABLE void cancelled();

signals:
    // `proposed`: the proposed name in `folder`, the user's documents folder.
    void requested(const QString &title, const QString &button, const QUrl &folder, const QUrl &proposed);

private:
    std::optional<runtime::Completion<std::optional<std::filesystem::path>>> m_pending;
};

} // namespace taldo::app
