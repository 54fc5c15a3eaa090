#pragma once

// What the sync engine's tests share: a real partition database in a temp
// folder, the scripted loopback server as the training platform ("/api/")
// and the auth service ("/sb/"), a signed-in auth session over an in-memory
// secret store, a REST client over the real transport, all on one
// ManualClock.

#include "api/NetworkTransport.h"
#include "api/SupabaseAuth.h"
#include "api/TaldoClient.h"
#include "api/Tokens.h"
#include "core/support/Record.h"
#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "store/CacheRepository.h"
#include "store/Database.h"
#include "store/LibraryRepository.h"
#include "store/OutboxRepository.h"
#include "store/RideRepository.h"
#include "store/SettingsRepository.h"
#include "support/LoopbackServer.h"
#include "sync/AuthSession.h"
#include "sync/MemorySecretStore.h"

#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace taldo::sync::testing {

using namespace std::chrono_literals;
using test::LoopbackServer;
using test::Reply;

// The JSON of a record, as the server would send it.
template <class T>
QByteArray json(const T &value)
{
    return QByteArray::fromStdString(core::json::encodeText(value));
}

template <class T>
Reply ok(const T &value)
{
    return Reply::json(200, json(value));
}

// A REST path as the server sees it.
inline QByteArray api(const std::string &path)
{
    return QByteArray::fromStdString("/api/" + path);
}

class SyncFixture : public ::testing::Test {
protected:
    runtime::ManualClock clock;
    QNetworkAccessManager manager;
    LoopbackServer server{&clock};
    std::shared_ptr<api::NetworkTransport> transport = std::make_shared<api::NetworkTransport>(manager, clock);
    api::Config config{*api::Url::parse(server.url("/api/").toStdString()),
                       *api::Url::parse(server.url("/sb/").toStdString()), "anon.key.jwt"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<AuthSession> auth = signedIn();
    api::TaldoClient client{config, transport, auth->tokenProvider()};

    QTemporaryDir dir;
    std::filesystem::path folder{dir.path().toStdString()};
    std::filesystem::path ridesDirectory = folder / "rides";
    store::Database db{folder / "taldo-trainer.sqlite"};
    store::CacheRepository cache{db, clock};
    store::SettingsRepository settings{db};
    store::RideRepository rides{db};
    store::OutboxRepository outbox{db};
    store::LibraryRepository library{db};

    template <class T>
    static auto await(T &&task)
    {
        return runtime::syncWait(std::forward<T>(task));
    }

    // Runs SQL on the partition's writing connection.
    void sql(const std::string &statement) { db.writer()->write([&](SQLite::Database &c) { c.exec(statement); }); }

    // Makes every write of the table's rows whose key is `key` fail.
    void refuseWrites(const std::string &table, const std::string &key)
    {
        for (const char *when : {"INSERT", "UPDATE"})
            sql("CREATE TRIGGER refuse_" + std::string(when) + "_" + table + "_" + std::to_string(triggers++) +
                " BEFORE " + when + " ON " + table + " WHEN NEW.\"key\" = '" + key +
                "' BEGIN SELECT RAISE(ABORT, 'write refused'); END");
    }

    std::size_t count(const QByteArray &method, const std::string &path) const
    {
        return server.count(method, api(path));
    }

    template <class T>
    std::optional<T> cached(const std::string &key)
    {
        const auto entry = await(cache.get<T>(key));
        return entry ? std::optional<T>(entry->value) : std::nullopt;
    }

    std::optional<core::Instant> stamp(const std::string &resource)
    {
        return await(settings.get<std::optional<core::Instant>>("lastPull." + resource, std::nullopt));
    }

    // A session signed in as ana, over the fixture's secrets.
    std::unique_ptr<AuthSession> signedIn()
    {
        const api::Tokens tokens{"at-0", "rt-0", clock.wall() + 1000.0 * 86400, "u-1", "ana@example.org"};
        const std::string text = core::json::encodeText(tokens);
        runtime::syncWait(secrets->write(std::string(AuthSession::tokensKey), SecretStore::Bytes(text.begin(), text.end())));
        api::SupabaseAuth supabase(config, transport, clock);
        return runtime::syncWait(AuthSession::create(supabase, secrets, clock));
    }

private:
    int triggers = 0;
};

} // namespace taldo::sync::testing
