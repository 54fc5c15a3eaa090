#pragma once

#include "core/support/Instant.h"

#include <string>

namespace taldo::app {

// Instants written as the athlete's calendar shows them: in the process's
// time zone, Gregorian, with digits that do not depend on the locale.
class LocalDate {
public:
    LocalDate() = delete;

    // "yyyy-MM-dd" of the local day the instant falls on.
    static std::string isoDay(core::Instant at);
    // "HH:mm" of the local time of the instant.
    static std::string hourMinute(core::Instant at);
};

} // namespace taldo::app
