/*
 * Measures the client side of the API: handing out a stored access token, uploading a ride, and
 * fetching the user's own record. The first two go through a transport that answers from memory,
 * so no socket takes part; the third sends real HTTP to a loopback server. The benchmarks first
 * obtain one shared QCoreApplication, because Qt's networking and event delivery need it, and then
 * run the client's coroutines to their end with syncWait, except in the token loop.
 */
#include "api/NetworkTransport.h"
#include "api/SupabaseAuth.h"
#include "api/TaldoClient.h"
#include "runtime/RealClock.h"
#include "runtime/Tasks.h"
#include "support/LoopbackServer.h"
#include "sync/AuthSession.h"
#include "sync/MemorySecretStore.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace taldo;

QCoreApplication &application()
{
    // QCoreApplication keeps references to argc and argv, so both must live as long as the
    // application does; hence the statics.
    static int argc = 1;
    static char name[] = "bench_ApiBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

api::Config config(const QString &base)
{
    // The base must parse with either suffix, since the results are dereferenced unchecked. It
    // must not end in a slash, or the path would begin with two.
    return api::Config{*api::Url::parse(base.toStdString() + "/api/"), *api::Url::parse(base.toStdString() + "/sb/"),
                       "anon.key.jwt"};
}

// Answers at once, without a network: what is left is the client's own work.
class InstantTransport final : public api::HTTPTransport {
public:
    api::HTTPResult answer;
    QCoro::Task<api::HTTPResult> send(api::HTTPRequest request, std::stop_token) override
    {
        // Keeps the compiler from dropping the work that built the body.
        benchmark::DoNotOptimize(request.body.data());
        co_return api::HTTPResult(answer); // a copy: QCoro moves from a returned lvalue
    }
};

QCoro::Task<std::string> fixedToken(std::stop_token)
{
    co_return "tok";
}

void accessTokenFresh(benchmark::State &state)
{
    application();
    runtime::RealClock clock;
    auto transport = std::make_shared<InstantTransport>();
    auto store = std::make_shared<sync::MemorySecretStore>();
    const api::Tokens tokens{"at", "rt", clock.wall() + 3600.0, "u", std::nullopt};
    const std::string text = core::json::encodeText(tokens);
    // The tokens are written before the session is created from the same store, so they are
    // already there when create runs.
    runtime::syncWait(store->write("auth.tokens", {text.begin(), text.end()}));
    auto session = runtime::syncWait(
        sync::AuthSession::create(api::SupabaseAuth(config("http://127.0.0.1:9"), transport, clock), store, clock));
    for (auto _ : state) {
        auto asking = [&]() -> QCoro::Task<void> { benchmark::DoNotOptimize(co_await session->accessToken()); };
        // The task is dropped, not handed to syncWait: QCoro starts a coroutine when it is called,
        // so this call runs it up to its first suspension and syncWait's cost stays out of the
        // time.
        asking();
    }
}
BENCHMARK(accessTokenFresh);

void uploadFiveMegabytes(benchmark::State &state)
{
    application();
    auto transport = std::make_shared<InstantTransport>();
    const std::string answer = R"({"activity":{"duplicates":[],"duration_s":60,"findings":[],"id":"a","indoor":true,
      "ingest":{"devices":[],"imported_at":"t"},"laps":[],"source":"trainer","sport":"ride","start_time":"t",
      "sync":"s","tss_from":[]}})";
    // The body has to decode as a whole activity, because the loop reads activity.id from the
    // result.
    transport->answer = api::HTTPResult{{answer.begin(), answer.end()}, api::HTTPResponse{201, {}}};
    const api::TaldoClient client(config("http://127.0.0.1:9"), transport, fixedToken);
    const std::vector<std::uint8_t> fit(5 * 1024 * 1024, 0x5A);
    const core::Uuid ride = core::Uuid::random();
    for (auto _ : state) {
        auto uploading = client.uploadRide(fit, ride, std::string("p1"), std::nullopt);
        benchmark::DoNotOptimize(runtime::syncWait(std::move(uploading)).activity.id);
    }
    // Counts the ride's bytes alone: ten iterations give 10 × 5,242,880, whatever else the request
    // carries.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fit.size()));
}
BENCHMARK(uploadFiveMegabytes)->Unit(benchmark::kMillisecond);

void meOverLoopback(benchmark::State &state)
{
    application();
    runtime::RealClock clock;
    // Locals are destroyed in reverse order, so the client goes first, then the server, the
    // manager and the clock that its transport was given.
    QNetworkAccessManager manager;
    test::LoopbackServer server(&clock);
    server.route("GET", "/api/v1/me", test::Reply::json(200, R"({"athlete_id":"a-1","role":"athlete"})"));
    const api::TaldoClient client(config(server.url()), std::make_shared<api::NetworkTransport>(manager, clock),
                                  fixedToken);
    for (auto _ : state)
        benchmark::DoNotOptimize(runtime::syncWait(client.me()).athlete_id);
}
// Five repetitions reduced to aggregates such as mean and deviation, since real socket times
// scatter from run to run.
BENCHMARK(meOverLoopback)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
