/*
 * Checks start-up, the notifying fields, the quit guard and the health check of the app model. A
 * model from `make()` has read its user defaults but opened nothing; `started()` also runs
 * start-up, which opens a partition and fills the repositories. The fixture's members feed the
 * environment of the next model, so a test sets them before it builds one. Loops over cases build
 * a new model each time, and where a partition is open they drop it before the next case.
 */
#include "AppFixture.h"

#include "core/support/RecordCoding.h"
#include "design/BuildInfo.h"
#include "store/SettingsRepository.h"

#include <QFile>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

std::size_t countOf(const std::vector<std::string> &lines, const std::string &line)
{
    // `std::count` gives a signed number; the cast lets the tests compare it with 1u without
    // mixing signs.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

using StartUp = AppFixture;

// Simulation is on for TALDO_SIMULATE "1" alone, else as the user default says.
TEST_F(StartUp, SimulationModeFromTheVariableOrTheDefault)
{
    struct Case {
        std::optional<std::string> variable;
        bool stored;
        bool simulated;
    };
    // The second case shows that "0" doesn't switch simulation off: it isn't "1", so the stored
    // true decides. In the third, "true" counts for nothing and the stored false stands.
    for (const Case &c : {Case{"1", false, true}, Case{"0", true, true}, Case{"true", false, false},
                          Case{std::nullopt, true, true}, Case{std::nullopt, false, false}}) {
        simulateVariable = c.variable;
        defaults->setValue("taldo.simulate", c.stored);
        // `make()` reads `simulateVariable` and the default anew, and the model of the case before
        // goes away once the new one is built.
        EXPECT_EQ(make().isSimulated(), c.simulated) << c.variable.value_or("(unset)") << " " << c.stored;
    }
}

TEST_F(StartUp, ConstructionTouchesNoPartition)
{
    defaults->setValue("taldo.route", "results");
    AppModel &app = make();
    EXPECT_EQ(app.route(), Route::results);
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_EQ(app.theme(), design::Theme::obsidiana);
    // Joined with "or", so a single repository that exists too early fails the line.
    EXPECT_FALSE(app.db() || app.settings() || app.rides() || app.cache() || app.library() || app.outbox());
    EXPECT_FALSE(app.isStarted());
    EXPECT_FALSE(app.syncStatus());
    EXPECT_FALSE(app.pull());
    EXPECT_FALSE(fs::exists(partition("guest")));
    EXPECT_TRUE(server.requests().empty());
}

// As a guest: the guest folder with its rides folder and database, the log
// lines, no request; a second start waits for the first and runs nothing.
TEST_F(StartUp, AsGuestOnce)
{
    taldo::test::LogCapture log;
    AppModel &app = make();
    QSignalSpy started(&app, &AppModel::isStartedChanged);
    auto first = app.start();
    // Called before the first has been waited for, while the third call below comes after the end
    // of start-up. Both have to finish without repeating any of it.
    auto second = app.start();
    runtime::syncWait(std::move(first));
    runtime::syncWait(std::move(second));
    runtime::syncWait(app.start());

    EXPECT_TRUE(app.isStarted());
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(fs::is_directory(partition("guest") / "rides"));
    EXPECT_TRUE(fs::exists(partition("guest") / "taldo-trainer.sqlite"));
    EXPECT_TRUE(app.db() && app.settings() && app.rides() && app.cache() && app.library() && app.outbox());
    EXPECT_TRUE(app.pull() && app.syncStatus());
    EXPECT_TRUE(std::holds_alternative<sync::SignedOut>(app.authState()));
    EXPECT_FALSE(app.isGuest()) << "nobody chose to work as a guest yet";
    const auto lines = log.messages("app");
    // Counted rather than searched for: a start-up that ran again would leave the same line twice.
    EXPECT_EQ(countOf(lines, "start (simulated: 0)"), 1u);
    EXPECT_EQ(countOf(lines, "partition open (guest)"), 1u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(StartUp, SignedInOpensTheAthletesPartition)
{
    signedInBefore();
    defaults->setValue("taldo.startAsGuest", true);
    taldo::test::LogCapture log;
    AppModel &app = started();
    EXPECT_EQ(app.athleteId(), "u-1");
    EXPECT_FALSE(app.isGuest()) << "the guest default counts only while signed out";
    EXPECT_TRUE(fs::exists(partition("u-1") / "taldo-trainer.sqlite"));
    // The guest's folder must not appear even for a moment's detour: start-up goes straight to the
    // athlete's partition.
    EXPECT_FALSE(fs::exists(partition("guest")));
    EXPECT_EQ(countOf(log.messages("app"), "partition open (athlete)"), 1u);
}

TEST_F(StartUp, GuestChoiceSurvivesTheLaunch)
{
    defaults->setValue("taldo.startAsGuest", true);
    EXPECT_TRUE(started().isGuest());
}

// A file where the athlete's folder should be: a bad banner, no partition,
// and the application goes on.
TEST_F(StartUp, UnopenableDatabase)
{
    // Only the parent is created, which leaves the partition's own name free for the file that
    // blocks it.
    fs::create_directories(partition("guest").parent_path());
    QFile blocker(QString::fromStdString(partition("guest").string()));
    // Without the blocking file the database would open and the checks below would test nothing,
    // so the test stops here if it can't be made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    taldo::test::LogCapture log;
    AppModel &app = started();
    EXPECT_TRUE(app.isStarted());
    EXPECT_FALSE(app.db() || app.settings());
    ASSERT_TRUE(app.banner());
    EXPECT_EQ(app.banner()->text, "No se pudo abrir la base de datos local.");
    EXPECT_EQ(app.banner()->tone, design::ChipTone::bad);
    bool logged = false;
    // Only the start of the line is compared, as the rest depends on the error.
    for (const auto &line : log.messages("app"))
        logged = logged || line.starts_with("database open failed: ");
    EXPECT_TRUE(logged);
}

// The stored theme is applied when the partition opens; anything but the
// three names gives obsidiana.
TEST_F(StartUp, StoredTheme)
{
    // The first of each pair is JSON text, hence the inner quotes. "dark" is a string but no theme
    // name, and 5 isn't a string at all; both have to fall back instead of failing start-up.
    const std::vector<std::pair<std::string, design::Theme>> cases{
        {R"("sal")", design::Theme::sal}, {R"("system")", design::Theme::system},
        {R"("dark")", design::Theme::obsidiana}, {"5", design::Theme::obsidiana}};
    for (const auto &[stored, theme] : cases) {
        {
            // The inner block closes this connection before the model opens the same file.
            store::Database db(store::Paths::database("guest"));
            runtime::syncWait(store::SettingsRepository(db).set("ui.theme", core::json::parse(stored)));
        }
        EXPECT_EQ(started().theme(), theme) << stored;
        // Drops the model before the next case writes the setting through a connection of its own.
        model.reset();
    }
}

TEST_F(StartUp, LowDiskSpace)
{
    // The limit is 200,000,000 bytes and itself counts as enough. One byte less is shown as 199
    // MB, since the division by a million cuts off and doesn't round up to 200. Free space that
    // can't be told gives no warning.
    const std::vector<std::pair<std::optional<std::uintmax_t>, std::optional<std::string>>> cases{
        {199'999'999, "Queda poco espacio en disco: 199 MB."},
        {200'000'000, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto &[bytes, banner] : cases) {
        freeBytes = bytes;
        // A capture for each case, so lines from the case before aren't counted.
        taldo::test::LogCapture log;
        AppModel &app = started();
        EXPECT_EQ(app.banner() ? std::optional(app.banner()->text) : std::nullopt, banner);
        if (banner) {
            EXPECT_EQ(app.banner()->tone, design::ChipTone::warn);
        }
        EXPECT_EQ(countOf(log.messages("app"), "low disk space: 199 MB"), banner ? 1u : 0u);
        model.reset();
    }
}

using Fields = AppFixture;

// Value fields notify only on a change; the banner and the partition
// fields on every assignment.
TEST_F(Fields, NotifyRule)
{
    AppModel &app = make();
    QSignalSpy route(&app, &AppModel::routeChanged);
    QSignalSpy peek(&app, &AppModel::sidebarPeekChanged);
    QSignalSpy launch(&app, &AppModel::pendingLaunchChanged);
    QSignalSpy ride(&app, &AppModel::selectedRideIdChanged);
    QSignalSpy banner(&app, &AppModel::bannerChanged);

    app.setRoute(Route::home);
    app.setRoute(Route::plan);
    app.setRoute(Route::plan);
    // Home is the route from the beginning and the second plan changes nothing, which leaves one
    // notification.
    EXPECT_EQ(route.count(), 1);

    app.setSidebarPeek(false);
    app.setSidebarPeek(true);
    EXPECT_EQ(peek.count(), 1);

    WorkoutLaunch a{};
    app.setPendingLaunch(std::nullopt);
    app.setPendingLaunch(a);
    app.setPendingLaunch(a);
    a.revision = 2;
    app.setPendingLaunch(a);
    app.setPendingLaunch(std::nullopt);
    // Empty to empty is no change, `a` is the first, the same `a` again is none, revision 2 is the
    // second and clearing it the third. So a launch that differs only in its revision still
    // notifies.
    EXPECT_EQ(launch.count(), 3);

    const auto id = core::Uuid::parse("8B2C2D4E-6A8F-4C41-9A55-0E4F7B1C2D3E");
    app.setSelectedRideId(id);
    app.setSelectedRideId(id);
    EXPECT_EQ(ride.count(), 1);

    const BannerLine line{"Sin conexión: la app sigue funcionando en local", design::ChipTone::warn};
    app.setBanner(line);
    app.setBanner(line);
    app.setBanner(std::nullopt);
    EXPECT_EQ(banner.count(), 3);
}

TEST_F(Fields, ThemeIsStoredEvenWhenUnchanged)
{
    AppModel &app = started();
    QSignalSpy theme(&app, &AppModel::themeChanged);
    // Obsidiana is already the theme, so no signal comes, but the choice still has to reach the
    // settings.
    runtime::syncWait(app.setTheme(design::Theme::obsidiana));
    EXPECT_EQ(theme.count(), 0);
    EXPECT_EQ(runtime::syncWait(app.settings()->get<std::string>("ui.theme", "")), "obsidiana");
    runtime::syncWait(app.setTheme(design::Theme::sal));
    EXPECT_EQ(theme.count(), 1);
    EXPECT_EQ(runtime::syncWait(app.settings()->get<std::string>("ui.theme", "")), "sal");
}

TEST_F(Fields, ThemeWithoutPartitionIsForThisRunOnly)
{
    AppModel &app = make();
    // Nothing has been started, so there are no settings to write to: the field changes, and no
    // folder is created for it.
    runtime::syncWait(app.setTheme(design::Theme::sal));
    EXPECT_EQ(app.theme(), design::Theme::sal);
    EXPECT_FALSE(fs::exists(partition("guest")));
}

TEST_F(Fields, SidebarCollapsesOnlyOnTheRideScreenDuringARide)
{
    AppModel &app = make();
    QSignalSpy collapsed(&app, &AppModel::sidebarCollapsedChanged);
    app.setRoute(Route::workout);
    EXPECT_FALSE(app.sidebarCollapsed()) << "no ride attached";
    host.attach(true);
    EXPECT_TRUE(app.sidebarCollapsed());
    app.setSidebarPeek(true);
    EXPECT_FALSE(app.sidebarCollapsed());
    app.setSidebarPeek(false);
    app.setRoute(Route::plan);
    EXPECT_FALSE(app.sidebarCollapsed());
    // The first route change doesn't count, as no ride is attached. The four are: ride attached,
    // peek on, peek off, and leaving the ride screen.
    EXPECT_EQ(collapsed.count(), 4);
}

// Quitting or closing during a ride: refused, with the banner (shown again
// each time) and the alert sound; after the ride, allowed.
TEST_F(Fields, QuitGuard)
{
    AppModel &app = make();
    EXPECT_TRUE(app.allowQuit());
    EXPECT_EQ(alerts, 0);
    host.attach(true);
    QSignalSpy banner(&app, &AppModel::bannerChanged);
    EXPECT_FALSE(app.allowQuit());
    EXPECT_FALSE(app.allowQuit());
    EXPECT_EQ(alerts, 2);
    // The same line is set twice and notifies twice, which is what shows it again to someone who
    // had closed it.
    EXPECT_EQ(banner.count(), 2);
    EXPECT_EQ(app.banner(), (BannerLine{"Termina el entrenamiento antes de salir.", design::ChipTone::warn}));
    host.attach(false);
    EXPECT_TRUE(app.allowQuit());
}

TEST(Health, HashesMatch)
{
    const std::string local = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    EXPECT_TRUE(AppModel::hashesMatch("0123456789ABCDEF", local)) << "case ignored, prefix accepted";
    // The arguments are swapped here: either side may be the shortened one, down to 12 characters.
    EXPECT_TRUE(AppModel::hashesMatch(local, "0123456789ab"));
    EXPECT_TRUE(AppModel::hashesMatch("0123456789ab", "0123456789AB"));
    EXPECT_FALSE(AppModel::hashesMatch("0123456789a", "0123456789a")) << "11 characters match nothing";
    // As long as the accepted prefix above, but the first character differs.
    EXPECT_FALSE(AppModel::hashesMatch("1123456789abcdef", local));
    EXPECT_FALSE(AppModel::hashesMatch("", ""));
}

using HealthCheck = AppFixture;

TEST_F(HealthCheck, ServerHashAgainstTheBuilds)
{
    // The check needs no partition, so the model isn't started.
    AppModel &app = make();
    server.route("GET", "/api/health", Reply::json(200, R"({"schema_hash":"ABCDEF0123456789","status":"ok"})"));
    const auto health = runtime::syncWait(app.healthCheck());
    EXPECT_EQ(health.schemaHash, "ABCDEF0123456789");
    const std::string local = design::BuildInfo::contractHash();
    // A build may carry no hash of its own. Then there is nothing to compare, and the result is
    // empty rather than false, so the expected value is worked out here instead of being fixed.
    EXPECT_EQ(health.matches, local.empty() ? std::nullopt : std::optional(AppModel::hashesMatch(*health.schemaHash, local)));

    server.route("GET", "/api/health", Reply::json(503, R"({"title":"down"})"));
    // A failed request gives an empty result, with nothing kept from the good answer before it.
    EXPECT_EQ(runtime::syncWait(app.healthCheck()), AppModel::Health{});
}

} // namespace
} // namespace taldo::app::test
