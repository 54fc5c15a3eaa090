#pragma once

#include "sync/SecretStore.h"

#include <map>
#include <memory>
#include <mutex>

namespace taldo::sync {

// Secrets held in memory for the life of the process (simulation mode, and
// the fallback when the system has no usable keychain). Copies share one map
// and its lock; a new store starts empty. Never fails.
class MemorySecretStore final : public SecretStore {
public:
    MemorySecretStore();

    QCoro::Task<std::optional<Bytes>> read(std::string key, std::stop_token stop = {}) override;
    QCoro::Task<void> write(std::string key, Bytes value, std::stop_token stop = {}) override;
    QCoro::Task<void> remove(std::string key, std::stop_token stop = {}) override;

private:
    struct Items {
        std::mutex mutex;
        std::map<std::string, Bytes> values;
    };
    std::shared_ptr<Items> m_items;
};

} // namespace taldo::sync
