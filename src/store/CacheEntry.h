#pragma once

#include "core/support/Instant.h"

namespace taldo::store {

// A cached value with the moment it was fetched from the server and stored.
template <class T>
struct CacheEntry {
    T value;
    core::Instant fetchedAt;
    friend bool operator==(const CacheEntry &, const CacheEntry &) = default;
};

} // namespace taldo::store
