/*
 * Checks how signing in, signing out and the guest choice move the app model between the guest's
 * partition and an athlete's, and how a ride holds such a switch back. The tests script the
 * loopback server, the stored secrets or the ride host, call the model and read its state, its
 * banner and the count of `dbChanged`. Stored tokens have to be in place before start-up, because
 * that is when they are picked up. Tests that need an open partition use `started()`; those that
 * don't, or that overlap start-up, begin with `make()`.
 */
#include "AppFixture.h"

#include <algorithm>

namespace taldo::app::test {
namespace {

using Account = AppFixture;

TEST_F(Account, CodeRequestIsTrimmedAndOfflineIsWorded)
{
    AppModel &app = started();
    // Routing the same path again further down replaces this answer, so one test goes through
    // success, a lost connection and a refusal.
    server.route("POST", "/sb/auth/v1/otp", Reply::json(200, "{}"));
    EXPECT_EQ(runtime::syncWait(app.requestCode(" ana@example.org\n")), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body.contains(R"("email":"ana@example.org")"));

    // The server reads the request but sends no HTTP answer, so there is no status to report: the
    // problem carries 0 and the app's own text.
    server.route("POST", "/sb/auth/v1/otp", Reply::resetting(Reply::Reset::afterReading));
    const auto offline = runtime::syncWait(app.requestCode("ana@example.org"));
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->status, 0);
    EXPECT_EQ(offline->title, "Sin conexión. Inténtalo de nuevo.");

    server.route("POST", "/sb/auth/v1/otp", Reply::json(429, R"({"msg":"too many"})"));
    const auto refused = runtime::syncWait(app.requestCode("ana@example.org"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429) << "a server refusal comes back as it is";
}

// A good code: the guest partition closes, the athlete's opens, the
// expiry banner goes and the guest choice is forgotten.
TEST_F(Account, SignInSwitchesToTheAthlete)
{
    defaults->setValue("taldo.startAsGuest", true);
    AppModel &app = started();
    ASSERT_TRUE(app.isGuest());
    app.setBanner(BannerLine{"Sesión expirada: inicia sesión de nuevo.", design::ChipTone::warn});
    verifyAnswers();
    // Set up after start-up, so that opening the guest's partition isn't counted.
    QSignalSpy db(&app, &AppModel::dbChanged);
    // Both arguments carry stray white space. The check below looks for the code directly between
    // its quotes, so an untrimmed one would not be found.
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org ", " 123456\n")), std::nullopt);
    // The athlete's partition may already be pulling: the code went out in one of the requests.
    const auto requests = server.requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                            [](const auto &r) { return r.body.contains(R"("token":"123456")"); }));
    EXPECT_EQ(app.athleteId(), "u-1");
    EXPECT_EQ(app.authState(), sync::AuthState(sync::SignedIn{"u-1", "ana@example.org"}));
    EXPECT_FALSE(app.isGuest());
    EXPECT_FALSE(defaults->contains("taldo.startAsGuest"));
    EXPECT_FALSE(app.banner());
    EXPECT_EQ(db.count(), 2) << "closed, then the athlete's opened";
    EXPECT_TRUE(fs::exists(partition("u-1") / "taldo-trainer.sqlite"));
}

TEST_F(Account, RefusedCodeChangesNothing)
{
    AppModel &app = started();
    server.route("POST", "/sb/auth/v1/verify", Reply::json(403, R"({"msg":"Token has expired or is invalid"})"));
    // A successful sign-in removes the banner, so one is set here to see that a refused one leaves
    // it.
    app.setBanner(BannerLine{"Sin conexión: la app sigue funcionando en local", design::ChipTone::warn});
    QSignalSpy db(&app, &AppModel::dbChanged);
    const auto problem = runtime::syncWait(app.signIn("ana@example.org", "000000"));
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status, 403);
    EXPECT_EQ(db.count(), 0);
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_TRUE(app.banner());
}

// Opens and closes run one at a time, in call order: a sign-in during
// start-up's open leaves the athlete's partition only.
TEST_F(Account, SignInDuringStartUp)
{
    taldo::test::LogCapture log;
    verifyAnswers();
    AppModel &app = make();
    auto starting = app.start();
    // Pumps only until `auth()` is there, not until `start()` ends, so that the sign-in can
    // overlap the opening of the guest's partition.
    taldo::test::pumpUntil([&] { return app.auth() != nullptr; });
    auto signingIn = app.signIn("ana@example.org", "123456");
    runtime::syncWait(std::move(starting));
    EXPECT_EQ(runtime::syncWait(std::move(signingIn)), std::nullopt);
    EXPECT_EQ(app.athleteId(), "u-1");
    ASSERT_TRUE(app.db());
    const auto lines = log.messages("app");
    std::vector<std::string> opens;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(opens),
                 [](const std::string &l) { return l.starts_with("partition open"); });
    // The whole list is compared: a swapped order or a second opening of either partition fails
    // too.
    EXPECT_EQ(opens, (std::vector<std::string>{"partition open (guest)", "partition open (athlete)"}));
}

TEST_F(Account, GuestAndLogin)
{
    AppModel &app = started();
    QSignalSpy db(&app, &AppModel::dbChanged);
    // Start-up has already opened the guest's partition without anyone choosing it. This call adds
    // the choice and its stored default, nothing more.
    runtime::syncWait(app.continueAsGuest());
    EXPECT_TRUE(app.isGuest());
    EXPECT_TRUE(defaults->value("taldo.startAsGuest").toBool());
    EXPECT_EQ(db.count(), 0) << "the guest partition was open already";

    app.showLogin();
    EXPECT_FALSE(app.isGuest());
    EXPECT_FALSE(defaults->contains("taldo.startAsGuest"));
    EXPECT_TRUE(app.db()) << "the partition stays open behind the login screen";
}

TEST_F(Account, SignOutOpensTheGuestPartition)
{
    // Has to come before `started()`: start-up reads these tokens, and without them it would open
    // the guest's partition.
    signedInBefore();
    AppModel &app = started();
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    app.setRoute(Route::sync);
    app.setBanner(BannerLine{"Cuenta bloqueada: la app sigue funcionando en local.", design::ChipTone::warn});
    runtime::syncWait(app.signOut());
    EXPECT_EQ(app.authState(), sync::AuthState(sync::SignedOut{}));
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_EQ(app.route(), Route::home);
    EXPECT_FALSE(app.banner());
    EXPECT_TRUE(fs::exists(partition("guest") / "taldo-trainer.sqlite"));
    // Tokens left behind would sign the athlete in again at the next start.
    EXPECT_FALSE(runtime::syncWait(secrets->read("auth.tokens")));
}

// Signing out during a ride would close the ride's database under it: it
// waits for the end of the ride, then happens without a banner.
TEST_F(Account, SignOutDuringARideWaitsForItsEnd)
{
    signedInBefore();
    AppModel &app = started();
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    host.attach(true);
    // The task ends although the sign-out is put off; if it waited for the ride, this line would
    // never return, as the ride is detached only further down.
    runtime::syncWait(app.signOut());
    EXPECT_EQ(app.athleteId(), "u-1");
    EXPECT_TRUE(app.db());
    EXPECT_TRUE(std::holds_alternative<sync::SignedIn>(app.authState()));
    // False even though a sign-out is waiting, so this field can't be used to ask whether the
    // athlete's own sign-out is still due.
    EXPECT_FALSE(app.pendingSignOut()) << "not an expiry";

    runtime::syncWait(app.signOutIfPending());
    EXPECT_EQ(app.athleteId(), "u-1") << "the ride is still attached";

    host.attach(false);
    runtime::syncWait(app.signOutIfPending());
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_EQ(app.authState(), sync::AuthState(sync::SignedOut{}));
    EXPECT_FALSE(app.banner());

    runtime::syncWait(app.signOutIfPending());
    EXPECT_EQ(app.athleteId(), "guest") << "done once";
}

TEST_F(Account, LoginScreenWaitsForTheRide)
{
    defaults->setValue("taldo.startAsGuest", true);
    AppModel &app = started();
    // There is no core yet: a ride that is merely starting is enough to hold the login screen
    // back.
    host.starting = true;
    app.showLogin();
    EXPECT_TRUE(app.isGuest());
    host.starting = false;
    app.showLogin();
    EXPECT_FALSE(app.isGuest());
}

TEST_F(Account, RideEndedClearsOnlyTheLowBatteryBanner)
{
    AppModel &app = make();
    app.setSidebarPeek(true);
    app.setBanner(BannerLine{"Sin conexión: la app sigue funcionando en local", design::ChipTone::warn});
    app.rideEnded();
    EXPECT_FALSE(app.sidebarPeek());
    EXPECT_TRUE(app.banner());
    // Both banners have the warn tone and differ in their text alone, so the wording decides which
    // one goes.
    app.setBanner(BannerLine{"Batería baja: HR Sim", design::ChipTone::warn});
    app.rideEnded();
    EXPECT_FALSE(app.banner());
}

TEST_F(Account, QuitBannerGoesAfterTheRide)
{
    AppModel &app = make();
    host.attach(true);
    EXPECT_FALSE(app.allowQuit());
    host.attach(false);
    // No sign-out was asked for, yet the quit banner has to be gone after this call.
    runtime::syncWait(app.signOutIfPending());
    EXPECT_FALSE(app.banner());
}

} // namespace
} // namespace taldo::app::test
