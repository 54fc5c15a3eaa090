#pragma once

#include "store/CacheEntry.h"
#include "store/CacheRepository.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// Reads and writes of the API cache for the screens, which treat a row that
// cannot be read as a missing one and a failed write as no write: the cache
// is a copy of the server's data, and the next pull writes it again.
class CachedValue {
public:
    CachedValue() = delete;

    template <class T>
    static QCoro::Task<std::optional<store::CacheEntry<T>>> read(store::CacheRepository cache, std::string key)
    {
        try {
            auto task = cache.get<T>(std::move(key));
            co_return co_await std::move(task);
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
    }

    template <class T>
    static QCoro::Task<void> write(store::CacheRepository cache, std::string key, T value)
    {
        try {
            auto task = cache.put(std::move(key), value);
            co_await std::move(task);
        } catch (const std::exception &) {
        }
    }

    // The keys that begin with `prefix`; none when the listing fails.
    static QCoro::Task<std::vector<std::string>> keys(store::CacheRepository cache, std::string prefix)
    {
        try {
            auto task = cache.keys(std::move(prefix));
            co_return co_await std::move(task);
        } catch (const std::exception &) {
            co_return {};
        }
    }
};

} // namespace taldo::app
