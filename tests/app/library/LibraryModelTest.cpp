/*
 * Exercises the library model against a real database: loading and seeding, search and folders,
 * selection, drafts, saving and deleting. Tests put workouts straight into the store, then call
 * load or refresh so that the model sees them. Failures are provoked in the database itself, with
 * a row that cannot be read or a trigger that aborts a write. The last group holds reads on their
 * storage threads, to prove that an old answer arriving late cannot undo a save or a delete.
 */
#include "app/models/AppFixture.h"

#include "app/models/LibraryModel.h"
#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <condition_variable>
#include <limits>
#include <mutex>
#include <string_view>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// Holds reads of the whole library on their storage thread, inside their read
// transaction once its snapshot is taken (at the first row), each until it is
// released in turn: the test decides what a read that is under way sees and
// when it answers. Traces the pool's reading connections (it opens two at
// most) while it lives.
class HeldReads {
public:
    // The pool has to outlive this object, as the destructor uses it again to take the trace off.
    explicit HeldReads(store::ConnectionPool &pool) : m_pool(pool) { trace(this); }
    // Waiting reads are let go before the trace is removed. trace() needs both reading connections
    // at once, and a read still held here would keep one of them, so the other order could wait
    // for ever.
    ~HeldReads()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_armed = 0;
            m_released = std::numeric_limits<int>::max();
        }
        m_changed.notify_all();
        trace(nullptr);
    }
    HeldReads(const HeldReads &) = delete;
    HeldReads &operator=(const HeldReads &) = delete;

    // The next `count` reads are held.
    void hold(int count)
    {
        // Counts add up, so a second call extends what is still armed instead of replacing it.
        const std::lock_guard lock(m_mutex);
        m_armed += count;
    }
    // How many have been held so far.
    int held() const
    {
        const std::lock_guard lock(m_mutex);
        return m_caught;
    }
    // The oldest read still held goes on.
    void releaseOne()
    {
        {
            const std::lock_guard lock(m_mutex);
            // Reads are freed by number and not by waking one thread: the count rises and the read
            // whose ticket is now below it goes on.
            ++m_released;
        }
        // All waiters are woken because each waits for its own ticket; waking just one might pick
        // a read whose turn has not come.
        m_changed.notify_all();
    }

private:
    void trace(HeldReads *gate)
    {
        // The second read runs inside the first, which keeps the first connection in use, so the
        // pool must hand out the other one. One after the other, both reads could get the same
        // connection and leave the other untraced.
        m_pool.read([&](SQLite::Database &first) {
            m_pool.read([&](SQLite::Database &second) {
                for (SQLite::Database *db : {&first, &second})
                    sqlite3_trace_v2(db->getHandle(), gate ? SQLITE_TRACE_STMT | SQLITE_TRACE_ROW : 0,
                                     gate ? &HeldReads::traced : nullptr, gate);
            });
        });
    }
    // SQLite calls this on the thread that runs the statement, so blocking here blocks that read
    // and nothing else. A statement start sets the flag and the first row uses it up. A run that
    // returns no rows is therefore not held at all, and tests that hold reads need at least one
    // stored workout.
    static int traced(unsigned type, void *context, void *statement, void *)
    {
        // Each run of the statement is held at most once, at its first row.
        thread_local bool firstRow = false;
        // The whole text is compared, so reads filtered by a condition and other statements pass
        // without touching the lock.
        const std::string_view text = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (text != "SELECT * FROM library_workout")
            return 0;
        if (type == SQLITE_TRACE_STMT) {
            firstRow = true;
            return 0;
        }
        // The flag is cleared by the first row even if nothing is armed, so arming in the middle
        // of a run does not catch it at a later row.
        if (!std::exchange(firstRow, false))
            return 0;
        auto &gate = *static_cast<HeldReads *>(context);
        std::unique_lock lock(gate.m_mutex);
        if (gate.m_armed == 0)
            return 0;
        --gate.m_armed;
        // Tickets start at 0 in order of arrival. With two reads held, one release makes the count
        // 1: ticket 0 goes on since 1 > 0, while ticket 1 waits for the second release.
        const int ticket = gate.m_caught++;
        // Waiting gives up the mutex, which lets the test thread call held() and releaseOne()
        // meanwhile.
        gate.m_changed.wait(lock, [&] { return gate.m_released > ticket; });
        return 0;
    }

    store::ConnectionPool &m_pool;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Reads still to be caught; each caught read takes one off.
    int m_armed = 0;
    // Reads caught so far, which is also the next ticket. It does not go down on release.
    int m_caught = 0;
    // Tickets below this number may go on.
    int m_released = 0;
};
using core::LibraryWorkout;
using runtime::syncWait;

// A library model over the guest's partition.
class LibraryModelTest : public AppFixture {
protected:
    ~LibraryModelTest() override
    {
        library.reset();
        clock->advance(0s); // a parse cancelled with its draft ends
    }

    AppModel &open()
    {
        // The guest choice is in the defaults before the app model starts, so the start finds it
        // there.
        defaults->setValue("taldo.startAsGuest", true);
        started();
        library = std::make_shared<LibraryModel>(*clock);
        return *model;
    }
    void load() { syncWait(library->load(*model)); }
    void refresh() { syncWait(library->refresh(*model)); }
    bool save() { return syncWait(library->save(*model)); }

    // Builds a workout in memory without storing it. The fixed dates of 1000 let a test tell
    // whether a save renewed or kept them.
    static LibraryWorkout workout(const std::string &name, std::optional<std::string> folder = std::nullopt,
                                  std::int64_t revision = 1)
    {
        LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = name;
        w.sport = "cycling";
        w.folder = std::move(folder);
        w.revision = revision;
        w.created_at = core::Instant{1000};
        w.updated_at = core::Instant{1000};
        w.structure = core::WorkoutText::parse("10' 200w");
        return w;
    }
    // Writes through the repository and not through the library model, so the model does not show
    // the workout until the next load or refresh.
    LibraryWorkout stored(const std::string &name, std::optional<std::string> folder = std::nullopt,
                          std::int64_t revision = 1)
    {
        auto w = workout(name, std::move(folder), revision);
        syncWait(model->library()->save(w));
        return w;
    }
    void sql(const std::string &statement)
    {
        // Goes through the pool's writing connection. SQLite keeps a TEMP trigger private to the
        // connection that made it, so one created on a reading connection would not stop the
        // saves.
        model->db()->writer()->write([&](SQLite::Database &db) { db.exec(statement); });
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto &w : library->workouts())
            out.push_back(w.name);
        return out;
    }

    std::shared_ptr<LibraryModel> library;
};

TEST_F(LibraryModelTest, FirstLoadSeedsAndSelects)
{
    open();
    EXPECT_FALSE(library->loaded());
    load();
    EXPECT_TRUE(library->loaded());
    EXPECT_EQ(library->workouts().size(), core::LibrarySeeds::seeds().size());
    EXPECT_EQ(library->folders(), std::vector<std::string>{"TALDO"});
    ASSERT_NE(library->selected(), nullptr);
    // With no workout named to open, the first of the list is selected but no draft is opened for
    // it.
    EXPECT_EQ(library->selectedId(), library->workouts().front().id);
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(library->ftp(), std::nullopt);
}

TEST_F(LibraryModelTest, TheNamedWorkoutOpensOnTheFirstLoadOnly)
{
    open();
    const auto a = stored("Umbral");
    // Differs from the wanted name in case alone; the exact match has to be the one that opens.
    stored("umbral");
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Umbral");
    load();
    EXPECT_EQ(library->selectedId(), a.id);
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_EQ(library->draft()->workout().id, a.id);
    EXPECT_FALSE(library->draft()->isNew());

    library->closeDraft();
    // The key is still in the defaults, so a model that looked at it on each load would open the
    // workout again here.
    load();
    EXPECT_EQ(library->draft(), nullptr);
}

TEST_F(LibraryModelTest, TwoOfTheSameNameOpenTheFirstInStoreOrder)
{
    open();
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Igual");
    const auto a = stored("Igual");
    const auto b = stored("Igual");
    load();
    ASSERT_NE(library->draft(), nullptr);
    // The ids are random, so which workout comes first changes from run to run. The expected one
    // is that whose id text sorts lower.
    EXPECT_EQ(library->draft()->workout().id, std::min(a.id.toString(), b.id.toString()) == a.id.toString() ? a.id : b.id);
}

TEST_F(LibraryModelTest, AFailedFirstLoadStillCountsAsLoaded)
{
    open();
    stored("Umbral");
    defaults->setValue(QString::fromUtf8(LibraryModel::openWorkoutKey.data()), "Umbral");
    // The workout column holds JSON that stops after its first brace. This one row is enough to
    // make reading the whole library fail.
    sql("INSERT INTO library_workout (id, name, folder, updatedAt, workout) VALUES (x'00', 'roto', NULL, 0, '{')");
    load();
    EXPECT_TRUE(library->loaded());
    ASSERT_TRUE(library->error());
    // A prefix check: rfind from position 0 can match at the start alone, and the detail after the
    // colon is left open.
    EXPECT_EQ(library->error()->rfind("No se pudo leer la biblioteca: ", 0), 0u);
    EXPECT_EQ(library->draft(), nullptr);

    // The library reads again: the failure text goes, the workout is not opened now.
    sql("DELETE FROM library_workout WHERE name = 'roto'");
    // The named workout is now readable, yet it stays closed: the failed attempt has used up the
    // one chance to open it.
    load();
    EXPECT_EQ(library->error(), std::nullopt);
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(names(), std::vector<std::string>{"Umbral"});
}

TEST_F(LibraryModelTest, SearchAndFolders)
{
    open();
    stored("Rodaje", "Base");
    const auto umbral = stored("Umbral", "Calidad");
    syncWait(model->seedLibraryIfNeeded()); // nothing: the library is not empty
    load();
    EXPECT_EQ(library->folders(), (std::vector<std::string>{"Base", "Calidad"}));

    // A query of blanks counts as no query.
    library->setQuery("   ");
    refresh();
    EXPECT_EQ(names(), (std::vector<std::string>{"Rodaje", "Umbral"}));

    library->setQuery("zzz");
    refresh();
    EXPECT_TRUE(library->workouts().empty());
    EXPECT_TRUE(library->visible().empty());
    EXPECT_EQ(library->selectedId(), std::nullopt);
    // The folder list comes from the whole library, not from what the search found.
    EXPECT_EQ(library->folders(), (std::vector<std::string>{"Base", "Calidad"}));

    // Still matched but outside the folder: kept selected, not shown.
    library->setQuery("");
    refresh();
    library->setSelectedId(umbral.id);
    library->setFolder("Base");
    refresh();
    EXPECT_EQ(library->selectedId(), umbral.id);
    EXPECT_EQ(library->visible().size(), 1u);

    // A folder whose last workout went: back to all folders.
    syncWait(model->library()->remove(library->visible().front().id));
    refresh();
    EXPECT_EQ(library->folder(), std::nullopt);
    EXPECT_EQ(library->folders(), std::vector<std::string>{"Calidad"});
}

TEST_F(LibraryModelTest, ChoosingAFolder)
{
    open();
    const auto rodaje = stored("Rodaje", "Base");
    const auto largo = stored("Largo", "Base");
    const auto umbral = stored("Umbral", "Calidad");
    stored("Vacío");
    load();
    library->setSelectedId(rodaje.id);
    // The current selection lies in the chosen folder and is kept. Otherwise the selection moves
    // to the first workout of the folder, or to none if the folder has no workouts.
    library->chooseFolder("Base");
    EXPECT_EQ(library->selectedId(), rodaje.id);
    library->chooseFolder("Calidad");
    EXPECT_EQ(library->selectedId(), umbral.id);
    library->chooseFolder("Nadie");
    EXPECT_EQ(library->selectedId(), std::nullopt);
    library->chooseFolder(std::nullopt);
    EXPECT_EQ(library->selectedId(), largo.id); // the first of the whole list
}

TEST_F(LibraryModelTest, SavingNewAndEditedWorkouts)
{
    open();
    // Starts at revision 7 so that the edit below has to count on from the stored number.
    const auto old = stored("Umbral", "Calidad", 7);
    load();
    library->setFolder("Calidad");
    library->newWorkout();
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_TRUE(library->draft()->isNew());
    EXPECT_TRUE(library->draft()->editor().isDirty);
    // A new workout goes into the folder being shown.
    EXPECT_EQ(library->draft()->workout().folder, "Calidad");
    EXPECT_EQ(library->draft()->workout().structure, core::WorkoutText::parse("10' 55-65% warmup"));
    const auto id = library->draft()->workout().id;
    clock->advance(5s);
    EXPECT_TRUE(save());
    EXPECT_EQ(library->draft(), nullptr);
    EXPECT_EQ(library->selectedId(), id);
    // The first save of a new workout gives it revision 1.
    EXPECT_EQ(library->selected()->revision, 1);

    library->edit(old);
    library->draft()->setName("Umbral largo");
    clock->advance(5s);
    EXPECT_TRUE(save());
    const auto *saved = library->selected();
    ASSERT_NE(saved, nullptr);
    // An edit raises the revision by one, from 7 to 8, keeps the creation date and takes the
    // change date from the clock.
    EXPECT_EQ(saved->revision, 8);
    EXPECT_EQ(saved->created_at, core::Instant{1000});
    EXPECT_EQ(saved->updated_at, clock->wall());
    EXPECT_EQ(saved->name, "Umbral largo");
}

TEST_F(LibraryModelTest, ASavedWorkoutOutsideTheSearchIsNotSelected)
{
    open();
    const auto a = stored("Alfa");
    load();
    library->setQuery("alfa");
    refresh();
    library->newWorkout();
    EXPECT_TRUE(save());
    // The new workout does not match «alfa», so it is missing from the refreshed list and the
    // selection stays where it was.
    EXPECT_EQ(library->selectedId(), a.id);
}

// Three refusals in the order a save meets them: a blank name, text that does not parse, and a
// store that will not take the row. Each keeps the draft open and puts the reason on the draft.
TEST_F(LibraryModelTest, RefusedSaves)
{
    open();
    load();
    library->newWorkout();
    library->draft()->setName("   ");
    EXPECT_FALSE(save());
    ASSERT_NE(library->draft(), nullptr);
    EXPECT_EQ(library->draft()->saveError(), "El entrenamiento necesita un nombre");

    library->draft()->setName("Bien");
    library->draft()->setText("xyz");
    // The clock has not moved since the text was set, so the save has to judge the new text itself
    // and cannot lean on a parse that waits for the clock.
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError()->rfind("Corrige el texto antes de guardar (", 0), 0u);
    EXPECT_EQ(library->error(), std::nullopt);

    library->draft()->setText("10' 200w");
    // The text is valid again, so the save gets as far as the insert, which the trigger aborts.
    sql("CREATE TEMP TRIGGER full BEFORE INSERT ON library_workout BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError()->rfind("No se pudo guardar: ", 0), 0u);
}

TEST_F(LibraryModelTest, Deleting)
{
    open();
    const auto a = stored("Alfa");
    const auto b = stored("Beta");
    const auto c = stored("Gamma");
    load();
    library->setSelectedId(b.id);
    // Deleting another workout leaves the selection alone; deleting the selected one moves it to
    // one that remains.
    syncWait(library->remove(c, *model));
    EXPECT_EQ(library->selectedId(), b.id);
    syncWait(library->remove(b, *model));
    EXPECT_EQ(library->selectedId(), a.id);

    sql("CREATE TEMP TRIGGER keep BEFORE DELETE ON library_workout BEGIN SELECT RAISE(ABORT, 'solo lectura'); END");
    syncWait(library->remove(a, *model));
    ASSERT_TRUE(library->error());
    EXPECT_EQ(library->error()->rfind("No se pudo eliminar: ", 0), 0u);
    // The refused delete keeps both the row and its selection.
    EXPECT_EQ(library->selectedId(), a.id);
}

TEST_F(LibraryModelTest, AnOpenDraftOfADeletedWorkoutStays)
{
    open();
    const auto a = stored("Alfa");
    load();
    library->edit(a);
    syncWait(library->remove(a, *model));
    ASSERT_NE(library->draft(), nullptr);
    // The draft holds the full workout, so saving it puts the deleted row back.
    EXPECT_TRUE(save()); // stored again
    EXPECT_EQ(library->selected()->id, a.id);
}

// A save or a delete while an older read of the library is under way (the
// screen's first load, a search): the read's answer may come before the
// operation's own read or after it, and either way the list ends as stored,
// with the saved workout selected.
enum class Operation { importSave, editSave, remove };
struct Overtaking {
    const char *name;
    Operation operation;
    // True if the older read answers between the operation's write and the operation's own read;
    // false if it answers after the operation has finished.
    bool olderAnswersFirst;
};

// GoogleTest finds this by its name and prints the row's name in failure messages instead of its
// raw bytes.
void PrintTo(const Overtaking &row, std::ostream *out) { *out << row.name; }

class ReadOvertaken : public LibraryModelTest, public ::testing::WithParamInterface<Overtaking> {
protected:
    // Runs the operation as a task so that the test can go on while its read is held. The
    // parameters are taken by value because a coroutine may resume after the caller's arguments
    // are gone. `removed` is used by the delete alone; both saves work on the open draft.
    QCoro::Task<void> operate(Operation operation, LibraryWorkout removed)
    {
        if (operation == Operation::remove)
            co_await library->remove(std::move(removed), *model);
        else
            EXPECT_TRUE(co_await library->save(*model));
    }
};

TEST_P(ReadOvertaken, TheListEndsAsStored)
{
    const auto &row = GetParam();
    open();
    const auto alfa = stored("Alfa");
    const auto beta = stored("Beta");
    load();
    library->setSelectedId(beta.id);
    // Starts out as Beta, which is right for the edit. An import expects its new id, and deleting
    // Beta leaves Alfa.
    core::Uuid expected = beta.id;
    if (row.operation == Operation::importSave) {
        LibraryWorkout imported = workout("Calentamiento en rampa");
        imported.origin = core::WorkoutOrigin::zwo;
        library->openImported(imported);
        expected = imported.id;
    } else if (row.operation == Operation::editSave) {
        library->edit(beta);
        library->draft()->setName("Beta larga");
    } else {
        expected = alfa.id;
    }

    // Built after the first load and the draft are in place, so the reads counted from here on are
    // the older one and the operation's own.
    HeldReads reads(*model->db()->writer());
    // When the older read must answer first, the operation's read is held as well, or it could
    // overtake. Otherwise it has to run freely while the older one waits.
    reads.hold(row.olderAnswersFirst ? 2 : 1);
    auto older = library->refresh(*model);
    // Once this read is held its snapshot is taken, so it cannot see what the operation is about
    // to write. Starting the operation sooner would lose the overlap.
    taldo::test::pumpUntil([&] { return reads.held() == 1; });
    auto operating = operate(row.operation, beta);
    if (row.olderAnswersFirst) {
        // The operation has stored; its own read is held too.
        taldo::test::pumpUntil([&] { return reads.held() == 2; });
        reads.releaseOne();
        syncWait(std::move(older));
        reads.releaseOne();
        syncWait(std::move(operating));
    } else {
        // The pool hands reads to its two reading threads in turn: the
        // operation's own read runs beside the held one.
        syncWait(std::move(operating));
        reads.releaseOne();
        syncWait(std::move(older));
    }

    // Reduces each workout to id, name and revision, which gives a readable difference and still
    // catches a stale edit.
    const auto listed = [](const std::vector<LibraryWorkout> &workouts) {
        std::vector<std::string> out;
        for (const auto &w : workouts)
            out.push_back(w.id.toString() + " " + w.name + " r" + std::to_string(w.revision));
        return out;
    };
    // The store is read afresh for comparison. Nothing is armed any more, so this read passes the
    // trace without being held.
    EXPECT_EQ(listed(library->workouts()), listed(syncWait(model->library()->all())));
    EXPECT_EQ(library->selectedIdText().toStdString(), expected.toString());
}

// The last argument turns each row's name into part of the test name, so the names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    LibraryModelTest, ReadOvertaken,
    ::testing::Values(Overtaking{"ImportedThenTheOlderReadAnswers", Operation::importSave, false},
                      Overtaking{"TheOlderReadAnswersBetweenImportAndItsRead", Operation::importSave, true},
                      Overtaking{"EditedThenTheOlderReadAnswers", Operation::editSave, false},
                      Overtaking{"TheOlderReadAnswersBetweenEditAndItsRead", Operation::editSave, true},
                      Overtaking{"DeletedThenTheOlderReadAnswers", Operation::remove, false},
                      Overtaking{"TheOlderReadAnswersBetweenDeleteAndItsRead", Operation::remove, true}),
    [](const ::testing::TestParamInfo<Overtaking> &info) { return std::string(info.param.name); });

TEST_F(LibraryModelTest, NoPartition)
{
    // Only made, not started, so there is no partition to save into or read from. The save returns
    // false without blaming the draft.
    make();
    library = std::make_shared<LibraryModel>(*clock);
    library->newWorkout();
    EXPECT_FALSE(save());
    EXPECT_EQ(library->draft()->saveError(), std::nullopt);
    refresh();
    EXPECT_TRUE(library->workouts().empty());
}

} // namespace
} // namespace taldo::app::test
