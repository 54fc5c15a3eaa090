/*
 * Drives the settings and login screens against a started AppModel and checks both what they show
 * and what ends up stored. The settings tests read the guest's setting table through the sqlite3
 * tool, so they see the database from outside the application. Loads, saves and requests end on
 * the event loop, so a test acts, pumps until the expected state appears and then asserts. The
 * order of the setup matters: a stored sign-in is prepared before started(), and the server's
 * answers before the request that needs them.
 */
#include "app/models/AppFixture.h"

#include "app/screens/account/LoginScreen.h"
#include "app/screens/account/SettingsScreen.h"
#include "core/support/RecordCoding.h"
#include "store/Database.h"
#include "store/SettingsRepository.h"
#include "support/HangGuard.h"

#include <QProcess>

namespace taldo::app::test {
namespace {

// The setting rows of a partition, "key=value" each, as the sqlite3 tool reads them.
std::vector<std::string> rows(const fs::path &database)
{
    // A separate process sees only what has been committed to the file, so a row returned here is
    // really stored and not just held by a screen. The sort by key gives each row a fixed
    // position, which lets the tests index the result.
    QProcess sqlite;
    sqlite.start("sqlite3", {QString::fromStdString(database.string()), "SELECT key || '=' || value FROM setting ORDER BY key;"});
    // waitForFinished() is also false when the tool could not be started. ASSERT macros need a
    // void function, so the failure is recorded by hand and an empty list goes back to the caller.
    if (!sqlite.waitForFinished(taldo::test::hangGuardMs) || sqlite.exitCode() != 0) {
        ADD_FAILURE() << "sqlite3 did not run: " << sqlite.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::string> out;
    // The tool ends each row with a newline; skipping empty parts drops the piece after the last
    // one, so an empty table gives an empty list and not one blank row.
    for (const auto &line : QString::fromUtf8(sqlite.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        out.push_back(line.toStdString());
    return out;
}

// Returns void because the ASSERT macros return without a value; a failed one leaves this helper,
// not the test that called it.
void sqliteExec(const fs::path &database, const QString &sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {QString::fromStdString(database.string()), sql});
    ASSERT_TRUE(sqlite.waitForFinished(taldo::test::hangGuardMs));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

// Everything read through database() and rideRows() comes from the guest's partition, whoever is
// signed in at that moment.
class Settings : public AppFixture {
protected:
    std::unique_ptr<SettingsScreen> loadedScreen(AppModel &app)
    {
        auto screen = std::make_unique<SettingsScreen>();
        screen->setApp(&app);
        screen->load();
        // load() only starts the reading; the screen's getters are compared with stored values
        // only after loaded() turns true.
        taldo::test::pumpUntil([&] { return screen->loaded(); });
        return screen;
    }
    fs::path database() const { return store::Paths::database("guest"); }
    std::vector<std::string> rideRows() const
    {
        std::vector<std::string> out;
        // Other settings share the table. Keeping just these two prefixes makes the size of the
        // result a count of preference rows, so a key such as "lastPull.me" cannot upset the waits
        // on 1, 2, 3 and 4 rows.
        for (auto &row : rows(database()))
            if (row.starts_with("ride.") || row.starts_with("retention."))
                out.push_back(row);
        return out;
    }
};

// Both screens load before the first edit, so each holds its own copy of the preferences. If an
// edit wrote the whole copy, the sheet would put back the audio value it loaded earlier.
TEST_F(Settings, EachEditWritesItsRowOnly)
{
    AppModel &app = started();
    auto window = loadedScreen(app);
    auto sheet = loadedScreen(app);
    EXPECT_TRUE(rideRows().empty()) << "a load writes nothing";
    EXPECT_EQ(window->maxEffortText(), "40 %");
    EXPECT_EQ(window->retentionText(), "30 días");

    window->setAudio(false);
    taldo::test::pumpUntil([&] { return rideRows().size() == 1; });
    EXPECT_EQ(rideRows(), std::vector<std::string>{"ride.audio=false"});

    // The other window still holds the audio it loaded: its edit of the
    // retention writes that row only.
    sheet->stepRetention(-1);
    // One step down from the default of 30 days gives 29. "retention.days" sorts before
    // "ride.audio", so the new row comes first.
    taldo::test::pumpUntil([&] { return rideRows().size() == 2; });
    EXPECT_EQ(rideRows(), (std::vector<std::string>{"retention.days=29", "ride.audio=false"}));

    // The mode switch brings its own value: the text goes from "40 %" to "20.0 %", and mode and
    // value are stored together as one JSON row. The reset of the shortcuts comes before the wait,
    // so exactly three rows means that it added none.
    window->setMaxEffortMode(1);
    EXPECT_EQ(window->maxEffortText(), "20.0 %");
    window->resetShortcuts();
    taldo::test::pumpUntil([&] { return rideRows().size() == 3; });
    EXPECT_EQ(rideRows()[2], R"(ride.maxEffortMode={"mode":"sim","value":20})");
    window->setShortcut("lap", "");
    // "ride.shortcuts" sorts after the audio and effort rows, which puts the fourth row at index
    // 3.
    taldo::test::pumpUntil([&] { return rideRows().size() == 4; });
    EXPECT_TRUE(rideRows()[3].starts_with("ride.shortcuts=")) << rideRows()[3];
}

// Signing in names the athlete before the partition opens: the screen reads
// that athlete's rows once it is open, and edits go there.
TEST_F(Settings, ASignInLoadsTheNewAthletesRows)
{
    AppModel &app = started();
    auto window = loadedScreen(app);
    EXPECT_EQ(window->retentionText(), "30 días");
    {
        // SQLite creates a missing database file but no missing folders, so the directories are
        // made first. The inner scope ends the Database object before the sign-in turns to the
        // same partition.
        fs::create_directories(store::Paths::ridesDirectory("u-1"));
        const store::Database other(store::Paths::database("u-1"));
        runtime::syncWait(store::SettingsRepository(other).set("retention.days", std::int64_t(60)));
    }
    verifyAnswers();
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org", "123456")), std::nullopt);
    // loaded() may still be true from the guest's load, so the wait also asks for the 60 days that
    // only the new athlete's table holds.
    taldo::test::pumpUntil([&] { return window->loaded() && window->retentionText() == "60 días"; });
    EXPECT_EQ(window->retentionText(), "60 días");
}

// Started with an override that the athlete then removes: reloading the
// screen shows the running address but stores nothing.
TEST_F(Settings, LoadingNeverStoresAnEndpoint)
{
    AppModel &app = started();
    // The case needs an override in the defaults at launch; without one, the removal below would
    // prove nothing.
    ASSERT_TRUE(defaults->contains("taldo.apiBase"));
    auto screen = loadedScreen(app);
    screen->editApiBase("");
    EXPECT_FALSE(defaults->contains("taldo.apiBase"));
    screen->load();
    taldo::test::pumpUntil([&] { return screen->loaded(); });
    EXPECT_EQ(screen->apiBase().toStdString(), app.config().apiBase.text());
    EXPECT_FALSE(defaults->contains("taldo.apiBase"));
    EXPECT_TRUE(screen->restartNeeded()) << "the next launch uses the built-in address";
    EXPECT_EQ(screen->restartChip(),
              (QVariantMap{{"shown", true}, {"text", "Requiere reiniciar"}, {"tone", int(design::ChipTone::warn)}}));
    // The space at the end must not make the address count as a different one: the text still
    // matches the address in use, so no restart is asked for.
    screen->editApiBase(QString::fromStdString(app.config().apiBase.text() + " "));
    EXPECT_FALSE(screen->restartChip().value("shown").toBool()) << "the running address stored again";
}

// The setting table refuses writes: the failed save is logged.
TEST_F(Settings, AFailedSaveIsLogged)
{
    AppModel &app = started();
    auto screen = loadedScreen(app);
    // RAISE(ABORT) makes each insert into the table fail while reads go on working. The trigger is
    // added after the screen has loaded, so it affects only the save that follows.
    sqliteExec(database(), "CREATE TRIGGER readOnly BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'solo lectura'); END;");
    taldo::test::LogCapture log;
    screen->setAudio(false);
    taldo::test::pumpUntil([&] { return log.contains("preferences not saved"); });
    // The wait looks for the text anywhere in a message; this check also wants it at the start of
    // one in the "app" category, followed by a colon.
    const auto lines = log.messages("app");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.starts_with("preferences not saved: "); }));
    EXPECT_FALSE(screen->audio()) << "the screen keeps the edit";
}

TEST_F(Settings, AccountDuringARide)
{
    AppModel &app = started();
    auto screen = loadedScreen(app);
    EXPECT_EQ(screen->accountText(), "Sin cuenta");
    EXPECT_TRUE(screen->signedOut());
    EXPECT_FALSE(screen->lockedChip().value("shown").toBool());
    EXPECT_TRUE(screen->accountEnabled());
    EXPECT_FALSE(screen->accountNoteShown());
    // The route is moved away from home first, so a sign-in that went ahead in spite of the
    // recording would show as a change of route.
    app.setRoute(Route::settings);
    screen->setRecording(true);
    EXPECT_EQ(screen->accountNote(), "Termina el entrenamiento antes de iniciar sesión.");
    EXPECT_TRUE(screen->accountNoteShown());
    EXPECT_FALSE(screen->accountEnabled());
    screen->signIn();
    EXPECT_EQ(app.route(), Route::settings) << "nothing happens while recording";
    // An invalid QVariant takes back the recording state set by hand, and the account row is
    // enabled again.
    screen->setRecording(QVariant());
    EXPECT_TRUE(screen->accountEnabled());
    screen->signIn();
    EXPECT_EQ(app.route(), Route::home);
    EXPECT_FALSE(app.isGuest());
}

// A ride on screen holds the account whether it records yet or not: the
// app model would only put a sign-out off to the ride's end, so the row
// says so and offers no button that seems to do nothing. Each state of the
// ride host tells the row at once.
TEST_F(Settings, SignOutWaitsForAnyRideOnScreen)
{
    // Has to come before started(), so that the application finds the athlete already signed in
    // when it starts.
    signedInBefore();
    AppModel &app = started();
    auto screen = loadedScreen(app);
    ASSERT_FALSE(screen->signedOut());
    ASSERT_TRUE(screen->accountEnabled());
    struct Case {
        const char *ride;
        bool core, starting, recording;
    };
    for (const Case &c : {Case{"being started", false, true, false}, Case{"attached, not started", true, false, false},
                          Case{"running or paused", true, false, true}}) {
        SCOPED_TRACE(c.ride);
        // A new spy for each case counts from zero, so a signal from an earlier case cannot
        // satisfy the check.
        QSignalSpy told(screen.get(), &SettingsScreen::viewChanged);
        host.starting = c.starting;
        emit host.isStartingChanged();
        // The flag is set before attach(), so whatever attach() sets off already finds the case's
        // full state.
        host.recording = c.recording;
        host.attach(c.core);
        EXPECT_GE(told.count(), 1);
        EXPECT_FALSE(screen->accountEnabled());
        EXPECT_TRUE(screen->accountNoteShown());
        EXPECT_EQ(screen->accountNote(), "Termina el entrenamiento antes de cerrar sesión.");
        screen->signOut();
        // There is no event to wait for when nothing should happen. A few rounds of Qt events and
        // pending tasks give a sign-out that had been started the time to show.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
        EXPECT_FALSE(screen->signedOut()) << "nothing happens while the ride is on";

        // All three parts of the ride state go back to none, so the next case does not inherit
        // them.
        host.starting = false;
        host.recording = false;
        host.attach(false);
        emit host.isStartingChanged();
        EXPECT_TRUE(screen->accountEnabled()) << "the ride ended";
        EXPECT_FALSE(screen->accountNoteShown());
    }
    // Signed out once the guest's partition is open and read.
    screen->signOut();
    taldo::test::pumpUntil([&] { return app.athleteId() == store::Paths::guest && screen->loaded(); });
    EXPECT_TRUE(screen->signedOut());
}

class Login : public AppFixture {};

TEST_F(Login, StepsAndFailures)
{
    // The first request for a code is refused with 429 and the second is accepted, so one test
    // passes through both the failure and the code step.
    server.route("POST", "/sb/auth/v1/otp", std::vector<Reply>{Reply::json(429, R"({"msg":"Demasiados intentos"})"),
                                                                Reply::json(200, "{}")});
    verifyAnswers();
    AppModel &app = started();
    LoginScreen login;
    login.setApp(&app);
    login.setEmail(" ana@correo.es ");
    EXPECT_TRUE(login.sendEnabled());
    EXPECT_TRUE(login.guestEnabled());
    login.sendCode();
    // busy() is already true when sendCode() returns, before any event is handled. That is why a
    // false value right after signIn(), further down, shows that no request was started.
    EXPECT_TRUE(login.busy());
    EXPECT_EQ(login.sendTitle(), "Enviando…");
    EXPECT_FALSE(login.guestEnabled()) << "not while a request is in flight";
    taldo::test::pumpUntil([&] { return !login.busy(); });
    EXPECT_FALSE(login.codeSent());
    EXPECT_FALSE(login.error().isEmpty());
    EXPECT_TRUE(login.errorShown());
    EXPECT_TRUE(login.guestEnabled());

    login.sendCode();
    taldo::test::pumpUntil([&] { return !login.busy(); });
    EXPECT_TRUE(login.codeSent());
    EXPECT_TRUE(login.error().isEmpty());
    EXPECT_EQ(login.hint(), "Te enviamos un código a ana@correo.es.");

    // Only the digits are kept: "12 34-5" becomes "12345", one short of the six that enable the
    // sign-in.
    login.setCode("12 34-5");
    EXPECT_EQ(login.code(), "12345");
    EXPECT_FALSE(login.signInEnabled());
    login.signIn();
    EXPECT_FALSE(login.busy()) << "five digits send nothing";
    login.changeEmail();
    EXPECT_FALSE(login.codeSent());
    EXPECT_EQ(login.code(), "");
    // The field keeps the blanks as typed, although the hint above shows the address without them.
    EXPECT_EQ(login.email(), " ana@correo.es ");

    login.sendCode();
    EXPECT_FALSE(login.errorShown()) << "a new request clears the failure";
    taldo::test::pumpUntil([&] { return !login.busy(); });
    EXPECT_TRUE(login.changeEmailEnabled());
    // These are Arabic-Indic digits. They are turned into ASCII 1 to 6, and the body of the verify
    // request is checked for that form below.
    login.setCode("١٢٣٤٥٦");
    EXPECT_EQ(login.code(), "123456");
    login.signIn();
    EXPECT_FALSE(login.changeEmailEnabled()) << "not while the code is verified";
    EXPECT_FALSE(login.guestEnabled());
    taldo::test::pumpUntil([&] { return !login.busy(); });
    EXPECT_TRUE(login.error().isEmpty()) << login.error().toStdString();
    EXPECT_TRUE(std::holds_alternative<sync::SignedIn>(app.authState()));
    const auto requests = server.requests();
    const auto verify = std::find_if(requests.begin(), requests.end(),
                                     [](const auto &r) { return r.path() == "/sb/auth/v1/verify"; });
    // Ends the test when no verify request was made, because the next line dereferences the
    // iterator.
    ASSERT_NE(verify, requests.end());
    EXPECT_TRUE(verify->body.contains("\"123456\"")) << verify->body.toStdString();
}

} // namespace
} // namespace taldo::app::test
