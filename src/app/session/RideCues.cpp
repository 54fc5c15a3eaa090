/*
 * Follows a ride snapshot by snapshot and turns it into one overlay and at most one tone.
 * receive() compares the step index with the last one seen, then hands the result first to
 * updateCountdown() and then to sound(), which both use countdownSeconds() so that number and beep
 * follow the same rule. The overlay of an entered step is taken down by a detached task on the
 * clock, and a newer overlay has to cancel that task first.
 */
#include "app/session/RideCues.h"

#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QPointer>

#include <cmath>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;

constexpr std::int64_t longestCountdown = 3;
constexpr auto overlayShown = 2s;

bool running(const session::Snapshot &s) { return s.player.status == core::PlayerStatus::running; }

} // namespace

RideCues::RideCues(std::shared_ptr<Beeper> beeper, runtime::Clock &clock, QObject *parent)
    : QObject(parent), m_beeper(std::move(beeper)), m_clock(clock)
{
}

// The clearing task may still be asleep. It is asked to stop here, and its QPointer keeps it from
// touching the destroyed object.
RideCues::~RideCues() { cancelClear(); }

void RideCues::attach(const core::TrainerProgram &program)
{
    m_rules = core::LiveRules::fromDictionary(program.rules);
    // Tells the end of a program's steps from a program that never had any; only the first shows
    // the extra overlay.
    m_programHasSteps = !program.steps.empty();
    m_lastCountdown.reset();
    m_lastStep.reset();
    m_lastSoundedSeq.reset();
    m_deferredBy.reset();
}

void RideCues::detach()
{
    cancelClear();
    if (m_countdown) {
        m_countdown.reset();
        emit countdownChanged();
    }
    m_lastSoundedSeq.reset();
    m_deferredBy.reset();
    m_rules = core::LiveRules::defaults();
    m_programHasSteps = false;
    m_beeper->stop();
}

std::optional<std::int64_t> RideCues::countdownSeconds(const session::Snapshot &s, const core::LiveRules &rules)
{
    // NaN announces nothing; anything of 3 or more, infinity too, counts 3.
    const double rule = rules.countdown_s;
    // Written as a negated comparison so that NaN, which fails every comparison, is turned away
    // too.
    if (!(rule >= 1))
        return std::nullopt;
    // A rule of 2.7 gives 2. The cast is reached only below 3, so infinity or a huge rule never
    // goes through it.
    const std::int64_t n = rule >= longestCountdown ? longestCountdown : static_cast<std::int64_t>(std::trunc(rule));
    if (running(s) && s.remaining && *s.remaining > 0 && *s.remaining <= n)
        return s.remaining;
    return std::nullopt;
}

void RideCues::receive(const session::Snapshot &s, bool audioOn)
{
    // While the player is not running, m_lastStep stays as it was, so resuming in the same step
    // does not announce it again. sound() is still called, to mark the notices of the pause as
    // heard.
    if (!running(s)) {
        updateCountdown(s, false, false);
        sound(s, audioOn, false, false);
        return;
    }
    bool entered = false;
    bool stepChanged = false;
    bool enteredExtra = false;
    // The first running snapshot after attach() shows its step but plays no step tone, since
    // stepChanged stays false.
    if (!m_lastStep) {
        entered = true;
    } else if (*m_lastStep != s.player.step) {
        entered = true;
        stepChanged = true;
        enteredExtra = !s.current && m_programHasSteps;
    }
    updateCountdown(s, entered, enteredExtra);
    sound(s, audioOn, stepChanged, enteredExtra);
    m_lastStep = s.player.step;
}

void RideCues::updateCountdown(const session::Snapshot &s, bool entered, bool enteredExtra)
{
    const auto seconds = countdownSeconds(s, m_rules);
    // A number needs a next step to name. Without one the seconds still beep in sound(), but no
    // number is drawn.
    if (seconds && s.next) {
        setCountdown(Countdown::number(*seconds, *s.next));
        return;
    }
    if (entered && (enteredExtra || s.current)) {
        // The earlier task must go even if the same overlay is shown again, or it would clear this
        // one before its own 2 s are over.
        cancelClear();
        const Countdown shown = enteredExtra ? Countdown::extra() : Countdown::entered(*s.current);
        if (m_countdown != shown) {
            m_countdown = shown;
            emit countdownChanged();
        }
        std::stop_source clearing;
        m_countdownClear = clearing;
        runtime::detach(
            [self = QPointer<RideCues>(this), &clock = m_clock, clearing]() -> QCoro::Task<> {
                co_await clock.sleep(runtime::Duration(overlayShown), clearing.get_token());
                // Checked after the sleep because the object may be gone, or a newer overlay may
                // have taken over meanwhile.
                if (!self || clearing.stop_requested())
                    co_return;
                self->m_countdownClear.reset();
                if (self->m_countdown) {
                    self->m_countdown.reset();
                    emit self->countdownChanged();
                }
            },
            "countdown overlay", runtime::lcSession);
        return;
    }
    // Only a number is taken down here, for instance on a pause; an entered or extra overlay waits
    // for its own task.
    if (m_countdown && m_countdown->kind == Countdown::Kind::number)
        setCountdown(std::nullopt);
}

void RideCues::setCountdown(std::optional<Countdown> countdown)
{
    if (m_countdown == countdown)
        return;
    cancelClear();
    m_countdown = std::move(countdown);
    emit countdownChanged();
}

void RideCues::cancelClear()
{
    // The task holds a copy of this stop source, so the request reaches it even though the member
    // is emptied next.
    if (m_countdownClear)
        m_countdownClear->request_stop();
    m_countdownClear.reset();
}

void RideCues::sound(const session::Snapshot &s, bool audioOn, bool stepChanged, bool enteredExtra)
{
    // Marks the current notice as settled, sounded or not. With sounds off this runs on each
    // snapshot, so turning them on does not play an old alert.
    auto dealtWith = [&] {
        m_lastSoundedSeq = s.noticeSeq;
        m_deferredBy.reset();
    };
    if (!audioOn || !running(s)) {
        dealtWith();
        return;
    }
    // The step change wins over a countdown beep and over a notice in the same snapshot, and that
    // notice is then not sounded later.
    if (stepChanged) {
        m_beeper->play(enteredExtra ? Beeper::Tone::done : Beeper::Tone::step);
        dealtWith();
        return;
    }
    const auto seconds = countdownSeconds(s, m_rules);
    // Real countdown seconds are at least 1, so 0 stands for none. The key makes a second beep
    // once: with 3 left in step 4, the first snapshot beeps and later ones with the same pair do
    // not.
    const Key key{s.player.step, seconds.value_or(0)};
    if (seconds && m_lastCountdown != key) {
        m_lastCountdown = key;
        m_beeper->play(Beeper::Tone::countdown);
        // A notice still unsounded waits for as long as this second lasts. If the next second
        // beeps too, it takes over the wait with its own key.
        if (m_lastSoundedSeq != s.noticeSeq)
            m_deferredBy = key;
        return;
    }
    if (m_lastSoundedSeq == s.noticeSeq)
        return;
    // A notice that arrives later in a second that has already beeped was not deferred by it, so
    // it passes here and sounds at once.
    if (seconds && m_deferredBy == key)
        return;
    dealtWith();
    if (!s.lastNotice)
        return;
    switch (s.lastNotice->kind) {
    case core::Notice::Kind::cadenceLow:
    case core::Notice::Kind::cadenceHigh:
        m_beeper->play(Beeper::Tone::cadenceAlert);
        break;
    case core::Notice::Kind::cadenceBack:
        m_beeper->play(Beeper::Tone::cadenceBack);
        break;
    default:
        break;
    }
}

} // namespace taldo::app
