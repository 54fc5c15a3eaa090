#pragma once

#include <QObject>

#include "app/screens/cockpit/Countdown.h"
#include "app/support/Beeper.h"
#include "core/program/LiveRules.h"
#include "core/program/TrainerProgram.h"
#include "runtime/Clock.h"
#include "session/Snapshot.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace taldo::app {

// What a ride says without words: the countdown overlay and the tones. Each
// snapshot the ride host shows goes through receive(), which follows the
// step index and decides the overlay and at most one tone: a beep per
// countdown second, a step or done tone on a step change, a cadence alert
// for a new notice (held back while a countdown second beeps). An entered or
// extra overlay clears itself 2 s later on the clock. Main thread.
class RideCues : public QObject {
    Q_OBJECT
public:
    using Key = std::pair<std::int64_t, std::int64_t>; // step, seconds left

    RideCues(std::shared_ptr<Beeper> beeper, runtime::Clock &clock, QObject *parent = nullptr);
    ~RideCues() override;

    // A ride is attached: its rules, and no step, second or notice seen yet.
    void attach(const core::TrainerProgram &program);
    // The ride is let go: no overlay, notices forgotten, the beeper stopped.
    // The last step and countdown second stay until the next attach().
    void detach();
    void receive(const session::Snapshot &s, bool audioOn);

    const std::optional<Countdown> &countdown() const { return m_countdown; }
    // The countdown tone once, whether sounds are on or not.
    void testSound() { m_beeper->play(Beeper::Tone::countdown); }

    // The seconds to announce: the step's seconds left while the player runs
    // and they are within the rules' countdown (whole seconds, at most 3;
    // none under 1 or for a rule that is not a number).
    static std::optional<std::int64_t> countdownSeconds(const session::Snapshot &s, const core::LiveRules &rules);

signals:
    void countdownChanged();

private:
    void updateCountdown(const session::Snapshot &s, bool entered, bool enteredExtra);
    void setCountdown(std::optional<Countdown> countdown);
    void sound(const session::Snapshot &s, bool audioOn, bool stepChanged, bool enteredExtra);
    void cancelClear();

    std::shared_ptr<Beeper> m_beeper;
    runtime::Clock &m_clock;
    core::LiveRules m_rules = core::LiveRules::defaults();
    bool m_programHasSteps = false;
    std::optional<Countdown> m_countdown;
    std::optional<Key> m_lastCountdown;
    std::optional<std::int64_t> m_lastStep;
    std::optional<std::uint64_t> m_lastSoundedSeq;
    std::optional<Key> m_deferredBy;
    std::optional<std::stop_source> m_countdownClear;
};

} // namespace taldo::app
