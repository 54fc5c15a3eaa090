#pragma once

#include "sync/SecretStore.h"

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace taldo::runtime {
class Clock;
}

namespace taldo::sync {

// The secret store the application runs with, and whether what it keeps
// survives the process.
struct SecretStoreChoice {
    std::shared_ptr<SecretStore> store;
    bool persistent = false;
    // For the account screen when the system keychain could not be used.
    std::optional<std::string> notice;

    static constexpr std::string_view noKeychainNotice =
        "No hay un llavero del sistema disponible: la sesión no se guardará al cerrar TALDO.";
};

// Chosen once at start-up, on the main thread. In simulation mode secrets stay
// in memory. Otherwise the keychain under the application's service name, once
// a probe item ("auth.probe") has been written and deleted within 60 s on
// `clock`; when that fails (no Secret Service, a locked collection, a refused
// write) secrets stay in memory for this run and `notice` says so. Tokens are
// never kept in a file or the settings instead. Only a stop request fails it.
QCoro::Task<SecretStoreChoice> chooseSecretStore(bool simulate, runtime::Clock &clock, std::stop_token stop = {});
// The same outside simulation mode, probing the keychain given.
QCoro::Task<SecretStoreChoice> chooseSecretStore(std::shared_ptr<SecretStore> keychain, runtime::Clock &clock,
                                                 std::stop_token stop = {});

} // namespace taldo::sync
