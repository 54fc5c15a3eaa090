#pragma once

#include "core/fit/FitLap.h"
#include "core/fit/FitSample.h"
#include "core/fit/Pause.h"
#include "core/player/Notice.h"
#include "core/player/PlayerState.h"
#include "core/player/Reading.h"
#include "core/player/RoadParams.h"
#include "core/player/VirtualRoad.h"
#include "core/program/LiveRules.h"
#include "core/program/ProgramStep.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace taldo::core {

// Plays a program's steps one second at a time: decides step ends, computes
// each second's ERG target and the set point the trainer is told, records one
// sample per second, closes laps and pauses, integrates the virtual road,
// carries out the athlete's commands and watches the athlete (auto-pause,
// spiral protection, cadence alerts, ramp failure).
//
// A plain value without clock or threads: its one owner builds it, calls
// start(), then tick() once per second with increasing times (milliseconds
// since the Unix epoch, the start of the second), commands in between, and
// finish() last. Same inputs give the same outputs, so a ride can be
// replayed second by second.
class SessionPlayer {
public:
    static constexpr std::int64_t cadenceAlertAfter_s = 5;
    static constexpr std::int64_t cadenceRepeat_s = 15;
    static constexpr std::int64_t cadenceBackAfter_s = 3;
    static constexpr double cadenceTolerance_rpm = 2;

    // With `restore`, resumes what a snapshot holds; a ride that was running
    // comes back paused one second after its last sample.
    SessionPlayer(std::vector<ProgramStep> steps, LiveRules rules, std::optional<RoadParams> road,
                  std::optional<PlayerSnapshot> restore = std::nullopt);

    // Plays the second starting at t; returns its notices in the order they arose.
    std::vector<Notice> tick(std::int64_t t, const Reading &reading);

    void start(std::int64_t t);
    void pause(std::int64_t t);
    void resume(std::int64_t t);
    void finish(std::int64_t t);
    std::vector<Notice> skip(std::int64_t t);
    std::vector<Notice> lap(std::int64_t t);
    std::vector<Notice> repeat(std::int64_t t);
    void extend();
    void bumpIntensity(std::int64_t presses);
    void bumpWatts(std::int64_t presses);

    const PlayerState &state() const { return m_state; }
    const std::vector<FitSample> &samples() const { return m_samples; }
    const std::vector<FitLap> &laps() const { return m_laps; }
    const std::vector<Pause> &pauses() const { return m_pauses; }
    const std::vector<ProgramStep> &steps() const { return m_steps; }
    const LiveRules &rules() const { return m_rules; }
    const std::optional<RoadParams> &road() const { return m_road; }

    // Whether a low cadence counts for the spiral protection.
    bool watchCadence() const { return m_watchCadence; }
    void setWatchCadence(bool watch) { m_watchCadence = watch; }
    // Whether the trainer holds the set point the athlete is judged against.
    // A second without it counts for the spiral protection as a second
    // outside a protected step: its counters start again, its factor stays.
    bool targetHeld() const { return m_targetHeld; }
    void setTargetHeld(bool held) { m_targetHeld = held; }

    // The step playing now and the one after it; null when there is none.
    const ProgramStep *current() const;
    const ProgramStep *next() const;
    std::optional<std::int64_t> remaining() const;
    std::optional<double> distance_m() const { return m_lastDistance; }
    std::optional<double> roadSpeed_ms() const;
    std::optional<RoadSource> roadSource() const;
    bool distanceEstimated() const;
    std::optional<double> stepAvgW() const;
    PlayerSnapshot snapshot() const;

private:
    bool isValidStep(std::int64_t index) const;
    std::optional<std::int64_t> lengthOf(const ProgramStep &step) const;
    double rampBase(const ProgramStep &step) const;
    std::optional<std::int64_t> baseTarget() const;
    void retarget();
    void followRamp();
    void updateSetpoint();
    void goTo(std::int64_t index, std::int64_t t, LapTrigger trigger, std::vector<Notice> &notices);
    void closeLap(std::int64_t t, LapTrigger trigger);
    void replayRoad();
    bool autoPause(std::int64_t t, const Reading &r);
    void watchSpiral(const Reading &r, std::vector<Notice> &notices);
    void watchCadenceBand(const Reading &r, std::vector<Notice> &notices);
    bool watchRampFailure(std::int64_t t, const Reading &r, std::optional<std::int64_t> target,
                          std::vector<Notice> &notices);
    FitSample recordSecond(std::int64_t t, const Reading &r);
    void clearCadenceAlert();

    PlayerState m_state;
    std::vector<FitSample> m_samples;
    std::vector<FitLap> m_laps;
    std::vector<Pause> m_pauses;
    std::vector<ProgramStep> m_steps;
    LiveRules m_rules;
    // The rules as played: a value that is not finite plays as its default.
    LiveRules m_live;
    std::optional<RoadParams> m_road;
    bool m_watchCadence = true;
    bool m_targetHeld = true;

    std::optional<std::int64_t> m_lapStart;
    std::optional<std::int64_t> m_pausedAt;
    std::int64_t m_lowCadence = 0;
    std::int64_t m_lowPower = 0;
    std::int64_t m_goodCadence = 0;
    std::int64_t m_stopped = 0;
    std::int64_t m_rampLow = 0;
    double m_spiralFactor = 1;
    std::optional<std::int64_t> m_from;
    std::int64_t m_sinceChange = 0;
    double m_distance = 0;
    std::optional<double> m_lastDistance;
    std::optional<VirtualRoad> m_vroad;
    std::int64_t m_cadenceOut = 0;
    std::int64_t m_cadenceIn = 0;
    bool m_cadenceAlerted = false;
};

} // namespace taldo::core
