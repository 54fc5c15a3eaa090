#pragma once

#include "core/support/Instant.h"

#include <functional>

namespace taldo::store {

// Where a repository takes "now" from when it stamps a row.
using NowFunction = std::function<core::Instant()>;

// The wall clock.
core::Instant systemNow();

} // namespace taldo::store
