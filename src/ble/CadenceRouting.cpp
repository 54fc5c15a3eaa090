/*
 * Settles which source supplies the trainer's cadence, with each public method working under one
 * mutex. While the probe tries a crank route, a positive reading claims it through crank(). If
 * none does, finish() chooses a remembered field, then a learned one, then the fixed gear, then
 * none. State::drop() gives an undeclared field up again and restarts learning.
 */
#include "ble/CadenceRouting.h"

namespace taldo::ble {

using core::blecodec::HiddenField;

// Takes no lock itself, so call it inside withState(). The fresh learner starts over, hence the
// next verdict is due after one full step.
void CadenceRouting::State::drop()
{
    route = fixedGear ? CadenceRoute::gear : CadenceRoute::none;
    field.reset();
    forgotField = true;
    learner = freshLearner;
    nextVerdict = learnStep;
}

CadenceRouting::CadenceRouting(const CadenceWatch &watch, const core::blecodec::UndeclaredCadence &learner,
                               runtime::Duration learnStep, std::optional<core::blecodec::FixedGear> fixedGear)
    : m_state{.route = std::nullopt,
              .field = std::nullopt,
              .forgotField = false,
              .trying = std::nullopt,
              .watch = watch,
              .freshWatch = watch,
              .learner = learner,
              .freshLearner = learner,
              .learnStep = learnStep,
              .nextVerdict = runtime::Duration::zero(),
              .fixedGear = fixedGear,
              .closed = false}
{
}

CadenceRouting::Crank CadenceRouting::crank(CadenceRoute route, double rpm)
{
    std::lock_guard lock(m_mutex);
    auto &s = m_state;
    if (s.closed)
        return {};
    // A zero does not prove a working sensor, so only a positive rpm wins the trial. Once the
    // route is in force, its zeros are published too.
    if (s.trying == route && rpm > 0 && s.route != route) {
        s.route = route;
        s.trying.reset();
        s.learner.reset();
        return {true, true};
    }
    return {s.route == route, false};
}

bool CadenceRouting::finish(const std::optional<HiddenField> &remembered)
{
    std::lock_guard lock(m_mutex);
    auto &s = m_state;
    s.trying.reset();
    if (s.closed || s.route)
        return false;
    // Counted from the time already pedalled: after 20 s with a step of 5 s, the next verdict is
    // due at 25 s.
    s.nextVerdict = (s.learner ? s.learner->pedalled() : runtime::Duration::zero()) + s.learnStep;
    if (remembered) {
        // Without a learner there is nothing to contradict the remembered field, so it is
        // accepted.
        if (!s.learner || s.learner->keeps(*remembered)) {
            s.route = CadenceRoute::undeclared;
            s.field = remembered;
            s.forgotField = false;
            return true;
        }
        s.forgotField = true;
    }
    const auto byGear = s.fixedGear ? CadenceRoute::gear : CadenceRoute::none;
    if (!s.learner) {
        s.route = byGear;
        return true;
    }
    if (auto learned = s.learner->verdict(s.fixedGear ? std::optional(s.fixedGear->ratio()) : std::nullopt)) {
        s.route = CadenceRoute::undeclared;
        s.field = learned;
        s.forgotField = false;
    } else {
        s.route = byGear;
    }
    return true;
}

std::optional<CadenceRouting::Live> CadenceRouting::live() const
{
    std::lock_guard lock(m_mutex);
    if (!m_state.route)
        return std::nullopt;
    return Live{*m_state.route, m_state.field};
}

} // namespace taldo::ble
