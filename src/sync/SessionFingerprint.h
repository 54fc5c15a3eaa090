#pragma once

#include "api/models/TrainerSessionOut.h"
#include "core/support/Record.h"

#include <optional>
#include <string>
#include <tuple>

namespace taldo::sync {

// The values of a planned session that decide whether the program cached
// for it is still good. Cached beside the program under "programSource." and
// the session id, as the session was when its program was stored.
struct SessionFingerprint {
    std::string date;
    std::optional<std::string> name;
    std::optional<double> duration_s;
    std::optional<double> target_tss;
    bool key = false;
    std::string source;

    static SessionFingerprint of(const api::TrainerSessionOut &session)
    {
        return {session.date, session.name, session.duration_s, session.target_tss, session.key, session.source};
    }

    template <class Self = SessionFingerprint>
    static auto fields()
    {
        using core::json::field;
        using F = Self;
        return std::tuple{field("date", &F::date),
                          field("name", &F::name),
                          field("duration_s", &F::duration_s),
                          field("target_tss", &F::target_tss),
                          field("key", &F::key),
                          field("source", &F::source)};
    }
    friend bool operator==(const SessionFingerprint &, const SessionFingerprint &) = default;
};

} // namespace taldo::sync

TALDO_COMPILED_RECORD(taldo::sync::SessionFingerprint);
