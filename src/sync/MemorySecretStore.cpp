/*
 * Keeps secrets in a mutex-guarded map behind a shared pointer; each operation completes without
 * suspending, so the lock is never held across a wait.
 */
#include "sync/MemorySecretStore.h"

namespace taldo::sync {

MemorySecretStore::MemorySecretStore() : m_items(std::make_shared<Items>()) {}

QCoro::Task<std::optional<SecretStore::Bytes>> MemorySecretStore::read(std::string key, std::stop_token)
{
    std::lock_guard lock(m_items->mutex);
    const auto it = m_items->values.find(key);
    if (it == m_items->values.end())
        co_return std::nullopt;
    co_return Bytes(it->second); // a copy: QCoro moves from a returned lvalue
}

QCoro::Task<void> MemorySecretStore::write(std::string key, Bytes value, std::stop_token)
{
    std::lock_guard lock(m_items->mutex);
    // An existing key gets the new value; a plain insert would keep the old one.
    m_items->values.insert_or_assign(std::move(key), std::move(value));
    co_return;
}

QCoro::Task<void> MemorySecretStore::remove(std::string key, std::stop_token)
{
    std::lock_guard lock(m_items->mutex);
    // Erasing an absent key does nothing.
    m_items->values.erase(key);
    co_return;
}

} // namespace taldo::sync
