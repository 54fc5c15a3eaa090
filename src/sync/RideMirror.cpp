/*
 * Brings the stored rides up to the server's list in one pass. It relinks rows from duplicates to
 * originals, then removes surplus copies, then indexes the rows that are left, and only then walks
 * the server list, completing a known ride or storing a new one. The order matters, since each
 * step relies on `locals` as the one before left it. One PassState carries the index, the counters
 * and the result through these steps. A request, write or store call that fails for one ride
 * becomes a text in the result and the walk goes on, while failing to list either side ends the
 * pass.
 */
#include "sync/RideMirror.h"

#include "core/fit/FitSessionReader.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"
#include "core/support/Uuid.h"
#include "runtime/Clock.h"
#include "runtime/LogCategories.h"
#include "store/Paths.h"
#include "sync/LogPrivacy.h"
#include "sync/RideFiles.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace taldo::sync {

// Lives in pass() and goes by reference to each step. `byActivity` holds copies of the rows as
// indexed, so changes to the table must go through the repository, which works on the current row.
struct RideMirror::PassState {
    std::map<std::string, store::RideRecord> byActivity;
    // Ids of all indexed rows, also of those without a server id, which `byActivity` cannot find.
    std::set<core::Uuid> localIds;
    // The starts of the rides recorded here, linked or not.
    std::vector<std::int64_t> recordedStarts;
    // In seconds, added to a ride's start to get its discard date.
    double retention = 0;
    // Read once, so that the discard checks and the update times of one pass agree.
    core::Instant now;
    // FIT files fetched for known and new rides together; the walk ends at maxDownloadsPerPass.
    std::int64_t downloads = 0;
    // Known rides whose detail was asked for, counted before the request, so a failed one uses up
    // the allowance too.
    std::int64_t existingDetails = 0;
    Pass result;
};

namespace {

// ASCII digits only, whatever the locale.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The caller must have checked that the first two characters are digits; what follows is ignored,
// so "05:30" gives 5.
int twoDigits(std::string_view s)
{
    return (s[0] - '0') * 10 + (s[1] - '0');
}

// A trailing numeric offset: sign, two digits, an optional colon, two digits.
struct Offset {
    std::size_t at;  // where the sign stands
    char sign;
    int hours;
    int minutes;
};

// Tries the six characters with a colon first, then the five without. For "T10:00:00+0100" the
// last six are "0+0100", which has no sign in front, so the five-character try finds "+0100" with
// 1 hour and 0 minutes.
std::optional<Offset> trailingOffset(std::string_view text)
{
    for (const std::size_t length : {std::size_t(6), std::size_t(5)}) {
        // Something must stand before the offset: a text that is only "+01:00" has none.
        if (text.size() <= length)
            continue;
        const std::string_view tail = text.substr(text.size() - length);
        const bool colon = length == 6;
        if ((tail[0] != '+' && tail[0] != '-') || !isDigit(tail[1]) || !isDigit(tail[2]) ||
            (colon && tail[3] != ':'))
            continue;
        // The minutes start after the colon at index 4, or directly at index 3.
        const std::string_view minutes = tail.substr(colon ? 4 : 3);
        if (!isDigit(minutes[0]) || !isDigit(minutes[1]))
            continue;
        // A line break before the offset rules out any offset, without trying the shorter form.
        if (text.substr(0, text.size() - length).find('\n') != std::string_view::npos)
            return std::nullopt;
        return Offset{text.size() - length, tail[0], twoDigits(tail.substr(1)), twoDigits(minutes)};
    }
    return std::nullopt;
}

// The internet date-time form: "T" between date and time, and a zone of "Z"
// or a signed "HH:MM".
bool isInternetForm(std::string_view text)
{
    // Ten characters of date, the "T", eight of time and the "Z" make 20. The check also keeps
    // text[10] and the cut of the last six characters within the text.
    if (text.size() < 20 || text[10] != 'T')
        return false;
    if (text.back() == 'Z')
        return true;
    const std::string_view zone = text.substr(text.size() - 6);
    return (zone[0] == '+' || zone[0] == '-') && isDigit(zone[1]) && isDigit(zone[2]) && zone[3] == ':' &&
           isDigit(zone[4]) && isDigit(zone[5]);
}

// Halves go away from zero, so 0.0625 s gives 63 ms and -0.0625 s gives -63 ms. Values beyond the
// integer range stop at its limits.
std::int64_t roundedMs(double seconds)
{
    return core::saturatingCast<std::int64_t>(core::roundHalfAwayFromZero(seconds * 1000.0));
}

// An api::Problem carries its own description, which is preferred to what().
std::string describe(const std::exception &e)
{
    if (const auto *problem = dynamic_cast<const api::Problem *>(&e))
        return problem->description();
    return e.what();
}

// What the file thread hands back to the pass; the path is in the text form the ride row stores.
struct WrittenFit {
    std::string path;
    std::optional<double> distance;
};

// On the file thread: the file written and checked, and the distance it records.
WrittenFit writeFit(const std::filesystem::path &file, const std::vector<std::uint8_t> &bytes)
{
    // Throws when the file is not written or does not compare equal, so no caller gets a path to
    // store for it. The distance comes from the bytes in memory.
    RideFiles::writeVerified(file, bytes);
    return {file.string(), core::FitSessionReader::totalDistance_m(bytes)};
}

} // namespace

// Without a FileThread from the caller the mirror makes its own, so m_files can be used unchecked.
// The clock is kept as a pointer, which leaves the mirror copyable as run() needs.
RideMirror::RideMirror(api::TaldoClient client, store::RideRepository rides, std::filesystem::path ridesDirectory,
                       std::string athleteId, std::optional<store::SettingsRepository> settings,
                       const runtime::Clock &clock, std::shared_ptr<FileThread> files)
    : m_client(std::move(client)), m_rides(std::move(rides)), m_ridesDirectory(std::move(ridesDirectory)),
      m_athleteId(std::move(athleteId)), m_settings(std::move(settings)), m_clock(&clock),
      m_files(files ? std::move(files) : std::make_shared<FileThread>())
{
}

// Normalises the zone first, then checks the form, then parses. An ending of "-0330" becomes
// "-03:30" with an offset of -(3 * 60 + 30) = -210 minutes. The offset is only reported beside the
// instant; the milliseconds come from the parser, which reads the zone itself.
std::optional<RideMirror::Start> RideMirror::parseStart(std::string_view text)
{
    std::string parsed(text);
    std::int64_t offset = 0;
    const auto trailing = trailingOffset(text);
    // Out of this range the offset stays 0 and the text unchanged: "+2400" then fails the form
    // check for want of a colon, and "+24:00" is left to the parser.
    if (trailing && trailing->hours <= 23 && trailing->minutes <= 59) {
        offset = (trailing->hours * 60 + trailing->minutes) * (trailing->sign == '-' ? -1 : 1);
        // Six characters; the room is for values the compiler cannot rule out.
        char zone[16];
        // Always with a colon, since isInternetForm() refuses "+0100".
        std::snprintf(zone, sizeof zone, "%c%02d:%02d", trailing->sign, trailing->hours, trailing->minutes);
        parsed = std::string(text.substr(0, trailing->at)) + zone;
    } else if (!parsed.empty() && parsed.back() == 'z') {
        parsed.back() = 'Z';
    }
    if (!isInternetForm(parsed))
        return std::nullopt;
    const auto instant = core::Instant::parseIso8601(parsed);
    if (!instant)
        return std::nullopt;
    return Start{instant->unixMilliseconds(), offset};
}

// Builds the row without any request or file. The FIT path and the distance are left for mirror()
// to fill in. mirrored() later knows the row by an upload time equal to its start, so the caller
// must pass the start as `uploadedAt`.
store::RideRecord RideMirror::record(const api::TrainerRideOut &entry, const api::TrainerRideDetailOut &detail,
                                     Start start, const std::string &athleteId, core::Instant uploadedAt,
                                     core::Instant discardAfter, core::Instant updatedAt)
{
    store::RideRecord r;
    r.id = localId(athleteId, entry.id);
    r.athleteId = athleteId;
    r.state = store::RideState::synced;
    r.program.kind = entry.kind;
    r.program.title = entry.name.value_or("Libre");
    r.program.planned_id = entry.planned_id;
    r.program.protocol_id = entry.protocol_id;
    r.program.on = entry.on;
    r.program.power_zones_model = "manual";
    r.program.hr_zones_model = "manual";
    r.mode = store::ControlMode::erg;
    r.startedAtMs = start.ms;
    r.utcOffsetMin = start.utcOffsetMin;

    std::vector<api::TrainerRideLapOut> laps = detail.laps;
    // In index order; laps with the same index keep the server's order.
    std::stable_sort(laps.begin(), laps.end(), [](const auto &a, const auto &b) { return a.idx < b.idx; });
    for (const auto &lap : laps) {
        // Written as a negation so that a NaN duration is dropped along with missing, zero and
        // negative ones.
        if (!lap.duration_s || !(*lap.duration_s > 0))
            continue;
        core::FitLap fitLap;
        // A lap's start counts in seconds from the ride's start: 90.5 puts it 90500 ms later. The
        // end builds on the rounded start, so the lap lasts exactly its rounded duration unless a
        // sum saturates.
        fitLap.start = core::saturatingAdd(start.ms, roundedMs(lap.start_s));
        fitLap.end = core::saturatingAdd(fitLap.start, roundedMs(*lap.duration_s));
        fitLap.trigger = core::LapTrigger::manual;
        r.laps.push_back(fitLap);
    }

    r.activityId = entry.id;
    r.uploadedAt = uploadedAt;
    r.discardAfter = discardAfter;
    r.updatedAt = updatedAt;
    store::RideSummary summary;
    // The elapsed time falls back to the duration, and to 0 when the server gives neither.
    summary.elapsed_s = core::saturatingCast<std::int64_t>(
        core::roundHalfAwayFromZero(entry.elapsed_s.value_or(entry.duration_s.value_or(0))));
    summary.avgPowerW = entry.avg_power_w;
    summary.avgHr = entry.avg_hr;
    summary.avgCadence = entry.avg_cadence;
    summary.kj = entry.kj;
    r.summary = summary;
    return r;
}

QCoro::Task<RideMirror::Pass> RideMirror::run(std::stop_token stop) const
{
    // The copy lives in the coroutine's frame. The pass suspends many times, and its members must
    // stay alive even when the caller's mirror was a temporary.
    const RideMirror self = *this;
    co_return co_await self.pass(std::move(stop));
}

// Missing settings and a setting that cannot be read both give the default: 30 days, or 2592000
// seconds.
QCoro::Task<double> RideMirror::retentionSeconds() const
{
    std::int64_t days = defaultRetentionDays;
    if (m_settings) {
        try {
            auto reading = m_settings->get<std::int64_t>("retention.days", defaultRetentionDays);
            days = co_await std::move(reading);
        } catch (const std::exception &) {
            days = defaultRetentionDays;
        }
    }
    co_return static_cast<double>(days) * 86400.0;
}

QCoro::Task<RideMirror::Pass> RideMirror::pass(std::stop_token stop) const
{
    std::vector<api::TrainerRideOut> entries;
    try {
        entries = (co_await m_client.rides(stop)).items;
    } catch (const api::Problem &problem) {
        co_return Pass{0, {"rides: " + problem.description()}};
    }
    // Both maps are filled before the list is cut to maxRides, so a local ride can still be linked
    // when its duplicate or original lies beyond the cut.
    std::map<std::string, std::string> originalOf;
    std::map<std::string, std::int64_t> starts;
    for (const auto &entry : entries) {
        // An entry naming itself as its original gives nothing to link.
        if (entry.duplicate_of && *entry.duplicate_of != entry.id)
            originalOf.emplace(entry.id, *entry.duplicate_of);
        // An entry with an unreadable start is left out, and linkToOriginals() then links nothing
        // to it.
        if (const auto start = parseStart(entry.start_time))
            starts.emplace(entry.id, start->ms);
    }
    if (entries.size() > static_cast<std::size_t>(maxRides))
        entries.resize(static_cast<std::size_t>(maxRides));

    std::vector<store::RideRecord> locals;
    try {
        locals = co_await m_rides.list(localRidesRead);
    } catch (const std::exception &e) {
        // Without the local rows every server ride would look new, so the pass stops here.
        co_return Pass{0, {"rides: " + std::string(e.what())}};
    }

    PassState state;
    state.retention = co_await retentionSeconds();
    state.now = m_clock->wall();
    if (!originalOf.empty()) {
        auto linking = linkToOriginals(originalOf, starts, locals, state, stop);
        co_await std::move(linking);
    }
    // Must follow the linking: once a recorded ride carries the original's id, the mirror's row
    // under that same id shows up as its copy.
    auto removing = removeCopies(locals, state, stop);
    co_await std::move(removing);
    // Indexed only now, so that removed rows are not found and relinked ones are found under their
    // new id. Where rows share a server id, the first one listed is indexed.
    for (auto &local : locals) {
        state.localIds.insert(local.id);
        if (local.activityId)
            state.byActivity.try_emplace(*local.activityId, local);
        if (recordedHere(local, m_athleteId))
            state.recordedStarts.push_back(*local.startedAtMs);
    }

    for (const auto &entry : entries) {
        if (entry.duplicate_of)
            continue;
        // Ends the walk for known and new rides alike; what is left waits for another pass.
        if (stop.stop_requested() || state.downloads >= maxDownloadsPerPass)
            break;
        if (const auto known = state.byActivity.find(entry.id); known != state.byActivity.end()) {
            auto completing = complete(entry, known->second, state, stop);
            co_await std::move(completing);
            continue;
        }
        // A row may have the server's id as its own without being linked to it. Storing the ride
        // again would clash with that row.
        if (const auto id = core::Uuid::parse(entry.id); id && state.localIds.contains(*id))
            continue;
        const auto start = parseStart(entry.start_time);
        if (!start) {
            // Placeholders stand in for the id and the start text, so neither reaches the log.
            qCInfo(runtime::lcMirror, "mirror ride %s skipped: start_time %s unreadable", privateArgument,
                   privateArgument);
            continue;
        }
        // A copy of a ride recorded here (its upload reached the server more
        // than once, marked as a duplicate or not): that ride, not another.
        const bool recorded = std::any_of(state.recordedStarts.begin(), state.recordedStarts.end(),
                                          [&](auto ms) { return sameStart(ms, start->ms); });
        if (recorded)
            continue;
        auto mirroring = mirror(entry, *start, state, stop);
        co_await std::move(mirroring);
    }
    co_return std::move(state.result);
}

// Fetches the FIT file of a ride that has a row already. The row is changed only after the file is
// written and checked, so a failure on the way leaves it as it was.
QCoro::Task<void> RideMirror::complete(const api::TrainerRideOut &entry, const store::RideRecord &local,
                                       PassState &state, const std::stop_token &stop) const
{
    // Only rides without a file and still before their discard date; a row with no discard date is
    // left alone.
    if (local.fitPath || !local.discardAfter || !(*local.discardAfter > state.now))
        co_return;
    if (state.existingDetails >= maxExistingDetailsPerPass)
        co_return;
    ++state.existingDetails;
    try {
        const auto detail = co_await m_client.ride(entry.id, stop);
        if (!detail.fit_url)
            co_return;
        auto bytes = co_await m_client.downloadFIT(*detail.fit_url, stop);
        // The lambda owns the path and the bytes, as it runs on another thread.
        auto writing = FileThread::run(m_files, [file = store::Paths::fit(local.id, m_ridesDirectory),
                                                 bytes = std::move(bytes)] { return writeFit(file, bytes); });
        const WrittenFit written = co_await std::move(writing);
        // Runs on the row as it is at that moment, not on `local`. A distance already there wins
        // over the one from the file.
        auto changing = m_rides.change(local.id, [written, now = state.now](store::RideRecord &ride) {
            ride.fitPath = written.path;
            if (ride.summary && !ride.summary->distanceM)
                ride.summary->distanceM = written.distance;
            ride.updatedAt = now;
        });
        if (!co_await std::move(changing))
            co_return; // removed meanwhile: not brought back
        ++state.downloads;
        ++state.result.rides;
    } catch (const std::exception &e) {
        note(state, entry.id, describe(e), stop);
    }
}

// Stores a row for a server ride the table lacks. Inside the retention period the file comes first
// and the row last, so a failed download or write stores no row and the ride is still new to a
// later pass.
QCoro::Task<void> RideMirror::mirror(const api::TrainerRideOut &entry, Start start, PassState &state,
                                     const std::stop_token &stop) const
{
    const core::Instant startDate = core::Instant::fromUnixMilliseconds(start.ms);
    // Counted from the ride's start, not from today. With 30 days, a ride that began 31 days ago
    // is already past its date: it gets its row but no FIT file.
    const core::Instant discardDate = startDate + state.retention;
    try {
        const auto detail = co_await m_client.ride(entry.id, stop);
        store::RideRecord ride = record(entry, detail, start, m_athleteId, startDate, discardDate, state.now);
        std::optional<double> distance;
        if (discardDate > state.now && detail.fit_url) {
            auto bytes = co_await m_client.downloadFIT(*detail.fit_url, stop);
            auto writing = FileThread::run(m_files, [file = store::Paths::fit(ride.id, m_ridesDirectory),
                                                     bytes = std::move(bytes)] { return writeFit(file, bytes); });
            const WrittenFit written = co_await std::move(writing);
            ride.fitPath = written.path;
            ++state.downloads;
            distance = written.distance;
        }
        // Reached without a distance when no file was fetched or the file records none. The
        // activity is asked instead, and a Problem there only leaves the distance empty: the row
        // is still stored.
        if (!distance) {
            try {
                distance = (co_await m_client.activity(entry.id, stop)).distance_m;
            } catch (const api::Problem &) {
                distance.reset();
            }
        }
        // record() sets a summary on each row it builds, so it can be used unchecked.
        ride.summary->distanceM = distance;
        // Another pass may have stored the ride meanwhile: its row stays.
        auto inserting = m_rides.insertUnlessLinked(std::move(ride));
        if (co_await std::move(inserting))
            ++state.result.rides;
    } catch (const std::exception &e) {
        note(state, entry.id, describe(e), stop);
    }
}

// Rows lacking an upload time or a start are not taken for copies, which protects them from
// removeCopies().
bool RideMirror::mirrored(const store::RideRecord &ride)
{
    if (ride.sampleCount != 0 || !ride.uploadedAt || !ride.startedAtMs)
        return false;
    const double gap = *ride.uploadedAt - core::Instant::fromUnixMilliseconds(*ride.startedAtMs);
    // The gap is in seconds; less than a millisecond either way counts as equal, which leaves room
    // for rounding in the doubles.
    return gap > -0.001 && gap < 0.001;
}

// A ride without a start matches none, not even another without one.
bool RideMirror::sameStart(const store::RideRecord &a, const store::RideRecord &b)
{
    if (!a.startedAtMs || !b.startedAtMs)
        return false;
    return sameStart(*a.startedAtMs, *b.startedAtMs);
}

bool RideMirror::sameStart(std::int64_t aMs, std::int64_t bMs)
{
    // In unsigned arithmetic: starts far apart cannot overflow the gap.
    const auto gap = aMs > bMs ? static_cast<std::uint64_t>(aMs) - static_cast<std::uint64_t>(bMs)
                               : static_cast<std::uint64_t>(bMs) - static_cast<std::uint64_t>(aMs);
    // The limit itself counts: starts 2000 ms apart match, 2001 ms apart do not.
    return gap <= static_cast<std::uint64_t>(sameStartMs);
}

// Uses no random part or clock, so overlapping passes get the same id and the insert can see that
// the ride is already there. Changing the hashed bytes or their order would give rides stored
// before a different id.
core::Uuid RideMirror::localId(std::string_view athleteId, std::string_view serverId)
{
    if (const auto id = core::Uuid::parse(serverId))
        return *id;
    // A name-based (version 5 form) identifier of the athlete and the server id.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView("taldo.mirror\n"));
    hash.addData(QByteArrayView(athleteId.data(), static_cast<qsizetype>(athleteId.size())));
    // Keeps the two parts apart: without it, athlete "ab" with ride "c" and athlete "a" with ride
    // "bc" would hash alike.
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArrayView(serverId.data(), static_cast<qsizetype>(serverId.size())));
    const QByteArray digest = hash.result();
    core::Uuid id;
    // SHA-1 gives 20 bytes, more than the id holds; the rest is dropped.
    for (std::size_t i = 0; i < id.bytes.size(); ++i)
        id.bytes[i] = static_cast<std::uint8_t>(digest[static_cast<qsizetype>(i)]);
    // The upper half of this byte becomes the version, so 0xA7 turns into 0x57. In byte 8 the top
    // two bits become the variant 10, so 0xFF turns into 0xBF.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x50);
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

// A row with no server id counts without asking mirrored(), since the mirror sets one on each row
// it makes.
bool RideMirror::recordedHere(const store::RideRecord &ride, std::string_view athleteId)
{
    return ride.startedAtMs && ride.state != store::RideState::aborted && ride.athleteId == athleteId &&
           (!ride.activityId || !mirrored(ride));
}

// Changes the table and `locals` together, because removeCopies() and the index work from
// `locals`.
QCoro::Task<void> RideMirror::linkToOriginals(const std::map<std::string, std::string> &originalOf,
                                              const std::map<std::string, std::int64_t> &starts,
                                              std::vector<store::RideRecord> &locals, PassState &state,
                                              const std::stop_token &stop) const
{
    // A ride sent again after its answer was lost is linked to the server's
    // duplicate: the first copy, the one the server lists, is this ride.
    for (auto &local : locals) {
        if (!local.activityId)
            continue;
        const auto found = originalOf.find(*local.activityId);
        if (found == originalOf.end())
            continue;
        const std::string duplicate = found->first;
        const std::string original = found->second;
        // Only to a first copy the server lists, starting when this ride does.
        const auto originalStart = starts.find(original);
        // An original that is not listed, or whose start could not be read, is missing from
        // `starts` and is not linked to.
        if (originalStart == starts.end() || !local.startedAtMs || !sameStart(originalStart->second, *local.startedAtMs))
            continue;
        // Another ride recorded here stands for the original: two rides, both kept as they are.
        const bool taken = std::any_of(locals.begin(), locals.end(), [&](const store::RideRecord &other) {
            // A mirrored row under the original does not stand in the way. Say B is a duplicate of
            // A, the recorded ride is linked to B and a mirrored row to A: the recorded ride moves
            // to A, and removeCopies() then takes the mirrored row for its copy.
            return other.id != local.id && other.activityId == original && !mirrored(other);
        });
        if (taken)
            continue;
        try {
            auto changing = m_rides.change(local.id, [duplicate, original, now = state.now](store::RideRecord &ride) {
                // The row may have been linked elsewhere since `locals` was read; then it stays as
                // it is.
                if (ride.activityId != duplicate)
                    return;
                ride.activityId = original;
                ride.updatedAt = now;
            });
            if (co_await std::move(changing)) {
                local.activityId = original;
                local.updatedAt = state.now;
            }
        } catch (const std::exception &e) {
            note(state, duplicate, describe(e), stop);
        }
    }
}

// First decides which rows go, then removes them one by one, and shrinks `locals` only at the end.
QCoro::Task<void> RideMirror::removeCopies(std::vector<store::RideRecord> &locals, PassState &state,
                                           const std::stop_token &stop) const
{
    // The mirror's copy of a ride recorded here (mirrored while the ride was
    // linked to the duplicate, before its upload was answered, or from an
    // unmarked copy of its file) is that ride once more; of a server ride
    // stored twice one row stays: the one under its own id, else one with
    // its file, else the newest. Only rows without samples go, with the
    // files the mirror made of them; a ride recorded here keeps everything.
    std::set<core::Uuid> doomed;
    // The row kept so far for each server id. The pointers lead into `locals`, so it must not grow
    // or shrink while they are in use.
    std::map<std::string, const store::RideRecord *> keptOf;
    for (const auto &copy : locals) {
        if (!copy.activityId || !mirrored(copy) || copy.athleteId != m_athleteId)
            continue;
        // Two mirrored rows cannot doom each other here: a linked row that is mirrored is not
        // recordedHere().
        const bool ofRecorded = std::any_of(locals.begin(), locals.end(), [&](const store::RideRecord &kept) {
            return kept.id != copy.id && recordedHere(kept, m_athleteId) &&
                   (kept.activityId == copy.activityId || sameStart(kept, copy));
        });
        if (ofRecorded) {
            doomed.insert(copy.id);
            continue;
        }
        const auto [at, first] = keptOf.try_emplace(*copy.activityId, &copy);
        if (first)
            continue;
        const store::RideRecord *held = at->second;
        // Pairs compare by their first part first, so a row under its own id without a file (true,
        // false) beats another row with one (false, true).
        const auto rank = [&](const store::RideRecord &r) {
            return std::pair(r.id == localId(m_athleteId, *r.activityId), r.fitPath.has_value());
        };
        // On a tie the row met first in `locals` stays.
        if (rank(copy) > rank(*held)) {
            doomed.insert(held->id);
            at->second = &copy;
        } else {
            doomed.insert(copy.id);
        }
    }
    if (doomed.empty())
        co_return;
    // Rows can name the same file; one that a remaining row still uses must not be deleted.
    std::set<std::string> keptFiles;
    for (const auto &ride : locals)
        if (!doomed.contains(ride.id) && ride.fitPath)
            keptFiles.insert(*ride.fitPath);
    // Kept apart from `doomed`: a row that could not be removed stays in `locals` and is indexed
    // like the others.
    std::set<core::Uuid> removed;
    for (const auto &copy : locals) {
        if (!doomed.contains(copy.id))
            continue;
        try {
            // The row goes before its file. If this fails, the file is left too, and the row does
            // not point to nothing.
            auto removing = m_rides.remove(copy.id);
            co_await std::move(removing);
            removed.insert(copy.id);
        } catch (const std::exception &e) {
            note(state, *copy.activityId, describe(e), stop);
            continue;
        }
        if (copy.fitPath && !keptFiles.contains(*copy.fitPath)) {
            auto deleting = FileThread::run(m_files, [file = std::filesystem::path(*copy.fitPath)] {
                std::error_code ignored;
                // The error code keeps a missing or locked file from throwing; the row is gone
                // either way.
                std::filesystem::remove(file, ignored);
                return true;
            });
            co_await std::move(deleting);
        }
    }
    std::erase_if(locals, [&](const store::RideRecord &ride) { return removed.contains(ride.id); });
}

// Adds the failure to the pass result, with the ride's id and the full text. The log line gets
// placeholders for both.
void RideMirror::note(PassState &state, const std::string &rideId, const std::string &description,
                      const std::stop_token &stop)
{
    // A request cut short by the stop is no failure of the ride.
    if (stop.stop_requested())
        return;
    qCDebug(runtime::lcMirror, "mirror ride %s failed: %s", privateArgument, privateArgument);
    state.result.errors.push_back("ride " + rideId + ": " + description);
}

} // namespace taldo::sync
