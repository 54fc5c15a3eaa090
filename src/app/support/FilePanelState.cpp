/*
 * Holds the decisions behind a file panel: static rules turn typed text into paths, and the state
 * methods apply them to the request that start() set up. User actions go through highlight(),
 * activate(), enter() or goTo(), and accept() then opens a folder, emits chosen, or stores a path
 * in m_replacing and asks a question. While that question stands accept() does nothing, and
 * replace() or keep() answers it. The private setters emit only on a real change, so bindings are
 * not woken needlessly.
 */
#include "app/support/FilePanelState.h"

#include "app/support/FileChooser.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace taldo::app {

FilePanelState::FilePanelState(QObject *parent) : QObject(parent)
{
    // canAccept() is computed from the name, the selection, the request and the folder, so a
    // change in any of them must also announce acceptChanged.
    for (const auto signal : {&FilePanelState::nameChanged, &FilePanelState::selectedChanged,
                              &FilePanelState::requestChanged, &FilePanelState::folderChanged})
        connect(this, signal, this, &FilePanelState::acceptChanged);
}

// ---- rules -----------------------------------------------------------------------

QStringList FilePanelState::nameFilters(const QStringList &extensions)
{
    FileFilter filter;
    for (const QString &extension : extensions)
        filter.extensions.push_back(extension.toStdString());
    QStringList globs;
    for (const auto &glob : filter.anyCaseGlobs())
        globs.append(QString::fromStdString(glob));
    return globs;
}

namespace {

// A typed path from `folder`, "~" standing for the home folder.
QString resolved(const QString &folder, QString path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // absoluteFilePath() leaves an absolute path as it is, so `folder` counts only for relative
    // ones. cleanPath() then folds "..": "../b" from "/x/a" gives "/x/b".
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

} // namespace

QString FilePanelState::completedName(const QString &typed, const QStringList &extensions)
{
    QString name = typed.trimmed();
    // Without a "/" lastIndexOf() gives -1, and mid(0) is the whole name.
    const QString last = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return {};
    if (extensions.isEmpty())
        return name;
    // Dots that end the name are no extension's: "prueba.zwo." gets none,
    // "prueba." one, and a name of dots alone names no file.
    qsizetype end = name.size();
    while (end > 0 && name[end - 1] == QLatin1Char('.'))
        --end;
    // Length of the last component without its final dots. For "a/prueba.zwo.", `end` is 12 of 13
    // and `last` has 11 characters, so `stem` is 10; the dot is at 6 and the 3 characters after
    // it, "zwo", are the extension compared below.
    const qsizetype stem = last.size() - (name.size() - end);
    if (stem <= 0)
        return {};
    name.truncate(end);
    // A dot that starts the name begins no extension (".zwo" is a hidden
    // file without one).
    const qsizetype dot = last.left(stem).lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && extensions.contains(last.mid(dot + 1, stem - dot - 1), Qt::CaseInsensitive))
        return name;
    return name + QLatin1Char('.') + extensions.first();
}

QString FilePanelState::target(const QString &folder, const QString &typed, const QStringList &extensions)
{
    const QString name = completedName(typed, extensions);
    return name.isEmpty() ? QString() : resolved(folder, name);
}

QString FilePanelState::typedFolder(const QString &folder, const QString &typed)
{
    const QString path = typed.trimmed();
    if (path.isEmpty())
        return {};
    const QString found = resolved(folder, path);
    return QFileInfo(found).isDir() ? found : QString();
}

QString FilePanelState::replaceQuestion(const QString &name)
{
    return QStringLiteral("¿Reemplazar «%1»?").arg(name);
}

QString FilePanelState::missingFolder(const QString &typed)
{
    return QStringLiteral("No existe la carpeta «%1».").arg(typed.trimmed());
}

// Steps are of 1000, not 1024, and negative sizes read as "0 B". 999950 bytes start as 999.95 kB,
// which meets the limit and becomes "1,0 MB". Past the last unit the number just grows.
QString FilePanelState::sizeText(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 B").arg(bytes < 0 ? 0 : bytes);
    static constexpr std::array units{"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // Rounded to one decimal, 999,95 kB would read "1000,0 kB".
    while (value >= 999.95 && unit + 1 < units.size()) {
        value /= 1000;
        ++unit;
    }
    return QString::number(value, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QLatin1Char(' ') +
           QLatin1String(units[unit]);
}

QString FilePanelState::dateText(const QDateTime &modified)
{
    if (!modified.isValid())
        return {};
    return modified.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// ---- state -----------------------------------------------------------------------

bool FilePanelState::canGoUp() const { return !m_folder.isEmpty() && !QDir(m_folder).isRoot(); }

void FilePanelState::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

// Follows what accept() would do when saving: ".." names no file, so target() is empty, yet
// typedFolder() finds a folder to open. This looks at the disk on each read.
bool FilePanelState::canAccept() const
{
    if (m_saving)
        return !target(m_folder, m_name, m_extensions).isEmpty() || !typedFolder(m_folder, m_name).isEmpty();
    return !m_selected.isEmpty();
}

void FilePanelState::start(bool saving, const QString &title, const QString &button, const QString &filterText,
                           const QStringList &extensions, const QUrl &folder, const QString &proposed)
{
    m_saving = saving;
    m_title = title;
    m_button = button;
    m_filterText = filterText;
    m_extensions = extensions;
    emit requestChanged();
    // Clearing the question also disarms a path left in m_replacing, because replace() returns at
    // once without a question.
    setQuestion({});
    setProblem({});
    setSelected({}, false);
    setName(saving ? proposed : QString());
    const QString path = folder.toLocalFile();
    // A URL that is not local gives an empty path, which is no folder, so the panel falls back to
    // home, as it does for a folder that is gone.
    setFolder(QFileInfo(path).isDir() ? path : QDir::homePath());
}

void FilePanelState::enter(const QString &path)
{
    // Does not check that the folder exists; goTo() and accept() do so before they call it. The
    // selection is dropped afterwards because its name belonged to the old folder, while the typed
    // name stays.
    setFolder(QDir::cleanPath(QDir(m_folder).absoluteFilePath(path)));
    setSelected({}, false);
    setProblem({});
}

void FilePanelState::goUp()
{
    if (canGoUp())
        enter(QStringLiteral(".."));
}

bool FilePanelState::goTo(const QString &typed)
{
    QString path = typed.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // Empty text is refused here, as it would otherwise stand for the folder already shown. The
    // message set on failure stays until enter() or start() clears it.
    if (!path.isEmpty() && QFileInfo(QDir(m_folder).absoluteFilePath(path)).isDir()) {
        enter(path);
        return true;
    }
    setProblem(missingFolder(typed));
    return false;
}

void FilePanelState::highlight(const QString &fileName, bool isFolder)
{
    if (m_saving) {
        if (!isFolder)
            setName(fileName);
        return;
    }
    setSelected(fileName, isFolder);
}

// When saving, highlight() puts the file's name in the name field, so accept() resolves it like a
// typed one and asks before replacing it.
void FilePanelState::activate(const QString &fileName, bool isFolder)
{
    if (isFolder) {
        enter(fileName);
        return;
    }
    highlight(fileName, false);
    accept();
}

void FilePanelState::accept()
{
    if (!m_question.isEmpty())
        return;
    if (!m_saving) {
        if (m_selected.isEmpty())
            return;
        if (m_selectedIsFolder) {
            enter(m_selected);
            return;
        }
        emit chosen(QUrl::fromLocalFile(QDir(m_folder).absoluteFilePath(m_selected)));
        return;
    }
    // As desktop panels do: a folder typed by its name opens, and its name
    // is no file's name. The name as typed comes first ("otra" opens the
    // folder otra, never writes otra.zwo beside it); then the name with
    // the extension ("salidas" opens a folder salidas.zwo).
    QString path = typedFolder(m_folder, m_name);
    if (path.isEmpty())
        path = target(m_folder, m_name, m_extensions);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        enter(path);
        // The text named the folder just opened; left in place, it would be resolved again from
        // inside it.
        setName({});
        return;
    }
    // exists() follows links, so a link whose target is gone reports false; isSymLink() makes the
    // panel ask about that one too.
    if (info.exists() || info.isSymLink()) {
        m_replacing = path;
        setQuestion(replaceQuestion(info.fileName()));
        return;
    }
    emit chosen(QUrl::fromLocalFile(path));
}

void FilePanelState::replace()
{
    if (m_question.isEmpty())
        return;
    // The path is taken out before any signal, since a connected slot may change this state;
    // `chosen` goes last, when the question is already closed.
    const QString path = std::exchange(m_replacing, QString());
    setQuestion({});
    emit chosen(QUrl::fromLocalFile(path));
}

void FilePanelState::keep()
{
    m_replacing.clear();
    setQuestion({});
}

void FilePanelState::cancel()
{
    keep();
    emit cancelled();
}

void FilePanelState::setFolder(const QString &path)
{
    if (path == m_folder)
        return;
    m_folder = path;
    emit folderChanged();
}

void FilePanelState::setSelected(const QString &name, bool isFolder)
{
    // Stored before the early return, as the same name may come back with another kind, and before
    // the signal, so that listeners find both values in step.
    m_selectedIsFolder = isFolder;
    if (name == m_selected)
        return;
    m_selected = name;
    emit selectedChanged();
}

void FilePanelState::setQuestion(const QString &question)
{
    if (question == m_question)
        return;
    m_question = question;
    emit questionChanged();
}

void FilePanelState::setProblem(const QString &problem)
{
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit problemChanged();
}

} // namespace taldo::app
