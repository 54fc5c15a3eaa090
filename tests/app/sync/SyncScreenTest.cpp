/*
 * Checks the sync screen from its smallest rules up to the running screen. Queue items are built
 * in memory and passed to static functions that decide a row's chip, buttons and texts, the lock
 * banner and the download grid. Exporting and revealing a FIT file run against a temporary folder,
 * with a private D-Bus session and a URL handler standing in for the desktop. The last tests put
 * items in a started app's outbox and read them back through the screen, pumping the event loop
 * because its data arrives asynchronously.
 */
#include "app/models/AppFixture.h"

#include "app/screens/sync/OutboxRow.h"
#include "app/screens/sync/SyncScreen.h"
#include "app/screens/sync/SyncView.h"
#include "support/HangGuard.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QProcess>

#include <algorithm>
#include <fstream>
#include <map>

// Receives what the fallback asks the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by the slot's name, which is why this class needs Q_OBJECT and the moc
    // include at the end. The registration holds for the whole process, so the destructor must
    // remove it before the object is gone.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.push_back(url); }
};

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;
using design::ChipTone;
using store::OutboxState;

// The path is joined into the JSON without escaping, so it must hold no quotes or backslashes.
const std::string uploadPayload(const std::string &fit)
{
    return R"({"rideId":"6F1C9A52-0D4E-4B8A-9A51-3E2F7C1B0D11","fitPath":")" + fit + "\"}";
}

// The default payload names no FIT file, so such an item offers no FIT buttons. Its times are the
// default instant, far from the test clock; a test that depends on an item's age has to set them.
store::OutboxItem item(OutboxState state, std::int64_t attempts = 0, std::optional<std::string> error = std::nullopt,
                       store::OutboxKind kind = store::OutboxKind::uploadRide, std::string payload = "{}")
{
    return store::OutboxItem(core::Uuid::random(), kind, store::sql::Bytes(payload.begin(), payload.end()), attempts,
                             std::nullopt, std::move(error), state, core::Instant{});
}

// A file that cannot be opened reads as an empty string, so comparing with the expected content
// also catches a missing file.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OutboxRowFace, ChipsTitlesAndAttempts)
{
    EXPECT_EQ(OutboxRow::attemptsText(0), "0 intentos");
    EXPECT_EQ(OutboxRow::attemptsText(1), "1 intento");
    EXPECT_EQ(OutboxRow::attemptsText(2), "2 intentos");
    const std::vector<std::pair<OutboxState, ChipText>> chips{{OutboxState::pending, {"Pendiente", ChipTone::neutral}},
                                                              {OutboxState::inFlight, {"Enviando", ChipTone::accent}},
                                                              {OutboxState::blocked, {"En espera", ChipTone::warn}},
                                                              {OutboxState::done, {"Enviado", ChipTone::good}},
                                                              {OutboxState::failed, {"Error", ChipTone::bad}}};
    for (const auto &[state, chip] : chips)
        EXPECT_EQ(OutboxRow::stateChip(state), chip);
    EXPECT_EQ(OutboxRow::kindTitle(store::OutboxKind::uploadRide), "Subir actividad");
    EXPECT_EQ(OutboxRow::kindTitle(store::OutboxKind::createPlanned), "Crear sesión planificada");
    EXPECT_EQ(OutboxRow::kindTitle(store::OutboxKind::patchPlanned), "Editar sesión planificada");
    EXPECT_EQ(OutboxRow::kindTitle(store::OutboxKind::deletePlanned), "Borrar sesión planificada");
}

TEST(OutboxRowFace, ErrorLineAndButtons)
{
    const core::Instant now;
    const auto plan = store::OutboxKind::createPlanned;
    // After the item come two inputs, busy and canRetry; the other six flags are the expected
    // face.
    struct Case {
        store::OutboxItem item;
        bool busy, canRetry;
        bool error, buttonLine, retryShown, retryEnabled, fitShown, progress;
    };
    // An old error on a done item stays hidden. Retry shows for failed or blocked items, and only
    // if canRetry is set; while busy it stays visible but disabled, with progress beside it. An
    // item in flight shows neither, busy or not. The FIT button depends on a path in the payload,
    // not on canRetry, so the uploaded ride keeps its button line with canRetry false, and the
    // same upload with an empty payload has none.
    const std::vector<Case> cases{
        {item(OutboxState::done, 1, "viejo", plan), false, true, false, false, false, false, false, false},
        {item(OutboxState::failed, 1, "413", plan), false, true, true, true, true, true, false, false},
        {item(OutboxState::inFlight, 1, std::nullopt, plan), false, true, false, false, false, false, false, false},
        {item(OutboxState::blocked, 1, std::nullopt, plan), true, true, false, true, true, false, false, true},
        {item(OutboxState::failed, 1, std::nullopt, plan), false, false, false, false, false, false, false, false},
        {item(OutboxState::inFlight, 1, std::nullopt, plan), true, true, false, false, false, false, false, false},
        {item(OutboxState::done, 1, std::nullopt, store::OutboxKind::uploadRide, uploadPayload("/x/a.fit")), false,
         false, false, true, false, false, true, false},
        {item(OutboxState::done, 1, std::nullopt, store::OutboxKind::uploadRide, "{}"), false, true, false, false,
         false, false, false, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto &c = cases[i];
        const auto f = OutboxRow::face(c.item, now, c.busy, c.canRetry);
        EXPECT_EQ(f.error.has_value(), c.error) << i;
        EXPECT_EQ(f.buttonLine, c.buttonLine) << i;
        EXPECT_EQ(f.retryShown, c.retryShown) << i;
        EXPECT_EQ(f.retryEnabled, c.retryEnabled) << i;
        EXPECT_EQ(f.fitShown, c.fitShown) << i;
        EXPECT_EQ(f.progress, c.progress) << i;
    }
}

// A free function rather than a coroutine lambda: the path is a by-value parameter, so it lives in
// the coroutine's own frame and does not depend on the closure that made the call.
QCoro::Task<FileChoice> answer(std::optional<fs::path> path) { co_return FileChoice{path, std::nullopt}; }

class FitExport : public ::testing::Test {
protected:
    fs::path at(const std::string &name) const { return fs::path(dir.path().toStdString()) / name; }
    // Stands in for the save dialog: notes what it was asked and answers with the target, where
    // nullopt means the user cancelled. It captures the fixture, so it must not outlive the test.
    ChooseFile choosing(std::optional<fs::path> target)
    {
        return [this, target](SavePanel panel) {
            panels.push_back(panel);
            return answer(target);
        };
    }
    // Runs the export to its end and returns the banner to show, or nullopt when there is nothing
    // to say.
    std::optional<BannerLine> exporting(const fs::path &fit, std::optional<fs::path> target)
    {
        return runtime::syncWait(OutboxRow::exportFit(fit, choosing(target)));
    }

    QTemporaryDir dir;
    std::vector<SavePanel> panels;
};

TEST_F(FitExport, CopiesOverAnExistingFile)
{
    std::ofstream(at("ride.fit"), std::ios::binary) << "FIT-1";
    std::ofstream(at("old.fit"), std::ios::binary) << "old";
    // The banner gives the chosen file's name without its folder, while the panel suggests the
    // source's name.
    EXPECT_EQ(exporting(at("ride.fit"), at("old.fit")), (BannerLine{"FIT exportado a old.fit.", ChipTone::good}));
    EXPECT_EQ(readFile(at("old.fit")), "FIT-1");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], (SavePanel{"Exportar FIT", "Exportar", "ride.fit", FileFilter{"FIT (.fit)", {"fit"}}}));

    EXPECT_EQ(exporting(at("ride.fit"), std::nullopt), std::nullopt) << "cancelled";
    // The source is looked for before the user is asked. The cancelled export above raised the
    // count of panels from one to two, and this one leaves it there.
    EXPECT_EQ(exporting(at("gone.fit"), at("x.fit")),
              (BannerLine{"No se encuentra el archivo FIT de esta actividad.", ChipTone::bad}));
    EXPECT_EQ(panels.size(), 2u) << "no panel for a missing file";
}

// Deleting the destination first would lose it when the copy then fails.
TEST_F(FitExport, AFailedCopyKeepsTheFileThere)
{
    // A directory with a FIT name does exist, so it gets past the check for a missing file, but it
    // cannot be copied as a file. That makes the copy itself fail, after the destination was
    // chosen.
    fs::create_directories(at("folder.fit"));
    std::ofstream(at("keep.fit"), std::ios::binary) << "keep";
    const auto message = exporting(at("folder.fit"), at("keep.fit"));
    ASSERT_TRUE(message);
    // Only the opening words are pinned; the reason that follows may differ.
    EXPECT_TRUE(message->text.starts_with("No se pudo exportar el FIT: ")) << message->text;
    EXPECT_EQ(message->tone, ChipTone::bad);
    EXPECT_EQ(readFile(at("keep.fit")), "keep");
}

// A private session bus with a mock file manager on it; ended by pid.
class FileManagerBus {
public:
    // The order matters: the daemon prints the address, the mock needs it in its environment to
    // join this bus and not the desktop's, and methods can be added only once the mock owns its
    // name. Throws if a step fails, since a constructor cannot use the fatal test assertions.
    FileManagerBus()
    {
        // Without forking, the daemon stays this QProcess's own child, so the destructor can end
        // it. The address comes as a line on standard output.
        daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon.waitForStarted(taldo::test::hangGuardMs))
            throw std::runtime_error("dbus-daemon did not start (run scripts/install-deps)");
        taldo::test::pumpUntil([this] { return daemon.canReadLine(); });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        // The system's python, where python3-dbusmock is installed.
        env.insert("PYENV_VERSION", "system");
        mock.setProcessEnvironment(env);
        mock.setStandardOutputFile(QProcess::nullDevice());
        mock.start("python3", {"-m", "dbusmock", "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1"});
        // This proves only that the interpreter runs. The name appears on the bus later, hence the
        // wait and the check that follow.
        if (!mock.waitForStarted(taldo::test::hangGuardMs))
            throw std::runtime_error("python3 did not start (run scripts/install-deps)");
        // Qt keeps connections by name for the whole process; the destructor closes it under the
        // same name, so another bus can be made later.
        bus = QDBusConnection::connectToBus(address, "filemanager");
        taldo::test::pumpUntil(
            [this] { return bus.interface()->isServiceRegistered("org.freedesktop.FileManager1").value(); });
        if (!bus.interface()->isServiceRegistered("org.freedesktop.FileManager1").value())
            throw std::runtime_error("the mock file manager did not start (python3-dbusmock)");
        auto add = mockCall("AddMethod");
        // The signature "ass" is an array of strings followed by one string: the URIs to select
        // and a startup id, as the FileManager1 interface defines ShowItems.
        add << QString() << QString("ShowItems") << QString("ass") << QString() << QString();
        const QDBusMessage reply = bus.call(add);
        // QtDBus reports a failed call in the reply and throws nothing, so an error has to be
        // looked for.
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw std::runtime_error(reply.errorMessage().toStdString());
    }
    // The connection goes first, then the mock, then the bus that the mock uses. A process that
    // ignores the polite request for five seconds is killed, and the last wait collects it, so
    // that no QProcess is destroyed while its child still runs.
    ~FileManagerBus()
    {
        QDBusConnection::disconnectFromBus("filemanager");
        for (QProcess *p : {&mock, &daemon}) {
            p->terminate();
            if (!p->waitForFinished(5'000))
                p->kill();
            p->waitForFinished(5'000);
        }
    }

    // Addresses the mock's control interface, which sits on the same object as the file manager it
    // imitates.
    QDBusMessage mockCall(const QString &method)
    {
        return QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                              "org.freedesktop.DBus.Mock", method);
    }

    // The name and first argument of every call the mock received.
    std::vector<std::pair<QString, QStringList>> calls()
    {
        const QDBusMessage reply = bus.call(mockCall("GetCalls"));
        std::vector<std::pair<QString, QStringList>> out;
        if (reply.arguments().isEmpty())
            return out;
        // Each entry is a structure of timestamp, method name and arguments. It must be read in
        // exactly that order and with these types; the timestamp is read only to get past it.
        const auto list = reply.arguments().front().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            quint64 when = 0;
            QString method;
            QVariantList args;
            list.beginStructure();
            list >> when >> method >> args;
            list.endStructure();
            QStringList first;
            // The arguments arrive as variants, and a string array inside one is still marshalled,
            // so it takes qdbus_cast to unpack it. A call without arguments is kept, with an empty
            // list.
            if (!args.isEmpty())
                first = qdbus_cast<QStringList>(args.front());
            out.emplace_back(method, first);
        }
        list.endArray();
        return out;
    }

    QProcess daemon;
    QProcess mock;
    QString address;
    // QDBusConnection has no default constructor, so this holds an unconnected one until the
    // constructor body replaces it.
    QDBusConnection bus{QString()};
};

TEST_F(FitExport, RevealSelectsTheFileInTheFileManager)
{
    std::ofstream(at("ride.fit"), std::ios::binary) << "FIT";
    // Both ways of showing the file are present, so the empty list of opened URLs at the end
    // proves that the file manager is preferred and the fallback is not used as well.
    FileManagerBus files;
    OpenedUrls opened;
    EXPECT_EQ(runtime::syncWait(OutboxRow::reveal(at("ride.fit"), files.bus)), std::nullopt);
    const auto calls = files.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "ShowItems");
    // The file manager gets a file URL of the file itself, not a plain path and not the folder.
    EXPECT_EQ(calls[0].second, QStringList{QUrl::fromLocalFile(QString::fromStdString(at("ride.fit").string())).toString()});
    EXPECT_TRUE(opened.urls.isEmpty());
}

TEST_F(FitExport, RevealWithoutAFileManagerOpensTheFolder)
{
    std::ofstream(at("ride.fit"), std::ios::binary) << "FIT";
    OpenedUrls opened;
    // An unconnected bus stands for a desktop without a file manager. The fallback opens the
    // containing folder, since opening the file's URL would ask for a program that reads it.
    EXPECT_EQ(runtime::syncWait(OutboxRow::reveal(at("ride.fit"), QDBusConnection(QString()))), std::nullopt);
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    EXPECT_EQ(runtime::syncWait(OutboxRow::reveal(at("gone.fit"), QDBusConnection(QString()))),
              (BannerLine{"No se encuentra el archivo FIT de esta actividad.", ChipTone::bad}));
}

// A desktop where nothing answers, neither a file manager on the bus nor a
// handler of folders: the row says so, and where the file is.
TEST_F(FitExport, RevealWhereNothingCanShowTheFolderSaysWhereItIs)
{
    std::ofstream(at("ride.fit"), std::ios::binary) << "FIT";
    // The message names the folder, so the user can still get there by hand.
    EXPECT_EQ(runtime::syncWait(OutboxRow::reveal(at("ride.fit"), QDBusConnection(QString()))),
              (BannerLine{"No se pudo abrir el gestor de archivos. El archivo está en " + dir.path().toStdString() + ".",
                          ChipTone::bad}));
}

TEST(SyncViewRules, LockBannerAndResume)
{
    const std::string rest =
        ". Los envíos quedan en espera hasta que se resuelva en la web. La app sigue funcionando en local.";
    // 402 and 403 have wording of their own and another code, here 500, gets the general one. An
    // account that is not locked has no banner.
    EXPECT_EQ(SyncView::lockBanner(sync::Locked{402}), "Cuenta bloqueada por facturación" + rest);
    EXPECT_EQ(SyncView::lockBanner(sync::Locked{403}), "Cuenta suspendida" + rest);
    EXPECT_EQ(SyncView::lockBanner(sync::Locked{500}), "Cuenta bloqueada" + rest);
    EXPECT_EQ(SyncView::lockBanner(sync::SignedIn{"u", std::nullopt}), std::nullopt);

    // The third field is the network flag. Here the open account is offline and the locked one
    // online, so the checks show that a missing connection does not hide the resume command, and
    // that a connection does not bring it back during a lock.
    const sync::SyncStatusSnapshot in{{}, {}, false, sync::SignedIn{"u", std::nullopt}};
    const sync::SyncStatusSnapshot locked{{}, {}, true, sync::Locked{402}};
    EXPECT_TRUE(SyncView::resumeShown(true, in, true)) << "offline too";
    EXPECT_FALSE(SyncView::resumeShown(true, locked, true));
    EXPECT_FALSE(SyncView::resumeShown(true, in, false));
    EXPECT_FALSE(SyncView::resumeShown(false, in, true));
    EXPECT_FALSE(SyncView::online(in, true)) << "the snapshot's flag wins";
    // With no snapshot yet, the value passed in decides.
    EXPECT_TRUE(SyncView::online(std::nullopt, true));
}

// "Sincronizar ahora" and its spinner, by account, sync under way and network.
TEST(SyncViewRules, SyncButton)
{
    using Button = SyncView::SyncButton;
    // The three expected flags are shown, enabled and spinning. Enabled follows the network and
    // the running sync without regard to the account, so an online guest has an enabled button
    // that is not shown. The spinner needs both an account and a running sync, and goes on when
    // the network drops.
    struct Case {
        const char *name;
        bool signedIn;
        bool syncing;
        bool online;
        Button button;
    };
    for (const Case &c : {Case{"guest", false, false, true, {false, true, false}},
                          Case{"guest while a sync ends", false, true, true, {false, false, false}},
                          Case{"online", true, false, true, {true, true, false}},
                          Case{"offline", true, false, false, {true, false, false}},
                          Case{"syncing", true, true, true, {true, false, true}},
                          Case{"syncing offline", true, true, false, {true, false, true}}})
        EXPECT_EQ(SyncView::syncButton(c.signedIn, c.syncing, c.online), c.button) << c.name;
}

TEST(SyncViewRules, PullGrid)
{
    // The steps fit cells 220 wide with gaps of 12: two need 2 * 220 + 12 = 452 and three need 3 *
    // 220 + 2 * 12 = 684. One pixel less keeps the smaller count, and a width of 0, before any
    // layout, still gives one column.
    for (const auto &[width, columns] : std::vector<std::pair<double, int>>{
             {0, 1}, {150, 1}, {451, 1}, {452, 2}, {683, 2}, {684, 3}, {796, 3}})
        EXPECT_EQ(SyncView::pullColumns(width), columns) << width;
    const core::Instant now = core::Instant::fromUnixSeconds(1e9);
    const sync::SyncStatusSnapshot snapshot{{}, {{"me", now - 120}}, true, sync::SignedOut{}};
    EXPECT_EQ(SyncView::pullValue(snapshot, "me", now), "hace 2 min");
    EXPECT_EQ(SyncView::pullValue(snapshot, "zones", now), "—");
    EXPECT_EQ(SyncView::pullValue(std::nullopt, "me", now), "—");
}

// The screen over a started guest partition: the guest card, rows without
// retry, then a signed-in athlete's blocked items resumed.
class Screen : public AppFixture {};

TEST_F(Screen, GuestThenResumedItems)
{
    AppModel &app = started();
    SyncScreen screen;
    screen.setApp(&app);
    // Before the screen is shown there is no snapshot, and the text for that differs from the one
    // for a queue that was read and is empty.
    EXPECT_EQ(screen.emptyQueueText(), "La cola de envíos no está disponible.");
    EXPECT_TRUE(screen.emptyQueueShown());
    EXPECT_EQ(screen.pullCells().front().toMap().value("value").toString(), "—");
    screen.shown();
    taldo::test::pumpUntil([&] { return screen.model()->snapshot().has_value(); });
    EXPECT_EQ(screen.emptyQueueText(), "No hay envíos pendientes.");
    EXPECT_FALSE(screen.signedIn());
    EXPECT_TRUE(screen.guestShown());
    EXPECT_FALSE(screen.syncShown()) << "a guest has nothing to sync";
    EXPECT_FALSE(screen.spinnerShown());
    EXPECT_FALSE(screen.lockShown());
    EXPECT_FALSE(screen.doneShown());

    store::OutboxItem sent = item(OutboxState::done);
    // Sent items are listed for a day only, so this one takes its times from the test clock; with
    // the default instant it would be too old to show.
    sent.createdAt = sent.updatedAt = clock->wall();
    runtime::syncWait(app.outbox()->enqueue(sent));

    const auto blocked = item(OutboxState::blocked, 3, "Cuenta bloqueada", store::OutboxKind::deletePlanned,
                              R"({"id":"p-1"})");
    runtime::syncWait(app.outbox()->enqueue(blocked));
    // The items went straight into the outbox, not through the screen, so the clock moves on and
    // the loop is pumped until a row appears.
    clock->advance(5s);
    taldo::test::pumpUntil([&] { return !screen.activeRows().isEmpty(); });
    EXPECT_FALSE(screen.emptyQueueShown());
    EXPECT_TRUE(screen.doneShown()) << "the item sent in the last day";
    const QVariantMap row = screen.activeRows().front().toMap();
    EXPECT_EQ(row.value("title").toString(), "Borrar sesión planificada");
    EXPECT_FALSE(row.value("retryShown").toBool()) << "a guest cannot retry";
    EXPECT_FALSE(screen.resumeShown()) << "a guest resumes nothing";

    // The resumed item is sent at once, and the screen refreshes last.
    screen.resumeBlocked();
    // The item may have left the list or changed its chip by the time the screen is read, and
    // either will do. What must not remain is the waiting state.
    taldo::test::pumpUntil([&] {
        const auto rows = screen.activeRows();
        return rows.isEmpty() || rows.front().toMap().value("chip").toMap().value("text").toString() != "En espera";
    });
    // The store is asked as well, because the screen could drop a row without the item having been
    // resumed. The search goes by id, as the sent item is in the outbox too.
    const auto items = runtime::syncWait(app.outbox()->all());
    const auto resumed = std::find_if(items.begin(), items.end(), [&](const auto &i) { return i.id == blocked.id; });
    ASSERT_NE(resumed, items.end());
    EXPECT_NE(resumed->state, OutboxState::blocked);
    screen.hidden();
    // A refresh still scheduled after hiding would come due here.
    clock->advance(5s);
}

// Two uploads look alike on the screen; to a screen reader each one's
// buttons name the ride it sends.
TEST_F(Screen, RideUploadsAreNamedByTheirRides)
{
    AppModel &app = started();
    // Returns the queue item's id, not the ride's, because the screen's rows are keyed by it.
    const auto upload = [&](const std::string &rideId) {
        const std::string payload = R"({"rideId":")" + rideId + R"(","fitPath":"/tmp/x.fit"})";
        auto queued = item(OutboxState::failed, 1, "Error del servidor (503)", store::OutboxKind::uploadRide, payload);
        runtime::syncWait(app.outbox()->enqueue(queued));
        return queued.id;
    };
    const auto held = [&](const std::string &rideId, const std::string &title, std::int64_t startMs) {
        store::RideRecord ride;
        // The parsed id is dereferenced unchecked, so callers must pass a well-formed UUID.
        ride.id = *core::Uuid::parse(rideId);
        ride.athleteId = app.athleteId();
        ride.state = store::RideState::syncPending;
        ride.program.title = title;
        ride.program.kind = "workout";
        ride.startedAtMs = startMs;
        ride.updatedAt = clock->wall();
        runtime::syncWait(app.rides()->upsert(ride));
    };
    const std::int64_t nowMs = static_cast<std::int64_t>(clock->wall().unixSeconds() * 1000);
    // Ride starts are in milliseconds. At 26 hours back, the second ride falls on an earlier day
    // than the first check of the clock, whatever the hour.
    held("6f1c9a52-0d4e-4b8a-9a51-3e2f7c1b0d11", "Umbral 2x20", nowMs - 3 * 3600 * 1000);
    held("7a2d0b63-1e5f-4c9b-8b62-4f3a8d2c1e22", "Rodillo", nowMs - 26 * 3600 * 1000);
    const auto first = upload("6f1c9a52-0d4e-4b8a-9a51-3e2f7c1b0d11");
    const auto second = upload("7a2d0b63-1e5f-4c9b-8b62-4f3a8d2c1e22");
    // No ride is stored under this id, so its row has no title to take.
    const auto unheld = upload("8b3e1c74-2f60-4dac-9c73-5a4b9e3d2f33");

    SyncScreen screen;
    screen.setApp(&app);
    screen.shown();
    std::map<QString, QString> spoken;
    taldo::test::pumpUntil([&] {
        // Starts afresh on each turn, so that rows from an earlier state of the screen do not
        // count towards the three.
        spoken.clear();
        for (const auto &row : screen.activeRows())
            spoken[row.toMap().value("id").toString()] = row.toMap().value("spoken").toString();
        return spoken.size() == 3;
    });
    const auto of = [&](const core::Uuid &id) { return spoken[QString::fromStdString(id.toString())].toStdString(); };
    // The text after the title is left open; the trailing comma proves only that something follows
    // it. An id missing from the map reads as an empty string and fails here.
    EXPECT_TRUE(of(first).starts_with("Subir actividad, Umbral 2x20, ")) << of(first);
    EXPECT_TRUE(of(second).starts_with("Subir actividad, Rodillo, ")) << of(second);
    EXPECT_EQ(of(unheld), "Subir actividad") << "a ride not held here leaves the title alone";
    screen.hidden();
}

} // namespace
} // namespace taldo::app::test

#include "SyncScreenTest.moc"
