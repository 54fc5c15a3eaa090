#pragma once

#include "core/program/TrainerProgram.h"

#include <optional>
#include <string>

namespace taldo::app {

// One of today's planned sessions, ready to ride when its program is cached.
struct TodaySession {
    std::string id;
    // The session's name, else its program's title, else "Sesión".
    std::string title;
    std::optional<double> duration_s;
    // The program cached for the athlete's FTP.
    std::optional<core::TrainerProgram> program;

    friend bool operator==(const TodaySession &, const TodaySession &) = default;
};

} // namespace taldo::app
