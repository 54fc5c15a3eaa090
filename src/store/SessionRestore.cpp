/*
 * Rebuilds a workout player from a recovered ride's record, samples and journal events.
 * restoredPlayer first removes the seconds an automatic pause had dropped, then splits the rest
 * into a head that the saved state already covers and a tail to be replayed through tick(). After
 * a replay the player is built once more from its own snapshot, with the recorded samples put in
 * place of the replayed ones. mergedOverlay stands apart and joins two lists of overlay events.
 */
#include "store/SessionRestore.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace taldo::store::SessionRestore {
namespace {

constexpr std::int64_t kSecondMs = 1000;

core::SessionPlayer makePlayer(const core::TrainerProgram &program, const core::LiveRules &rules,
                               const std::optional<core::RoadParams> &road, std::optional<core::PlayerSnapshot> snapshot,
                               bool watchCadence)
{
    core::SessionPlayer player(program.steps, rules, road, std::move(snapshot));
    player.setWatchCadence(watchCadence);
    return player;
}

// With a road the speed comes from the sample's device_speed_ms, otherwise from its speed_ms.
core::Reading readingOf(const core::FitSample &s, bool hasRoad)
{
    core::Reading r;
    r.power_w = s.power_w;
    r.cadence_rpm = s.cadence_rpm;
    r.hr_bpm = s.hr_bpm;
    r.speed_ms = hasRoad ? s.device_speed_ms : s.speed_ms;
    return r;
}

// The player's samples with every second that was recorded replaced by its
// recording: the replay's own samples lack what only the live ride knew.
std::vector<core::FitSample> recordedWherePossible(const std::vector<core::FitSample> &played,
                                                   const std::vector<core::FitSample> &recorded)
{
    // The map points into `recorded`, which must stay unchanged until the copies are made. The
    // result has the length and order of `played`; a recorded second the player did not keep is
    // not added.
    std::map<std::int64_t, const core::FitSample *> byTime;
    for (const auto &s : recorded)
        byTime[s.t] = &s;
    std::vector<core::FitSample> out;
    out.reserve(played.size());
    for (const auto &s : played) {
        const auto it = byTime.find(s.t);
        out.push_back(it != byTime.end() ? *it->second : s);
    }
    return out;
}

} // namespace

std::vector<core::FitSample> withoutDroppedSeconds(const std::vector<core::FitSample> &samples,
                                                   const std::vector<JournalEvent> &events, const core::LiveRules &rules)
{
    const double seconds = std::trunc(rules.autopause_s);
    // A look-back that is not a number or does not fit in milliseconds drops nothing.
    if (!std::isfinite(seconds) || seconds < 2 || seconds > 9.0e12)
        return samples;
    // An autopause_s of 3.7 is cut to 3 and looks back 2000 ms. A notice at 10000 then drops the
    // samples at 8000 and 9000 and keeps the one at 10000, since the window's end is open.
    const auto lookBack = (static_cast<std::int64_t>(seconds) - 1) * kSecondMs;
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    for (const auto &event : events)
        if (const auto *notice = std::get_if<journal::Notice>(&event); notice && notice->_0 == "autopause")
            windows.emplace_back(notice->wallMs - lookBack, notice->wallMs);
    if (windows.empty())
        return samples;
    std::vector<core::FitSample> out;
    out.reserve(samples.size());
    for (const auto &s : samples) {
        const bool dropped = std::any_of(windows.begin(), windows.end(),
                                         [&](const auto &w) { return s.t >= w.first && s.t < w.second; });
        if (!dropped)
            out.push_back(s);
    }
    return out;
}

std::vector<OverlayEvent> mergedOverlay(const std::vector<OverlayEvent> &recordOverlay, const std::vector<JournalEvent> &events)
{
    std::vector<OverlayEvent> out = recordOverlay;
    // The search covers what was appended so far, so an event that the journal repeats is added
    // once.
    for (const auto &event : events)
        if (const auto *overlay = std::get_if<journal::Overlay>(&event))
            if (std::find(out.begin(), out.end(), overlay->_0) == out.end())
                out.push_back(overlay->_0);
    return out;
}

RestoredPlayer restoredPlayer(const core::TrainerProgram &program, const core::LiveRules &rules,
                              const RecoveredRide &recovered, std::int64_t wallMs, bool watchCadence)
{
    const auto &record = recovered.record;
    const std::optional<core::RoadParams> road = program.road ? program.road->params() : std::nullopt;
    const auto samples = withoutDroppedSeconds(recovered.samples, recovered.events, rules);

    std::vector<core::FitSample> head;
    std::vector<core::FitSample> tail;
    std::optional<core::PlayerState> saved = record.playerState;
    if (saved) {
        // `elapsed` is used as a count of samples: the first `elapsed` samples belong to the saved
        // state. The split relies on the samples being in ascending time.
        const auto count = static_cast<std::int64_t>(samples.size());
        const std::int64_t keep = std::clamp<std::int64_t>(saved->elapsed, 0, count);
        if (count < saved->elapsed) {
            // Fewer samples than the state claims: the step and lap clocks go back by the
            // shortfall, not below zero. With 97 samples for an elapsed of 100, a stepElapsed of
            // 40 becomes 37 and a lapElapsed of 2 becomes 0.
            const std::int64_t missing = saved->elapsed - count;
            saved->stepElapsed = std::max<std::int64_t>(0, saved->stepElapsed - missing);
            saved->lapElapsed = std::max<std::int64_t>(0, saved->lapElapsed - missing);
        }
        saved->elapsed = keep;
        head.assign(samples.begin(), samples.begin() + keep);
        tail.assign(samples.begin() + keep, samples.end());
    } else {
        tail = samples; // no saved state: every recorded second is replayed
    }

    std::optional<core::SessionPlayer> player;
    // Nothing to replay: the saved state is taken with its own status, or a new player is made.
    if (tail.empty()) {
        if (saved)
            player = makePlayer(program, rules, road, core::PlayerSnapshot{*saved, head, record.laps, record.pauses},
                                watchCadence);
        else
            player = makePlayer(program, rules, road, std::nullopt, watchCadence);
    } else {
        if (saved && (!head.empty() || !record.laps.empty())) {
            auto state = *saved;
            // The replay continues a ride, so the saved status is overridden; a player that still
            // comes back paused is resumed one second before the first sample to replay.
            state.status = core::PlayerStatus::running;
            player = makePlayer(program, rules, road, core::PlayerSnapshot{state, head, record.laps, record.pauses},
                                watchCadence);
            if (player->state().status == core::PlayerStatus::paused)
                player->resume(tail.front().t - kSecondMs);
        } else {
            player = makePlayer(program, rules, road, std::nullopt, watchCadence);
            // A first sample at 5000 starts the player at 4000, or at the recorded start when that
            // is earlier.
            const std::int64_t firstSecond = tail.front().t - kSecondMs;
            player->start(record.startedAtMs ? std::min(firstSecond, *record.startedAtMs) : firstSecond);
        }
        for (std::size_t i = 0; i < tail.size(); ++i) {
            const auto &s = tail[i];
            if (i > 0) {
                const auto &p = tail[i - 1];
                // A gap between samples is replayed as a pause. Samples at 10000 and 15000 give a
                // pause at 11000 and a resume at 14000. A player that is not running after the
                // last tick gets none.
                if (s.t - p.t > kSecondMs && player->state().status == core::PlayerStatus::running) {
                    player->pause(p.t + kSecondMs);
                    player->resume(s.t - kSecondMs);
                }
            }
            (void)player->tick(s.t, readingOf(s, road.has_value()));
        }
        auto snapshot = player->snapshot();
        // Samples two seconds apart, at 10000 and 12000, pause and resume at the same 11000; such
        // pauses without length are removed here.
        std::erase_if(snapshot.pauses, [](const core::Pause &p) { return p.stop >= p.start; });
        snapshot.samples = recordedWherePossible(snapshot.samples, samples);
        player = makePlayer(program, rules, road, std::move(snapshot), watchCadence);
    }

    if (player->state().status == core::PlayerStatus::running)
        player->pause(record.startedAtMs.value_or(wallMs));
    // Copied before the return, because the braces are evaluated left to right and the player is
    // moved out first.
    auto ownSamples = player->samples();
    return {std::move(*player), std::move(ownSamples)};
}

} // namespace taldo::store::SessionRestore
