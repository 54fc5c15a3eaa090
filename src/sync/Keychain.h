#pragma once

#include "sync/SecretStore.h"

#include <string>

namespace taldo::sync {

// Secrets in the system keychain (the Secret Service, through QtKeychain):
// one item per key, all under one service name, never written anywhere else
// (the library's plain-file fallback is off). Fails with KeychainError.
//
// A plain value. The keychain jobs run on the main thread, whose event loop
// delivers their answers; calls from other threads hop there and back.
class Keychain final : public SecretStore {
public:
    explicit Keychain(std::string service);

    const std::string &service() const { return m_service; }

    QCoro::Task<std::optional<Bytes>> read(std::string key, std::stop_token stop = {}) override;
    QCoro::Task<void> write(std::string key, Bytes value, std::stop_token stop = {}) override;
    QCoro::Task<void> remove(std::string key, std::stop_token stop = {}) override;

private:
    std::string m_service;
};

} // namespace taldo::sync
