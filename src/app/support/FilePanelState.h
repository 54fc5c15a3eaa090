#pragma once

// Qt first: moc reads headers as C++17, and a standard header that needs
// C++20 must not come before Qt's own.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// What the window's own file panel shows and decides, for one request at a
// time: the folder shown, the name typed (saving) or the entry chosen
// (opening), the filter, and the question asked before an existing file is
// replaced. The panel's folder list and layout are QML; the rules are here.
// It ends with `chosen` (a local file) or `cancelled`. Main thread.
class FilePanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool saving READ saving NOTIFY requestChanged)
    Q_PROPERTY(QString title READ title NOTIFY requestChanged)
    // The confirming button's title: "Exportar", "Importar", ...
    Q_PROPERTY(QString button READ button NOTIFY requestChanged)
    // The filter as words ("ZWO (.zwo)"); empty when every file is listed.
    Q_PROPERTY(QString filterText READ filterText NOTIFY requestChanged)
    // The folder list's name filters: a glob per extension, in any letter case.
    Q_PROPERTY(QStringList nameFilters READ nameFilters NOTIFY requestChanged)
    Q_PROPERTY(QUrl folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(QString folderPath READ folderPath NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    // The name field (saving): it stays as typed while the folder changes.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The entry chosen in the list (opening); empty for none.
    Q_PROPERTY(QString selected READ selected NOTIFY selectedChanged)
    Q_PROPERTY(bool canAccept READ canAccept NOTIFY acceptChanged)
    // "¿Reemplazar «name»?" while the panel asks it; else empty.
    Q_PROPERTY(QString question READ question NOTIFY questionChanged)
    // Why the folder typed in the path field was not opened; else empty.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    explicit FilePanelState(QObject *parent = nullptr);

    // ---- rules -------------------------------------------------------------
    // A glob per extension that matches it in any letter case (the folder
    // list sees case): "*.[zZ][wW][oO]"; none for every file.
    static QStringList nameFilters(const QStringList &extensions);
    // The file name a typed name saves as: trimmed, without the dots it
    // ends in, with the first of `extensions` added unless it already ends
    // in one of them, in any letter case ("prueba" and "prueba.txt" become
    // "prueba.zwo" and "prueba.txt.zwo"; "prueba.ZWO" stays, "prueba.zwo."
    // is "prueba.zwo"). Empty when the name names no file ("", dots
    // alone, a trailing "/").
    static QString completedName(const QString &typed, const QStringList &extensions);
    // Where a typed name saves: `completedName` in `folder`, or, for a name
    // that is a path, that path from `folder` ("~" is the home folder).
    // Empty when it names no file.
    static QString target(const QString &folder, const QString &typed, const QStringList &extensions);
    // The existing folder a typed name is, as typed, from `folder` ("otra",
    // "otra/", "~"); empty when it is none.
    static QString typedFolder(const QString &folder, const QString &typed);
    static QString replaceQuestion(const QString &name);
    static QString missingFolder(const QString &typed);
    // A list entry's size and date: "512 B", "1,5 kB", "12,0 MB"; "07/03/2025 09:05".
    Q_INVOKABLE static QString sizeText(qint64 bytes);
    Q_INVOKABLE static QString dateText(const QDateTime &modified);

    // ---- state -------------------------------------------------------------
    bool saving() const { return m_saving; }
    QString title() const { return m_title; }
    QString button() const { return m_button; }
    QString filterText() const { return m_extensions.isEmpty() ? QString() : m_filterText; }
    QStringList nameFilters() const { return nameFilters(m_extensions); }
    QUrl folder() const { return QUrl::fromLocalFile(m_folder); }
    QString folderPath() const { return m_folder; }
    bool canGoUp() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString selected() const { return m_selected; }
    bool canAccept() const;
    QString question() const { return m_question; }
    QString problem() const { return m_problem; }

    // A new request: the panel starts in `folder`, with `proposed` in the
    // name field when saving.
    Q_INVOKABLE void start(bool saving, const QString &title, const QString &button, const QString &filterText,
                           const QStringList &extensions, const QUrl &folder, const QString &proposed);
    // Opens the folder `path` (absolute, or from the folder shown).
    Q_INVOKABLE void enter(const QString &path);
    Q_INVOKABLE void goUp();
    // The path field's text: opens that folder, or says it does not exist.
    Q_INVOKABLE bool goTo(const QString &typed);
    // The athlete picked an entry of the list (a click, the arrows): a file
    // gives its name to the name field when saving; opening, it is the
    // entry chosen. A folder's name never goes to the name field.
    Q_INVOKABLE void highlight(const QString &fileName, bool isFolder);
    // A double click, or Return in the list: a folder opens, a file is
    // picked and the panel confirms.
    Q_INVOKABLE void activate(const QString &fileName, bool isFolder);
    // The confirming button, or Return in the name field. Saving: a name
    // that is a folder, as typed or with the extension, opens it; an
    // existing file is asked about first;
    // opening: a folder opens, a file is chosen.
    Q_INVOKABLE void accept();
    // The answers to the question: "Reemplazar" chooses the file,
    // "Cancelar" leaves it and keeps the panel open.
    Q_INVOKABLE void replace();
    Q_INVOKABLE void keep();
    Q_INVOKABLE void cancel();

signals:
    void requestChanged();
    void folderChanged();
    void nameChanged();
    void selectedChanged();
    void acceptChanged();
    void questionChanged();
    void problemChanged();
    void chosen(const QUrl &file);
    void cancelled();

private:
    void setFolder(const QString &path);
    void setSelected(const QString &name, bool isFolder);
    void setQuestion(const QString &question);
    void setProblem(const QString &problem);

    bool m_saving = false;
    QString m_title;
    QString m_button;
    QString m_filterText;
    QStringList m_extensions;
    QString m_folder;
    QString m_name;
    QString m_selected;
    bool m_selectedIsFolder = false;
    QString m_question;
    // The file the question is about.
    QString m_replacing;
    QString m_problem;
};

} // namespace taldo::app
