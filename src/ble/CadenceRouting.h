#pragma once

#include "ble/CadenceRoute.h"
#include "ble/CadenceWatch.h"
#include "core/blecodec/FixedGear.h"
#include "core/blecodec/UndeclaredCadence.h"
#include "runtime/Clock.h"

#include <mutex>
#include <optional>

namespace taldo::ble {

// Where the trainer's cadence comes from during one FTMS attachment: the
// route in force, the undeclared field, the missing-cadence watch, the
// learner, the fixed gear and the probe's bookkeeping.
//
// Shared by the trainer driver, its Indoor Bike Data loop, its probe and its
// crank readers, on any thread: every field lives in State and is touched
// only under the routing's mutex, which is never held across a wait or a
// publication.
class CadenceRouting {
public:
    struct State {
        std::optional<CadenceRoute> route;
        // Counts only while the route is `undeclared`.
        std::optional<core::blecodec::HiddenField> field;
        // A remembered or learned field was given up: the capabilities must drop theirs.
        bool forgotField = false;
        // The crank route the probe is trying right now.
        std::optional<CadenceRoute> trying;
        CadenceWatch watch;
        CadenceWatch freshWatch;
        // None once another source has taken over.
        std::optional<core::blecodec::UndeclaredCadence> learner;
        core::blecodec::UndeclaredCadence freshLearner;
        runtime::Duration learnStep{};
        // The learner's pedalled time at which the next verdict is due.
        runtime::Duration nextVerdict{};
        std::optional<core::blecodec::FixedGear> fixedGear;
        // The attachment has ended; nothing changes any more.
        bool closed = false;

        // Gives up the undeclared field: the gear or nothing takes over and
        // learning starts again from an empty learner.
        void drop();
    };

    // What a crank reading means: whether to publish it, and whether it has just made its route the one in force.
    struct Crank {
        bool publish = false;
        bool chosen = false;
        friend bool operator==(const Crank &, const Crank &) = default;
    };

    // The route in force and the field the routing holds (which counts only on `undeclared`).
    struct Live {
        CadenceRoute route = CadenceRoute::none;
        std::optional<core::blecodec::HiddenField> field;
        friend bool operator==(const Live &, const Live &) = default;
    };

    CadenceRouting(const CadenceWatch &watch, const core::blecodec::UndeclaredCadence &learner,
                   runtime::Duration learnStep, std::optional<core::blecodec::FixedGear> fixedGear);

    CadenceRouting(const CadenceRouting &) = delete;
    CadenceRouting &operator=(const CadenceRouting &) = delete;

    // One positive or zero crank cadence of `route`, as a crank reader sees it.
    Crank crank(CadenceRoute route, double rpm);
    // Settles the route when the probe found no crank source; true when it set one.
    bool finish(const std::optional<core::blecodec::HiddenField> &remembered);

    // Runs `body` with the state under the mutex. `body` must not wait,
    // publish or call back into the routing.
    template <typename F>
    decltype(auto) withState(F &&body)
    {
        std::lock_guard lock(m_mutex);
        return body(m_state);
    }

    // A copy of the route in force, without waiting for anyone but the mutex.
    std::optional<Live> live() const;

private:
    mutable std::mutex m_mutex;
    State m_state;
};

} // namespace taldo::ble
