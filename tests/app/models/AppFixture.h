#pragma once

#include "api/NetworkTransport.h"
#include "app/models/AppModel.h"
#include "app/support/AppEnvironment.h"
#include "runtime/Channel.h"
#include "runtime/Executor.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "store/Paths.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "sync/MemorySecretStore.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace taldo::app::test {

using taldo::test::LoopbackServer;
using taldo::test::Reply;
namespace fs = std::filesystem;

// A ride host whose state the test sets.
class FakeRideHost final : public RideHost {
public:
    bool hasCore() const override { return core; }
    bool isStarting() const override { return starting; }
    bool isRecording() const override { return recording; }
    std::shared_ptr<const session::LatencyMeter> latencyMeter() const override { return core ? meter : nullptr; }
    void attach(bool attached)
    {
        core = attached;
        emit coreChanged();
    }

    bool core = false;
    bool starting = false;
    bool recording = false;
    std::shared_ptr<session::LatencyMeter> meter = std::make_shared<session::LatencyMeter>();
};

inline QCoro::Task<sync::SecretStoreChoice> choose(std::shared_ptr<sync::SecretStore> store)
{
    co_return sync::SecretStoreChoice{std::move(store), false, std::nullopt};
}

// An app model over real partitions in a temporary data folder, INI user
// defaults, a loopback server as the platform and the auth service, secrets
// in memory and all time on one ManualClock.
class AppFixture : public ::testing::Test {
protected:
    AppFixture()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
        defaults->setValue("taldo.apiBase", server.url("/api/"));
        defaults->setValue("taldo.supabaseURL", server.url("/sb/"));
        defaults->setValue("taldo.supabaseAnonKey", "anon.key");
    }
    // The model's waits (the network feed, the watchers, the pulls) are
    // stopped with it; letting them run out leaves no frame behind. A worker's
    // pass may still wait on its database or the server: it ends first.
    ~AppFixture() override
    {
        model.reset();
        network.reset();
        taldo::test::pumpUntil([this] {
            return std::all_of(workers.begin(), workers.end(), [](const auto &w) { return w.expired(); }) &&
                   std::all_of(pools.begin(), pools.end(), [](const auto &p) { return p.expired(); });
        });
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            runtime::runPending();
        }
    }

    AppEnvironment env()
    {
        AppEnvironment e;
        e.defaults = defaults;
        e.clock = clock;
        e.transport = transport;
        e.systemBus = systemBus;
        e.sessionBus = sessionBus;
        e.simulateVariable = simulateVariable;
        e.separateHomes = separateHomes;
        e.freeBytes = [this](const fs::path &) { return freeBytes; };
        e.beeper = std::make_shared<SilentBeeper>();
        e.alert = [this] { ++alerts; };
        e.secretStore = [store = secrets](bool, runtime::Clock &) { return choose(store); };
        e.radio = radio;
        e.chooseFile = chooseFile;
        e.openFile = openFile;
        e.reachability = [this] {
            auto [sender, feed] = runtime::Channel<bool>::make();
            network = std::move(sender);
            return std::make_unique<sync::Reachability>(std::move(feed), onlineAtStart);
        };
        return e;
    }

    AppModel &make()
    {
        model = std::make_unique<AppModel>(env(), *rideHost);
        // The model it names, not `model`: a start-up that ends while the
        // model goes away still tells, and `model` is empty by then.
        AppModel *made = model.get();
        QObject::connect(made, &AppModel::outboxWorkerChanged, [this, made] {
            if (const auto &worker = made->outboxWorker())
                workers.push_back(worker);
        });
        // Every task that still reads or writes a partition (a pull, a
        // screen's load) holds its database: the test ends after the last.
        QObject::connect(made, &AppModel::dbChanged, [this, made] {
            if (made->db())
                pools.push_back(made->db()->writer());
        });
        return *model;
    }

    AppModel &started()
    {
        make();
        runtime::syncWait(model->start());
        return *model;
    }

    // Tokens of "u-1" valid for an hour.
    void signedInBefore(const std::string &userId = "u-1")
    {
        const api::Tokens tokens{"at-0", "rt-0", clock->wall() + 3600.0, userId, "ana@example.org"};
        const std::string text = core::json::encodeText(tokens);
        runtime::syncWait(secrets->write("auth.tokens", sync::SecretStore::Bytes(text.begin(), text.end())));
    }

    // The auth service answers a code check with the session of "u-1".
    void verifyAnswers()
    {
        server.route("POST", "/sb/auth/v1/verify",
                     Reply::json(200, R"({"access_token":"at-1","refresh_token":"rt-1","expires_in":3600,)"
                                      R"("user":{"id":"u-1","email":"ana@example.org"}})"));
    }

    static fs::path partition(const std::string &id) { return store::Paths::appSupport(id); }

    QTemporaryDir dir;
    std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>();
    QNetworkAccessManager manager;
    LoopbackServer server{clock.get()};
    std::shared_ptr<api::NetworkTransport> transport = std::make_shared<api::NetworkTransport>(manager, *clock);
    std::shared_ptr<QSettings> defaults =
        std::make_shared<QSettings>(dir.path() + "/defaults.ini", QSettings::IniFormat);
    std::shared_ptr<sync::MemorySecretStore> secrets = std::make_shared<sync::MemorySecretStore>();
    QDBusConnection systemBus{QString()};
    QDBusConnection sessionBus{QString()};
    std::optional<std::string> simulateVariable;
    // The application's own threads for the devices and the ride session.
    bool separateHomes = false;
    std::optional<std::uintmax_t> freeBytes = std::uintmax_t(50'000'000'000);
    int alerts = 0;
    std::vector<std::weak_ptr<sync::OutboxWorker>> workers;
    std::vector<std::weak_ptr<store::ConnectionPool>> pools;
    // The network as the last model's reachability sees it.
    std::optional<runtime::Sender<bool>> network;
    bool onlineAtStart = true;
    // The radio outside simulation mode; none: nothing in reach.
    std::function<std::shared_ptr<ble::CentralLink>(QThread *, runtime::Clock &)> radio;
    ChooseFile chooseFile;
    OpenFile openFile;
    FakeRideHost host;
    // The host the next model is made with.
    RideHost *rideHost = &host;
    std::unique_ptr<AppModel> model;
};

} // namespace taldo::app::test
