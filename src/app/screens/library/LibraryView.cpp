/*
 * Drives the workout library screen: static rules turn a workout, an error or an FTP into Spanish
 * text and chips, and the instance feeds the results to QML. setApp() has to come first, since it
 * builds the library model and ties its signals to the screen's own; appear() then starts the load
 * and the launch check. Actions that would drop an open draft go through guarded(), which runs
 * perform() at once or holds the action until goBack(), discard() or saveAndContinue() settles it.
 * Longer work runs in detached coroutines holding their own copies, and those that report back to
 * the screen reach it through a QPointer tested after the wait.
 */
#include "app/screens/library/LibraryView.h"

#include "app/models/AppModel.h"
#include "app/models/LibraryModel.h"
#include "app/screens/library/ImportSheet.h"
#include "app/screens/library/ScheduleSheet.h"
#include "app/screens/library/WorkoutListModel.h"
#include "app/support/QmlStructure.h"
#include "app/support/ViewValues.h"
#include "runtime/Tasks.h"
#include "sync/FileThread.h"

#include "core/structure/LibrarySeeds.h"
#include "core/structure/StructureError.h"
#include "core/structure/WorkoutText.h"
#include "core/support/Text.h"
#include "design/Format.h"

#include <algorithm>

namespace taldo::app {

std::string LibraryView::originLabel(const core::LibraryWorkout &workout)
{
    const auto &seeds = core::LibrarySeeds::seeds();
    // The seed test comes before the origin: a workout whose id is a seed's reads "incluido"
    // whatever origin it carries.
    if (std::any_of(seeds.begin(), seeds.end(), [&](const auto &seed) { return seed.id == workout.id; }))
        return "incluido";
    switch (workout.origin) {
    case core::WorkoutOrigin::built:
        return "propio";
    case core::WorkoutOrigin::zwo:
        return "zwo";
    case core::WorkoutOrigin::mrc:
        return "mrc";
    case core::WorkoutOrigin::erg:
        return "erg";
    case core::WorkoutOrigin::fit:
        return "fit";
    case core::WorkoutOrigin::taldo:
        return "taldo";
    }
    // Reached only by an origin outside the cases above. Leaving out a default lets the compiler
    // warn when a new enumerator has no label.
    return "propio";
}

std::string LibraryView::launchKey(const core::LibraryWorkout *selected, std::optional<double> ftp)
{
    if (!selected)
        return {};
    std::string number = core::text::shortest(ftp.value_or(0));
    // Digits and a minus sign alone mean a whole number, so "250" becomes "250.0", while "250.5"
    // or "1e+21" stays as it is. A missing FTP counts as 0, so it gives the same key as an FTP of
    // 0.
    if (number.find_first_not_of("-0123456789") == std::string::npos)
        number += ".0";
    return selected->id.toString() + "-" + std::to_string(selected->revision) + "-" + number;
}

std::optional<std::string> LibraryView::messageLine(const std::optional<std::string> &error,
                                                   const std::optional<std::string> &notice)
{
    return error ? error : notice;
}

// Tests the same condition as messageLine(), so that the tone always belongs to the text shown
// with it.
design::ChipTone LibraryView::messageTone(const std::optional<std::string> &error, design::ChipTone noticeTone)
{
    return error ? design::ChipTone::bad : noticeTone;
}

std::optional<std::string> LibraryView::emptyListText(bool loaded, bool listEmpty, std::string_view query)
{
    // Before the first load an empty list only means that nothing has arrived yet, so no text is
    // given.
    if (!loaded || !listEmpty)
        return std::nullopt;
    return query.empty() ? "No hay entrenamientos." : "Sin resultados.";
}

bool LibraryView::highlighted(const std::optional<core::Uuid> &selectedId, const core::Uuid &id, bool draftOpen)
{
    // An empty selectedId equals no id, so without a selection no row is highlighted.
    return !draftOpen && selectedId == id;
}

std::vector<LibraryView::Chip> LibraryView::rowChips(const core::LibraryWorkout &workout)
{
    std::vector<Chip> chips{{originLabel(workout), design::ChipTone::neutral}};
    // The size is tested as well as the limit of two: no tags leave the origin chip alone, and
    // tags a, b, c give the origin, a and b.
    for (std::size_t i = 0; i < workout.tags.size() && i < 2; ++i)
        chips.push_back({workout.tags[i], design::ChipTone::accent});
    return chips;
}

std::string LibraryView::spokenRow(std::string_view name, std::string_view estimate, const std::vector<Chip> &chips)
{
    std::string out(name);
    // An empty estimate is skipped together with its comma: the name "Base", no estimate and the
    // chip "propio" read "Base, propio".
    if (!estimate.empty())
        out += ", " + std::string(estimate);
    for (const auto &chip : chips)
        out += ", " + chip.text;
    return out;
}

std::vector<LibraryView::Chip> LibraryView::detailChips(const core::LibraryWorkout &workout)
{
    std::vector<Chip> chips{{originLabel(workout), design::ChipTone::neutral}};
    if (workout.folder)
        chips.push_back({*workout.folder, design::ChipTone::neutral});
    for (const auto &tag : workout.tags)
        chips.push_back({tag, design::ChipTone::accent});
    return chips;
}

std::string LibraryView::ftpText(std::optional<double> ftp)
{
    return ftp ? "FTP " + design::Format::watts(ftp) : std::string("FTP faltante");
}

// Checks first and renders second. Only a StructureError from the check means that there is no
// text; other exceptions, and whatever render() itself throws, go on to the caller.
std::optional<std::string> LibraryView::stepsText(const core::LocalStructure &structure)
{
    try {
        core::WorkoutText::checkRenderable(structure);
    } catch (const core::StructureError &) {
        return std::nullopt;
    }
    return core::WorkoutText::render(structure);
}

std::string LibraryView::deleteTitle(std::string_view name) { return "¿Eliminar «" + std::string(name) + "»?"; }

QVariantList LibraryView::chipsValue(const std::vector<Chip> &chips)
{
    QVariantList out;
    // QML receives the tone as the enum's integer, the same form messageToneValue() uses.
    for (const auto &chip : chips)
        out.append(QVariantMap{{QStringLiteral("text"), QString::fromStdString(chip.text)},
                               {QStringLiteral("tone"), static_cast<int>(chip.tone)}});
    return out;
}

// ---- state ---------------------------------------------------------------------

LibraryView::LibraryView(QObject *parent) : QObject(parent), m_files(std::make_shared<sync::FileThread>()) {}

// Asks the load and the launch check to stop. The other operations have no stop token: they go on
// with their own copies and shared pointers after the view has gone.
LibraryView::~LibraryView()
{
    m_loadStop.request_stop();
    m_launchStop.request_stop();
}

void LibraryView::setApp(AppModel *app)
{
    // While an app model is held, further calls change nothing, so the connections below are not
    // made twice.
    if (!app || m_app)
        return;
    m_app = app;
    m_library = std::make_shared<LibraryModel>(app->clock());
    // The rows are built on a reference to the library model, so the model must exist first. In
    // the class m_rows is declared after m_library and is therefore destroyed before it.
    m_rows = std::make_unique<WorkoutListModel>(*m_library);
    LibraryModel *library = m_library.get();
    // A change of athlete before appear() needs no load of its own, because appear() starts one.
    connect(app, &AppModel::athleteIdChanged, this, [this] {
        if (m_appeared)
            startLoad();
    });
    connect(library, &LibraryModel::queryChanged, this, &LibraryView::refreshAfterSearch);
    for (const auto signal : {&LibraryModel::workoutsChanged, &LibraryModel::selectedIdChanged, &LibraryModel::ftpChanged})
        connect(library, signal, this, &LibraryView::selectionMayHaveChanged);
    // selectionMayHaveChanged() compares workouts only, so a new FTP alone would not make it emit.
    // The ftpText property is notified by selectionChanged, hence this direct connection.
    connect(library, &LibraryModel::ftpChanged, this, &LibraryView::selectionChanged);
    // folderRows() marks the chosen folder, so it goes stale when the choice changes as well as
    // when the list does.
    for (const auto signal : {&LibraryModel::foldersChanged, &LibraryModel::folderChanged})
        connect(library, signal, this, &LibraryView::folderRowsChanged);
    for (const auto signal : {&LibraryModel::workoutsChanged, &LibraryModel::folderChanged, &LibraryModel::loadedChanged,
                              &LibraryModel::queryChanged})
        connect(library, signal, this, &LibraryView::listChanged);
    // The message line has two sources, the model's error and the screen's notice, and a change of
    // either must refresh it.
    connect(library, &LibraryModel::errorChanged, this, &LibraryView::messageLineChanged);
    connect(this, &LibraryView::noticeChanged, this, &LibraryView::messageLineChanged);
    // Emitted last, so that bindings reading library and rows find both built and connected.
    emit appChanged();
}

QAbstractItemModel *LibraryView::rows() const { return m_rows.get(); }

std::string LibraryView::launchKey() const
{
    return m_library ? launchKey(m_library->selected(), m_library->ftp()) : std::string();
}

void LibraryView::setLaunch(std::optional<LaunchCheck> launch)
{
    if (launch == m_launch)
        return;
    m_launch = std::move(launch);
    emit launchChanged();
}

void LibraryView::setNotice(std::optional<std::string> notice, design::ChipTone tone)
{
    // The tone is compared too: the same text in another tone is still a change to show.
    if (notice == m_notice && tone == m_noticeTone)
        return;
    m_notice = std::move(notice);
    m_noticeTone = tone;
    emit noticeChanged();
}

void LibraryView::setPending(std::optional<PendingAction> pending)
{
    if (pending == m_pending)
        return;
    m_pending = std::move(pending);
    emit pendingChanged();
}

void LibraryView::setDeleting(std::optional<core::LibraryWorkout> workout)
{
    if (workout == m_deleting)
        return;
    m_deleting = std::move(workout);
    emit deletingChanged();
}

void LibraryView::appear()
{
    // Without an app model the call leaves m_appeared false, so a later call can still start the
    // screen.
    if (m_appeared || !m_app)
        return;
    m_appeared = true;
    startLoad();
    // The key is recorded before the check starts, so selectionMayHaveChanged() restarts the check
    // only when the key differs from this one.
    m_launchKey = launchKey();
    restartLaunchCheck();
}

void LibraryView::startLoad()
{
    // A stop source cannot be reset once stopped, so the running load is told to stop and a fresh
    // source serves the next one. The earlier load keeps its token to the old source.
    m_loadStop.request_stop();
    m_loadStop = std::stop_source();
    // The shared pointer keeps the library model alive until the load ends, even if the view goes
    // first. The app model is not owned, so it is held weakly and tested before use.
    runtime::detach(
        [op = m_running.start(), library = m_library, app = m_app, stop = m_loadStop.get_token()]() -> QCoro::Task<void> {
            if (app)
                co_await library->load(*app, stop);
        },
        "library load");
}

void LibraryView::restartLaunchCheck()
{
    m_launchStop.request_stop();
    m_launchStop = std::stop_source();
    // The old result is cleared at once: canTrain() is false until the new check answers, and
    // stays false without a selection.
    setLaunch(std::nullopt);
    const auto *selected = m_library ? m_library->selected() : nullptr;
    if (!selected || !m_app)
        return;
    // The workout is copied because the selection may change or go away while the check waits.
    runtime::detach(
        [op = m_running.start(), self = QPointer<LibraryView>(this), app = m_app, workout = *selected,
         stop = m_launchStop.get_token()]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto task = app->libraryProgram(workout);
            auto check = co_await std::move(task);
            // A check overtaken by a newer key keeps its result to itself.
            if (self && !stop.stop_requested())
                self->setLaunch(std::move(check));
        },
        "library launch check");
}

// Makes two separate comparisons. A workout changed in a field other than id and revision
// refreshes the detail but keeps its launch check; an FTP going from 250 to 260 leaves m_shown
// equal but turns the key's end from "250.0" into "260.0" and restarts the check.
void LibraryView::selectionMayHaveChanged()
{
    const auto *selected = m_library->selected();
    std::optional<core::LibraryWorkout> current = selected ? std::optional(*selected) : std::nullopt;
    if (current != m_shown) {
        m_shown = std::move(current);
        emit selectionChanged();
    }
    const auto key = launchKey();
    if (m_appeared && key != m_launchKey) {
        m_launchKey = key;
        restartLaunchCheck();
    }
}

void LibraryView::refreshAfterSearch()
{
    if (!m_appeared)
        return;
    runtime::detach(
        [op = m_running.start(), library = m_library, app = m_app]() -> QCoro::Task<void> {
            if (app)
                co_await library->refresh(*app);
        },
        "library search");
}

void LibraryView::guarded(PendingAction action)
{
    // Only a draft with unsaved changes holds the action back; a clean draft lets it run straight
    // away.
    if (m_library && m_library->draft() && m_library->draft()->editor().isDirty) {
        setPending(std::move(action));
        return;
    }
    perform(std::move(action));
}

void LibraryView::perform(PendingAction action)
{
    // Cleared first, so the unsaved-changes card closes whichever action follows.
    setPending(std::nullopt);
    if (!m_library)
        return;
    switch (action.kind) {
    case PendingAction::Kind::select:
        // The draft has to close as well: while one is open, highlighted() marks no row, not even
        // the newly selected one.
        m_library->closeDraft();
        m_library->setSelectedId(action.id);
        break;
    case PendingAction::Kind::newWorkout:
        m_library->newWorkout();
        break;
    case PendingAction::Kind::importFile:
        // No draft is closed here, so a clean draft stays open if the panel is cancelled or the
        // file fails.
        importFile();
        break;
    case PendingAction::Kind::cancel:
        m_library->closeDraft();
        break;
    }
}

void LibraryView::importFile()
{
    if (!m_app)
        return;
    runtime::detach(
        [op = m_running.start(), self = QPointer<LibraryView>(this), app = m_app, files = m_files]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            // The time is taken before the panel opens, not when a file is chosen.
            auto task = ImportSheet::run(app->environment().openFile, files, app->clock().wall());
            auto outcome = co_await std::move(task);
            if (!self)
                co_return;
            // A cancelled panel matches neither branch, so the previous notice stays. Success
            // clears it, and a failure replaces it in the default alert tone.
            if (auto *imported = std::get_if<ImportSheet::Imported>(&outcome)) {
                self->setNotice(std::nullopt);
                self->m_library->openImported(std::move(imported->workout));
            } else if (auto *failed = std::get_if<ImportSheet::Failed>(&outcome)) {
                self->setNotice(std::move(failed->text));
            }
        },
        "library import");
}

// ---- for QML -------------------------------------------------------------------

QVariantList LibraryView::folderRows() const
{
    QVariantList rows;
    // Without folders there is nothing to choose between, so the "Todas" row is left out too.
    if (!m_library || m_library->folders().empty())
        return rows;
    const auto &chosen = m_library->folder();
    // This row carries a null folder, which chooseFolder() turns back into no folder filter.
    rows.append(QVariantMap{{QStringLiteral("title"), QStringLiteral("Todas")},
                            {QStringLiteral("folder"), QVariant()},
                            {QStringLiteral("chosen"), !chosen.has_value()},
                            {QStringLiteral("icon"), QStringLiteral("tray.full")}});
    for (const auto &folder : m_library->folders())
        rows.append(QVariantMap{{QStringLiteral("title"), qs(folder)},
                                {QStringLiteral("folder"), qs(folder)},
                                {QStringLiteral("chosen"), chosen == folder},
                                {QStringLiteral("icon"), QStringLiteral("folder")}});
    return rows;
}

QString LibraryView::messageLineText() const
{
    const auto line = messageLine(m_library ? m_library->error() : std::nullopt, m_notice);
    return line ? qs(*line) : QString();
}

// Asked separately from the text because a present but empty error gives the same empty string as
// no message.
bool LibraryView::hasMessage() const
{
    return messageLine(m_library ? m_library->error() : std::nullopt, m_notice).has_value();
}

int LibraryView::messageToneValue() const
{
    return static_cast<int>(messageTone(m_library ? m_library->error() : std::nullopt, m_noticeTone));
}

QString LibraryView::emptyText() const
{
    if (!m_library)
        return {};
    const auto text = emptyListText(m_library->loaded(), m_library->visible().empty(), m_library->query());
    return text ? qs(*text) : QString();
}

// Guards the getters below, which dereference selected() only when this is true.
bool LibraryView::hasSelection() const { return m_library && m_library->selected(); }

QString LibraryView::selectedName() const { return hasSelection() ? qs(m_library->selected()->name) : QString(); }

QString LibraryView::selectedDescription() const
{
    return hasSelection() ? qs(m_library->selected()->description) : QString();
}

QVariantList LibraryView::selectedChips() const
{
    return hasSelection() ? chipsValue(detailChips(*m_library->selected())) : QVariantList();
}

QString LibraryView::revisionLabelText() const
{
    return hasSelection() ? qs(revisionLabel(m_library->selected()->revision)) : QString();
}

QVariant LibraryView::selectedStructure() const
{
    return qml::structureValue(hasSelection() ? m_library->selected()->structure : core::LocalStructure{});
}

QString LibraryView::stepsTextValue() const
{
    const auto text = hasSelection() ? stepsText(m_library->selected()->structure) : std::nullopt;
    return text ? qs(*text) : QString();
}

// Tells steps that cannot be written as text from a text that is merely empty, which
// stepsTextValue() returns alike.
bool LibraryView::showsSteps() const { return hasSelection() && stepsText(m_library->selected()->structure); }

QString LibraryView::ftpTextValue() const { return qs(ftpText(m_library ? m_library->ftp() : std::nullopt)); }

bool LibraryView::canTrain() const { return m_launch && m_launch->isReady(); }

QString LibraryView::launchText() const { return m_launch ? qs(m_launch->text()) : QString(); }

QString LibraryView::deleteTitleText() const { return m_deleting ? qs(deleteTitle(m_deleting->name)) : QString(); }

void LibraryView::select(const QString &workoutId)
{
    // An id that does not parse is ignored, and the current selection and draft stay.
    if (const auto id = core::Uuid::parse(workoutId.toStdString()))
        guarded({PendingAction::Kind::select, id});
}

void LibraryView::newWorkout() { guarded({PendingAction::Kind::newWorkout, std::nullopt}); }
void LibraryView::importWorkout() { guarded({PendingAction::Kind::importFile, std::nullopt}); }
void LibraryView::cancelEditing() { guarded({PendingAction::Kind::cancel, std::nullopt}); }

void LibraryView::chooseFolder(const QVariant &folder)
{
    if (!m_library)
        return;
    m_library->chooseFolder(folder.isNull() || !folder.isValid() ? std::nullopt
                                                                 : std::optional(folder.toString().toStdString()));
}

void LibraryView::saveDraft()
{
    if (!m_app)
        return;
    runtime::detach(
        [op = m_running.start(), library = m_library, app = m_app]() -> QCoro::Task<void> {
            if (app)
                co_await library->save(*app);
        },
        "library save");
}

// Drops only the held action; the draft stays open with its changes.
void LibraryView::goBack() { setPending(std::nullopt); }

void LibraryView::discard()
{
    if (!m_pending)
        return;
    // Copied because perform() clears m_pending before it reads the action. An action is held only
    // when guarded() found a draft, so m_library exists here.
    const auto action = *m_pending;
    m_library->closeDraft();
    perform(action);
}

void LibraryView::saveAndContinue()
{
    if (!m_pending || !m_app)
        return;
    runtime::detach(
        [op = m_running.start(), self = QPointer<LibraryView>(this), library = m_library, app = m_app,
         action = *m_pending]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            const bool saved = co_await library->save(*app);
            if (!self)
                co_return;
            // The held action runs only after a successful save; otherwise it is dropped, so that
            // moving on does not lose the unsaved changes.
            if (saved)
                self->perform(action);
            else
                self->setPending(std::nullopt);
        },
        "library save before an action");
}

void LibraryView::train()
{
    // A changed launch key clears m_launch, which keeps the program in step with the id and
    // revision of the selected workout passed along with it.
    const auto *program = m_launch ? m_launch->program() : nullptr;
    const auto *workout = m_library ? m_library->selected() : nullptr;
    if (!program || !workout || !m_app)
        return;
    // The launch is stored before the route changes, so it is already there when the workout route
    // opens.
    m_app->setPendingLaunch(WorkoutLaunch{*program, std::nullopt, std::nullopt, false, workout->id, workout->revision});
    m_app->setRoute(Route::workout);
}

void LibraryView::edit()
{
    if (const auto *workout = m_library ? m_library->selected() : nullptr)
        m_library->edit(*workout);
}

void LibraryView::requestSchedule()
{
    const auto *workout = m_library ? m_library->selected() : nullptr;
    if (!workout || !m_app)
        return;
    m_scheduling = std::make_unique<ScheduleSheet>(*m_app, *workout, m_running);
    // Queued, so closeSchedule() runs from the event loop and not inside the sheet's own emit.
    connect(m_scheduling.get(), &ScheduleSheet::closeRequested, this, &LibraryView::closeSchedule,
            Qt::QueuedConnection);
    emit schedulingChanged();
}

void LibraryView::closeSchedule()
{
    if (!m_scheduling)
        return;
    // The sheet may be in one of its own calls: it goes once that returns.
    m_scheduling.release()->deleteLater();
    // By now scheduleSheet() returns null, so QML lets go of the sheet while the object still
    // exists.
    emit schedulingChanged();
}

// Keeps a copy, so the question and the deletion stay with this workout even if the selection
// changes meanwhile.
void LibraryView::requestDelete()
{
    if (const auto *workout = m_library ? m_library->selected() : nullptr)
        setDeleting(*workout);
}

void LibraryView::confirmDelete()
{
    if (m_deleting && m_app) {
        // The task takes its own copy of the workout, since m_deleting is cleared below while the
        // removal may still be running.
        runtime::detach(
            [op = m_running.start(), library = m_library, app = m_app, workout = *m_deleting]() -> QCoro::Task<void> {
                if (app)
                    co_await library->remove(workout, *app);
            },
            "library delete");
    }
    setDeleting(std::nullopt);
}

void LibraryView::dismissDelete() { setDeleting(std::nullopt); }

// Only 1 selects JSON; any other number exports ZWO. The workout is copied, so later edits or a
// new selection do not affect the file being written.
void LibraryView::exportAs(int format)
{
    const auto *workout = m_library ? m_library->selected() : nullptr;
    if (!workout || !m_app)
        return;
    runtime::detach(
        [op = m_running.start(), self = QPointer<LibraryView>(this), app = m_app, files = m_files, workout = *workout,
         format = format == 1 ? ExportSheet::Format::json : ExportSheet::Format::zwo]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto task = ExportSheet::run(workout, format, app->environment().chooseFile, files);
            auto outcome = co_await std::move(task);
            if (!self)
                co_return;
            // An outcome brings both its text and its tone; without one, an older notice is
            // cleared, unlike after a cancelled import.
            if (outcome)
                self->setNotice(std::move(outcome->text), outcome->tone);
            else
                self->setNotice(std::nullopt);
        },
        "library export");
}

} // namespace taldo::app
