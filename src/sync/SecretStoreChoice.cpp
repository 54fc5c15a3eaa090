/*
 * Picks the secret store by doing a real write and delete on the keychain, and falls back to
 * memory when either fails. The overload with the flag settles simulation mode and otherwise hands
 * a new keychain to the other overload, which runs the probe under a time limit. The item the
 * probe writes is deleted again before the keychain is accepted.
 */
#include "sync/SecretStoreChoice.h"

#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Timeout.h"
#include "store/Paths.h"
#include "sync/Keychain.h"
#include "sync/MemorySecretStore.h"

#include <chrono>
#include <exception>

namespace taldo::sync {
namespace {

// A read cannot tell a usable keychain: without an unlocked collection the
// Secret Service answers reads "not found" and refuses writes.
QCoro::Task<void> probe(std::shared_ptr<SecretStore> keychain, std::stop_token stop)
{
    const std::string key = "auth.probe";
    auto writing = keychain->write(key, {'o', 'k'}, stop);
    co_await std::move(writing);
    // Starts only once the write has succeeded. A failed delete fails the probe as well.
    auto removing = keychain->remove(key, stop);
    co_await std::move(removing);
}

} // namespace

QCoro::Task<SecretStoreChoice> chooseSecretStore(bool simulate, runtime::Clock &clock, std::stop_token stop)
{
    if (simulate)
        co_return SecretStoreChoice{std::make_shared<MemorySecretStore>(), false, std::nullopt};
    auto choosing = chooseSecretStore(std::make_shared<Keychain>(std::string(store::Paths::folderName)), clock,
                                      std::move(stop));
    co_return co_await std::move(choosing);
}

QCoro::Task<SecretStoreChoice> chooseSecretStore(std::shared_ptr<SecretStore> keychain, runtime::Clock &clock,
                                                 std::stop_token stop)
{
    using namespace std::chrono_literals;
    std::string failure;
    try {
        // The lambda holds its own reference to the keychain, and the probe listens to the token
        // it is handed, not to `stop` directly.
        auto probing = runtime::withTimeout(
            clock, 60s, [keychain](std::stop_token s) { return probe(keychain, std::move(s)); }, stop);
        co_await std::move(probing);
        co_return SecretStoreChoice{keychain, true, std::nullopt};
    } catch (const runtime::CancelledError &) {
        // A stop request goes on to the caller and does not end in the memory store.
        throw;
    } catch (const std::exception &e) {
        failure = e.what();
    }
    qCWarning(runtime::lcAuth, "system keychain unusable, the session stays in memory: %s", failure.c_str());
    co_return SecretStoreChoice{std::make_shared<MemorySecretStore>(), false,
                                std::string(SecretStoreChoice::noKeychainNotice)};
}

} // namespace taldo::sync
