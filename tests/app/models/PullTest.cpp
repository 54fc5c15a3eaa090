/*
 * Checks when the app pulls the platform's data, what a failed identity answer does to the
 * account, and that the calendar window agrees with Python's dates. The pull tests script a server
 * and a clock: a test starts the app, moves the clock or asks for a pull, waits for a log line and
 * then counts identity requests. A pull asks for the identity, so that count shows how many got
 * through. A route that the first pull must meet has to be set before the app starts.
 */
#include "AppFixture.h"

#include "api/models/ProfileOut.h"
#include "api/models/ProfileZonesOut.h"
#include "api/models/ThresholdsOut.h"
#include "support/HangGuard.h"

#include <QProcess>

namespace taldo::app::test {
namespace {

using namespace std::chrono_literals;

// A signed-in athlete whose platform answers the identity and 404s the rest.
class Pulls : public AppFixture {
protected:
    Pulls()
    {
        signedInBefore();
        server.route("GET", "/api/v1/me", Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})"));
        server.route("GET", "/api/v1/profile", ok(api::ProfileOut{}));
        server.route("GET", "/api/v1/profile/zones", ok(api::ProfileZonesOut{}));
        server.route("GET", "/api/v1/thresholds", ok(api::ThresholdsOut{}));
    }

    template <class T>
    static Reply ok(const T &value)
    {
        return Reply::json(200, QByteArray::fromStdString(core::json::encodeText(value)));
    }

    std::size_t identities() const { return server.count("GET", "/api/v1/me"); }
    // Log lines of "app" that begin with `start`.
    std::size_t lines(const std::string &start) const
    {
        const auto all = log.messages("app");
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const std::string &l) { return l.starts_with(start); }));
    }
    // Pumps the event loop until `n` such lines are logged. The second look is needed because the
    // pump can give up: the test then fails with the whole log printed, which shows how far the
    // pull came.
    void waitFor(const std::string &line, std::size_t n = 1)
    {
        taldo::test::pumpUntil([&] { return lines(line) >= n; });
        if (lines(line) < n)
            for (const auto &entry : log.entries())
                ADD_FAILURE() << entry.category << ": " << entry.message;
    }
    // Starts signed in and lets the first pull end.
    AppModel &firstPullDone()
    {
        AppModel &app = started();
        waitFor("pull done: ");
        return app;
    }

    taldo::test::LogCapture log;
};

TEST_F(Pulls, FirstPullThenDebouncedRequests)
{
    AppModel &app = firstPullDone();
    EXPECT_EQ(identities(), 2u) << "the first pull asks for the identity, then the full pull again";
    clock->advance(30s);
    app.backgroundPull("wake", false);
    EXPECT_EQ(identities(), 2u) << "within 60 s of the first pull";
    // The second argument forces the pull, so this one goes through although only 30 s have
    // passed.
    app.backgroundPull("upload", true);
    waitFor("pull (upload): ");
    EXPECT_EQ(identities(), 3u);

    // With the 30 s above this makes 900 s since the first pull. The forced pull in between does
    // not restart the period.
    clock->advance(900s - 30s);
    waitFor("pull (periodic): ");
    EXPECT_EQ(identities(), 4u);
}

// The debounce reads monotonic time: a wall clock set back holds nothing.
TEST_F(Pulls, WallClockSetBack)
{
    AppModel &app = firstPullDone();
    // Judged by wall time, the next request would seem to come nearly an hour before the first
    // pull and would be held back.
    clock->setWall(clock->wall() - 3600.0);
    clock->advance(61s);
    app.backgroundPull("wake", false);
    waitFor("pull (wake): ");
}

TEST_F(Pulls, GuardsDropRequests)
{
    AppModel &app = firstPullDone();
    // Past the 60 s debounce, so only the missing network can be what drops the request below.
    clock->advance(61s);
    network->send(false);
    clock->advance(0s);
    app.backgroundPull("wake", false);
    EXPECT_EQ(identities(), 2u) << "offline";
    network->send(true);
    // The app pulls on its own when the network returns. The count rises by one, so the request
    // dropped while offline is not made up for.
    waitFor("pull (reconnect): ");
    EXPECT_EQ(identities(), 3u);
}

// Two forced requests while a pull runs: one rerun, with the last reason.
TEST_F(Pulls, OneRerunForTwoUploads)
{
    AppModel &app = firstPullDone();
    server.route("GET", "/api/v1/me",
                 std::vector<Reply>{Reply::held(), Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})")});
    clock->advance(61s);
    app.backgroundPull("wake", false);
    // The held identity request must have arrived before the next calls, or they would not find a
    // pull running.
    server.waitForRequests(server.requests().size() + 1);
    app.backgroundPull("upload", true);
    app.backgroundPull("upload", true);
    // An unforced request during a running pull is dropped: it neither adds a rerun nor replaces
    // the reason "upload".
    app.backgroundPull("reconnect", false);
    server.answerHeld(Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})"));
    waitFor("pull (wake): ");
    waitFor("pull (upload): ");
    clock->advance(0s);
    EXPECT_EQ(lines("pull (upload): "), 1u);
    EXPECT_EQ(lines("pull (reconnect): "), 0u);
}

TEST_F(Pulls, ExpiredTokenRefreshedOnce)
{
    server.route("GET", "/api/v1/me",
                 std::vector<Reply>{Reply::json(401, R"({"title":"Unauthorized"})"),
                                    Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})")});
    server.route("POST", "/sb/auth/v1/token",
                 Reply::json(200, R"({"access_token":"at-2","refresh_token":"rt-2","expires_in":3600,)"
                                  R"("user":{"id":"u-1","email":"ana@example.org"}})"));
    // The routes are set before this start so that the first pull meets the 401. It can only end
    // well by getting a new token and asking again.
    AppModel &app = firstPullDone();
    EXPECT_EQ(server.count("POST", "/sb/auth/v1/token"), 1u);
    EXPECT_FALSE(app.banner());
}

TEST_F(Pulls, LockedAccountBanner)
{
    server.route("GET", "/api/v1/me",
                 std::vector<Reply>{Reply::json(403, R"({"title":"Forbidden"})"),
                                    Reply::json(200, R"({"athlete_id":"u-1","role":"athlete"})")});
    // Not firstPullDone(): a locked account ends the pull without its "pull done" line, so that
    // wait would fail.
    AppModel &app = started();
    taldo::test::pumpUntil([&] { return app.banner().has_value(); });
    EXPECT_EQ(app.banner()->text, "Cuenta bloqueada: la app sigue funcionando en local.");
    EXPECT_TRUE(std::holds_alternative<sync::Locked>(app.authState()));
    EXPECT_EQ(lines("pull done: "), 0u);

    clock->advance(900s);
    waitFor("pull (periodic): ");
    EXPECT_FALSE(app.banner()) << "a good identity pull lifts the lock";
    EXPECT_TRUE(std::holds_alternative<sync::SignedIn>(app.authState()));
}

TEST_F(Pulls, RefusedRefreshSignsOut)
{
    server.route("GET", "/api/v1/me", Reply::json(401, R"({"title":"Unauthorized"})"));
    server.route("POST", "/sb/auth/v1/token", Reply::json(400, R"({"error":"invalid_grant"})"));
    server.route("POST", "/sb/auth/v1/logout", Reply::json(204, ""));
    AppModel &app = started();
    taldo::test::pumpUntil([&] { return app.banner().has_value(); });
    // The pump may have given up without a banner, and reading an empty optional below would be
    // undefined.
    ASSERT_TRUE(app.banner());
    EXPECT_EQ(app.athleteId(), "guest");
    EXPECT_EQ(app.banner()->text, "Sesión expirada: inicia sesión de nuevo.");
    EXPECT_EQ(app.authState(), sync::AuthState(sync::SignedOut{}));
}

TEST_F(Pulls, GuestNeverPulls)
{
    // Replaces the store that the constructor signed in with an empty one. It has to happen before
    // the start, when the app looks for a session.
    secrets = std::make_shared<sync::MemorySecretStore>();
    AppModel &app = started();
    clock->advance(61s);
    app.backgroundPull("wake", false);
    clock->advance(900s);
    EXPECT_EQ(identities(), 0u);
}

// Sets TZ for its lifetime; the next test in the process finds it as it was.
class TimeZone {
public:
    explicit TimeZone(const char *zone) : m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps the zone it has read, so a changed TZ counts only after this call.
        tzset();
    }
    ~TimeZone()
    {
        // Null means that TZ was not set. Putting that back as a value would leave TZ defined but
        // empty, which is not the same as unset.
        if (m_previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_previous);
        tzset();
    }

private:
    QByteArray m_previous;
};

// The window against python3's datetime, in a fixed time zone (one python3
// for every instant: each start of it costs seconds on a busy machine).
TEST(CalendarRange, AgainstPython)
{
    const TimeZone madrid("Europe/Madrid");
    const std::vector<double> instants{1710072000.0 /* 2024-03-10 12:00Z */, 1704067199.0 /* 2023-12-31 23:59:59Z */,
                                       1711846800.0 /* 2024-03-31 01:00Z, the spring change */,
                                       1709251200.0 /* 2024-03-01 */};
    QStringList seconds;
    // Written without an exponent: the default format keeps six digits and would turn 1710072000
    // into 1.71007e+09.
    for (const double unix : instants)
        seconds << QString::number(unix, 'f', 0);
    QProcess python;
    python.setProgram("python3");
    python.setArguments({"-c", QString("import datetime, zoneinfo\n"
                                       "for t in (%1,):\n"
                                       "    d = datetime.datetime.fromtimestamp(t, zoneinfo.ZoneInfo('Europe/Madrid')).date()\n"
                                       "    print(d - datetime.timedelta(days=14), d + datetime.timedelta(days=28))")
                                   .arg(seconds.join(", "))});
    python.start();
    ASSERT_TRUE(python.waitForFinished(taldo::test::hangGuardMs));
    // Without the trim, the newline after the last print would give a fifth, empty line.
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(instants.size())) << python.readAllStandardError().toStdString();
    for (std::size_t i = 0; i < instants.size(); ++i) {
        // The day is the local one: 2023-12-31 23:59:59Z is already 1 January in Madrid, so its
        // window runs from 2023-12-18 to 2024-01-29.
        const auto [from, to] = AppModel::calendarRange(core::Instant::fromUnixSeconds(instants[i]));
        EXPECT_EQ(QString::fromStdString(from + " " + to), lines[static_cast<qsizetype>(i)]) << instants[i];
    }
    // A fixed answer that does not depend on python3: 14 days before 10 March crosses the leap day
    // to 25 February, and 28 days after it is 7 April.
    EXPECT_EQ(AppModel::calendarRange(core::Instant::fromUnixSeconds(1710072000.0)),
              (std::pair<std::string, std::string>{"2024-02-25", "2024-04-07"}));
}

} // namespace
} // namespace taldo::app::test
