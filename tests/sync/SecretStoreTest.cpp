/*
 * The same read, write and remove rules are checked on the in-memory store and on the system
 * keychain, which is run against a Secret Service for tests. The later tests cover the choice
 * between the two: a keychain that works is kept, while simulation, a refused write or one that
 * hangs leads to memory. The keychain tests share one service, so each removes or uses its own
 * keys to stay clear of the others.
 */
#include "sync/Keychain.h"
#include "sync/KeychainError.h"
#include "sync/MemorySecretStore.h"
#include "sync/SecretStoreChoice.h"

#include "runtime/ManualClock.h"
#include "runtime/Tasks.h"
#include "store/Paths.h"
#include "support/SecretService.h"

#include <QThread>

#include <gtest/gtest.h>

namespace taldo::sync {
namespace {

using namespace std::chrono_literals;
using Bytes = SecretStore::Bytes;

Bytes bytes(std::string_view s)
{
    return {s.begin(), s.end()};
}

// The three operations' meaning, whatever the store.
void checkStoreRules(SecretStore &store, const std::string &key)
{
    // The key must be absent on entry. It is absent again at the end, so the caller can go on
    // using the store.
    EXPECT_EQ(runtime::syncWait(store.read(key)), std::nullopt);
    runtime::syncWait(store.write(key, bytes("one")));
    runtime::syncWait(store.write(key, bytes("two\0\xff")));
    EXPECT_EQ(runtime::syncWait(store.read(key)), bytes("two\0\xff"));
    runtime::syncWait(store.remove(key));
    EXPECT_EQ(runtime::syncWait(store.read(key)), std::nullopt);
    // Removing is idempotent: a key already removed, or never written, is not an error.
    runtime::syncWait(store.remove(key));
    runtime::syncWait(store.remove("never.written"));
}

TEST(MemorySecretStore, CopiesShareOneMap)
{
    MemorySecretStore store;
    checkStoreRules(store, "auth.tokens");
    // A copy is another handle on the same map, so what is written through it is seen by the first
    // store. A store made separately starts empty.
    MemorySecretStore copy = store;
    runtime::syncWait(copy.write("k", bytes("v")));
    EXPECT_EQ(runtime::syncWait(store.read("k")), bytes("v"));
    MemorySecretStore other;
    EXPECT_EQ(runtime::syncWait(other.read("k")), std::nullopt);
}

TEST(KeychainError, NamesItsStatusAndText)
{
    EXPECT_STREQ(KeychainError(5, "No backend").what(), "KeychainError(5: No backend)");
    // Equality looks at the status alone. The text may differ.
    EXPECT_EQ(KeychainError(4, "a"), KeychainError(4, "b"));
    EXPECT_FALSE(KeychainError(4, "a") == KeychainError(5, "a"));
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to a
        // keychain whose service did not start.
        ASSERT_TRUE(service.ok()) << service.error();
    }
    test::SecretService &service = test::SecretService::shared();
    const std::string name = std::string(store::Paths::folderName);
};

TEST_F(KeychainTest, KeepsOneItemPerKeyInTheSecretService)
{
    Keychain keychain(name);
    checkStoreRules(keychain, "rules");

    runtime::syncWait(keychain.write("auth.tokens", bytes(R"({"a":1})")));
    runtime::syncWait(keychain.write("auth.tokens", bytes(R"({"a":2})")));
    // The item holds base64 text, not the raw bytes, so it is decoded before the comparison. The
    // value is that of the second write.
    EXPECT_EQ(QByteArray::fromBase64(service.lookup(name, "auth.tokens").value_or("")), QByteArray(R"({"a":2})"));
    const QByteArray items = service.search(name, "auth.tokens");
    // Each item found is counted by the bracket that opens its path. Two writes to one key must
    // replace the item, not add a second.
    EXPECT_EQ(items.count("[/"), 1) << items.toStdString();
    EXPECT_TRUE(items.contains("attribute.type = base64")) << items.toStdString();
    EXPECT_TRUE(items.contains("schema = org.qt.keychain")) << items.toStdString();

    // The service name is part of the item's identity, so another name does not see this key.
    EXPECT_EQ(runtime::syncWait(Keychain("another.service").read("auth.tokens")), std::nullopt);
    runtime::syncWait(keychain.remove("auth.tokens"));
    EXPECT_EQ(service.lookup(name, "auth.tokens"), std::nullopt);
}

TEST_F(KeychainTest, WorksFromAnotherThread)
{
    QThread worker;
    QObject actor;
    actor.moveToThread(&worker);
    worker.start();
    // The keychain is built, used and destroyed on the worker's thread, with that thread's event
    // loop serving its calls.
    auto call = runtime::callOn(&actor, [this]() -> QCoro::Task<std::optional<Bytes>> {
        Keychain keychain(name);
        co_await keychain.write("threaded", bytes("x"));
        co_return co_await keychain.read("threaded");
    });
    EXPECT_EQ(runtime::syncWait(std::move(call)), bytes("x"));
    worker.quit();
    worker.wait();
}

TEST_F(KeychainTest, TheUsableKeychainIsChosenAndProbedWithoutATrace)
{
    runtime::ManualClock clock;
    const SecretStoreChoice choice = runtime::syncWait(chooseSecretStore(false, clock));
    EXPECT_TRUE(choice.persistent);
    EXPECT_EQ(choice.notice, std::nullopt);
    EXPECT_NE(dynamic_cast<Keychain *>(choice.store.get()), nullptr);
    // Probing means writing a trial item, which has to be gone once the choice is made.
    EXPECT_EQ(service.lookup(name, "auth.probe"), std::nullopt);
}

// A keychain that refuses writes, or one that never answers.
class BrokenStore final : public SecretStore {
public:
    // A null clock makes writes fail at once. Otherwise they first sleep on the given clock. Reads
    // and removes succeed, so the fault shows only on a write.
    explicit BrokenStore(runtime::Clock *hangOn) : clock(hangOn) {}
    QCoro::Task<std::optional<Bytes>> read(std::string, std::stop_token) override { co_return std::nullopt; }
    QCoro::Task<void> write(std::string, Bytes, std::stop_token stop) override
    {
        if (clock)
            co_await clock->sleep(24h, stop);
        throw KeychainError(7, "Cannot create an item in a locked collection");
    }
    QCoro::Task<void> remove(std::string, std::stop_token) override { co_return; }

private:
    runtime::Clock *clock;
};

TEST(SecretStoreChoice, SimulationAndAnUnusableKeychainKeepSecretsInMemory)
{
    runtime::ManualClock clock;
    const SecretStoreChoice simulated = runtime::syncWait(chooseSecretStore(true, clock));
    EXPECT_NE(dynamic_cast<MemorySecretStore *>(simulated.store.get()), nullptr);
    EXPECT_FALSE(simulated.persistent);
    // Memory was asked for here, so there is nothing to tell the user. The refused keychain below
    // does give a notice.
    EXPECT_EQ(simulated.notice, std::nullopt);

    const SecretStoreChoice refused =
        runtime::syncWait(chooseSecretStore(std::make_shared<BrokenStore>(nullptr), clock));
    EXPECT_NE(dynamic_cast<MemorySecretStore *>(refused.store.get()), nullptr);
    EXPECT_FALSE(refused.persistent);
    EXPECT_EQ(refused.notice,
              "No hay un llavero del sistema disponible: la sesión no se guardará al cerrar TALDO.");

    // The store and the choice share one clock, so advancing it drives both the hanging write and
    // the time limit.
    auto hanging = chooseSecretStore(std::make_shared<BrokenStore>(&clock), clock);
    // The two steps add up to exactly 60 s, far short of the store's 24 h sleep, so it is the
    // choice's own limit that ends the wait.
    clock.advance(60s - 1ns);
    clock.advance(1ns);
    const SecretStoreChoice late = runtime::syncWait(std::move(hanging));
    EXPECT_FALSE(late.persistent);
    EXPECT_TRUE(late.notice);
}

} // namespace
} // namespace taldo::sync
