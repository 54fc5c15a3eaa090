#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace taldo::sync {

// Byte strings kept under string keys from one run to the next: the
// signed-in session lives here. Every call is asynchronous and may be made
// from any thread; a stop request ends the wait with runtime::CancelledError
// (the store may still finish the call).
class SecretStore {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~SecretStore() = default;

    // Nothing when no value is stored under `key`.
    virtual QCoro::Task<std::optional<Bytes>> read(std::string key, std::stop_token stop = {}) = 0;
    // Creates the value or replaces the one stored.
    virtual QCoro::Task<void> write(std::string key, Bytes value, std::stop_token stop = {}) = 0;
    // Removing a key that holds nothing is no error.
    virtual QCoro::Task<void> remove(std::string key, std::stop_token stop = {}) = 0;
};

} // namespace taldo::sync
