/*
 * Writes a ride as FIT messages into one FitWriter, in the order the file needs them. Identity,
 * devices and developer field descriptions come first, then one record per sample with events
 * slotted between them, and last the laps, session and activity. The layout computed from all
 * samples up front decides which optional fields the records carry. Laps and session share the
 * same summary and timer arithmetic, so their totals follow the same rules. Values travel as
 * optional doubles, and an absent one stays absent until the writer encodes it.
 */
#include "core/fit/FitActivityEncoder.h"

#include "core/fit/FitDev.h"
#include "core/fit/FitWriter.h"
#include "core/support/RecordCoding.h"
#include "core/support/Rounding.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace taldo::core::FitActivityEncoder {

namespace {

using T = FitBaseType;

// Global message numbers of the FIT profile.
enum Mesg : std::int64_t {
    fileId = 0,
    session = 18,
    lap = 19,
    record = 20,
    event = 21,
    deviceInfo = 23,
    activityMesg = 34,
    fieldDescription = 206,
    developerDataId = 207,
};

constexpr double manufacturerDevelopment = 255;
constexpr double sportCycling = 2;
constexpr double subSportIndoorCycling = 6;

struct Stats {
    std::optional<double> avg;
    std::optional<double> max;
};

struct Summary {
    Stats power, hr, cadence;
    std::optional<double> distance_m;
    double work_j = 0;
};

// Accumulates Stats in list order; absent and non-finite values are dropped.
struct StatsSum {
    double sum = 0;
    double max = 0;
    std::int64_t count = 0;
    void add(std::optional<double> v)
    {
        if (!v || !std::isfinite(*v))
            return;
        sum += *v;
        // The first value sets the maximum directly, so a list of only negative values does not
        // report 0.
        max = count == 0 ? *v : std::max(max, *v);
        ++count;
    }
    Stats stats() const
    {
        // With nothing added both figures stay absent, which keeps a ride without a sensor apart
        // from one that measured zero.
        if (count == 0)
            return {};
        return {sum / static_cast<double>(count), max};
    }
};

std::optional<double> real(const std::optional<std::int64_t> &v)
{
    return v ? std::optional<double>(static_cast<double>(*v)) : std::nullopt;
}

std::optional<double> scaled(const std::optional<double> &v, double scale)
{
    return v ? std::optional<double>(*v * scale) : std::nullopt;
}

// The summary of the samples with from <= t < to, or of all of them.
Summary summary(std::span<const FitSample> samples, std::int64_t from, std::int64_t to, bool all)
{
    StatsSum power, hr, cadence;
    std::optional<double> low, high;
    Summary out;
    for (const auto &s : samples) {
        if (!all && (s.t < from || s.t >= to))
            continue;
        power.add(real(s.power_w));
        hr.add(real(s.hr_bpm));
        // Zero cadence is left out, so coasting does not pull the average down: 90, 0 and 80
        // average 85, not 56.7. Power and heart rate keep their zeros.
        if (s.cadence_rpm && *s.cadence_rpm != 0)
            cadence.add(real(s.cadence_rpm));
        if (s.distance_m) {
            // Distance is the highest reading minus the lowest, so a ride whose counter starts at
            // 500 m and ends at 2500 m covers 2000 m. Samples without a distance are passed over.
            low = low ? std::min(*low, *s.distance_m) : *s.distance_m;
            high = high ? std::max(*high, *s.distance_m) : *s.distance_m;
        }
        // Each sample adds its watts once, which equals joules when samples are one second apart.
        if (s.power_w && *s.power_w > 0)
            out.work_j += static_cast<double>(*s.power_w);
    }
    out.power = power.stats();
    out.hr = hr.stats();
    out.cadence = cadence.stats();
    if (low)
        out.distance_m = *high - *low;
    return out;
}

// Differences of times are taken in doubles: times from a damaged journal
// must not overflow (a ride's milliseconds are far inside 2^53).
double millisBetween(std::int64_t from, std::int64_t to) { return static_cast<double>(to) - static_cast<double>(from); }

// Length of a to b in seconds minus the parts of pauses that fall inside it. A pause runs from its
// stop to its start, the moment the timer stops and the moment it resumes.
double timerSeconds(std::int64_t a, std::int64_t b, const std::vector<Pause> &pauses)
{
    double paused = 0;
    // Each pause is clipped to the interval. For 0 to 60000 ms, a pause from 50000 to 70000 takes
    // off 10 s and leaves 50 s. A pause wholly outside comes out negative and is raised to zero,
    // since it would otherwise lengthen the time.
    for (const auto &p : pauses)
        paused += std::max(0.0, millisBetween(std::max(p.stop, a), std::min(p.start, b)));
    return (millisBetween(a, b) - paused) / 1000.0;
}

FitField num(std::uint8_t n, T type, std::optional<double> v) { return FitField::numeric(n, type, v); }

double fitSeconds(std::int64_t ms) { return static_cast<double>(fitTime(ms)); }

double lapTrigger(LapTrigger trigger)
{
    switch (trigger) {
    case LapTrigger::manual: return 0;
    case LapTrigger::time: return 1;
    case LapTrigger::session_end: break;
    }
    return 7;
}

} // namespace

std::int64_t fitTime(std::int64_t ms)
{
    // Integer division truncates towards zero, so times before 1970 need one more step down: -1500
    // ms gives -1 with remainder -500, and becomes -2. The constant is the number of seconds from
    // the Unix epoch to the FIT epoch.
    std::int64_t seconds = ms / 1000;
    if (ms % 1000 < 0)
        --seconds;
    return seconds - 631065600;
}

std::vector<std::uint8_t> uuidBytes(std::string_view text)
{
    std::vector<std::uint8_t> out;
    // Holds the first digit of a pair until the second arrives, with -1 meaning none is waiting.
    // Hyphens and other non-hex characters are skipped even inside a pair, and an unpaired last
    // digit is dropped. The text "5a4e" gives the bytes 0x5a and 0x4e.
    int high = -1;
    for (const char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    return out;
}

std::vector<std::uint8_t> encode(const FitActivity &a)
{
    const auto &samples = a.samples;
    // The last sample is taken to last one second, so samples at 0 to 9000 ms after the start make
    // a 10 s ride. A ride without samples lasts one second, and a last sample earlier than the
    // start cannot move the end before it.
    const std::int64_t end = saturatingAdd<std::int64_t>(samples.empty() ? a.start : std::max(samples.back().t, a.start), 1000);

    // Sorted copies, because the activity is const and the loop below walks both lists with an
    // index that only moves forward. Stable sorting keeps entries with equal times in their given
    // order.
    std::vector<Pause> pauses = a.pauses;
    std::stable_sort(pauses.begin(), pauses.end(), [](const Pause &x, const Pause &y) { return x.stop < y.stop; });
    std::vector<FitSourceEvent> drops = a.sourceEvents;
    std::stable_sort(drops.begin(), drops.end(),
                     [](const FitSourceEvent &x, const FitSourceEvent &y) { return x.t < y.t; });

    const FitDev::DevLayout layout = FitDev::devLayout(samples);
    // One finite core temperature anywhere puts the field in all records, so the set of native
    // fields stays the same from sample to sample.
    const bool hasCore = std::any_of(samples.begin(), samples.end(),
                                     [](const FitSample &s) { return s.core_c && std::isfinite(*s.core_c); });
    // FIT stores the software version in hundredths, so version 3 is written as 300.
    const double softwareVersion = static_cast<double>(a.softwareVersion) * 100;
    const double startTime = fitSeconds(a.start);

    // One buffer sized for the whole file, so that the file is never copied
    // and its buffer never regrows.
    std::size_t recordSize = 1 + 4 + 2 + 1 + 1 + 2 + 4 + (layout.hasRoom ? 1 : 0) + (hasCore ? 2 : 0);
    for (const auto &d : layout.descriptions)
        recordSize += static_cast<std::size_t>(fitbase::numericSize(d.type));
    FitWriter w;
    w.records.reserve(4096 + samples.size() * recordSize + a.laps.size() * 96 + a.devices.size() * 96 +
                      (a.pauses.size() * 2 + a.sourceEvents.size()) * 24 + layout.descriptions.size() * 96);

    w.message(fileId, {num(0, T::enum_, 4), num(1, T::uint16, manufacturerDevelopment), num(2, T::uint16, 0),
                       num(3, T::uint32z, a.serial), num(4, T::uint32, startTime),
                       FitField::string(8, a.productName, 32)});
    w.message(deviceInfo, {num(253, T::uint32, startTime), num(0, T::uint8, 0),
                           num(2, T::uint16, manufacturerDevelopment), num(4, T::uint16, 0),
                           num(5, T::uint16, softwareVersion), FitField::string(27, a.productName, 32)});
    // Index 0 is the application, written just above, so the ride's devices are numbered from 1.
    for (std::size_t i = 0; i < a.devices.size(); ++i) {
        const auto &device = a.devices[i];
        w.message(deviceInfo, {num(253, T::uint32, startTime), num(0, T::uint8, static_cast<double>(i + 1)),
                               num(2, T::uint16, manufacturerDevelopment), num(4, T::uint16, 0),
                               num(5, T::uint16, std::nullopt),
                               FitField::string(27, device.kind + ": " + device.label(), 32)});
    }

    // Developer fields have to be declared before the first record that uses them. A ride without
    // any gets neither message.
    if (!layout.descriptions.empty()) {
        w.message(developerDataId, {FitField::bytes(1, uuidBytes(developerId), 16), num(3, T::uint8, 0),
                                    num(4, T::uint32, softwareVersion)});
        for (const auto &d : layout.descriptions)
            w.message(fieldDescription,
                      {num(0, T::uint8, 0), num(1, T::uint8, static_cast<double>(d.num)),
                       num(2, T::uint8, fitbase::typeByte(d.type)), FitField::string(3, d.name, 32),
                       FitField::string(8, d.units, 16), num(14, T::uint16, record)});
    }

    auto timer = [&](std::int64_t t, double type) {
        w.message(event, {num(253, T::uint32, fitSeconds(t)), num(0, T::enum_, 0), num(1, T::enum_, type),
                          num(4, T::uint8, 0)});
    };
    // A source whose device is not in the list still gets its event, with the device field left
    // absent.
    auto drop = [&](const FitSourceEvent &e) {
        const auto device = FitDev::deviceIndex(a.devices, e.kind);
        w.message(event,
                  {num(253, T::uint32, fitSeconds(e.t)), num(0, T::enum_, 47), num(1, T::enum_, 3),
                   num(3, T::uint32, e.why == FitSourceEvent::Why::disconnected ? 2 : 3),
                   num(13, T::uint8, device ? std::optional<double>(static_cast<double>(*device)) : std::nullopt)});
    };

    timer(a.start, 0);

    std::size_t nextDrop = 0;
    std::size_t nextPause = 0;
    std::vector<FitField> fields;
    std::vector<FitDevField> dev;
    for (const auto &s : samples) {
        // Source events go ahead of the first sample that is not earlier than they are.
        while (nextDrop < drops.size() && drops[nextDrop].t <= s.t)
            drop(drops[nextDrop++]);
        // A pause waits until a sample reaches its resume time. Its stop (type 4) and start (type
        // 0) are then written together, ahead of that sample.
        while (nextPause < pauses.size() && pauses[nextPause].start <= s.t) {
            timer(pauses[nextPause].stop, 4);
            timer(pauses[nextPause].start, 0);
            ++nextPause;
        }
        // The vector is reused, so its storage is not allocated again for each sample.
        fields.clear();
        fields.push_back(num(253, T::uint32, fitSeconds(s.t)));
        fields.push_back(num(7, T::uint16, real(s.power_w)));
        fields.push_back(num(3, T::uint8, real(s.hr_bpm)));
        fields.push_back(num(4, T::uint8, real(s.cadence_rpm)));
        // FIT keeps speed in mm/s and distance in cm: 8.5 m/s is written as 8500 and 12.34 m as
        // 1234.
        fields.push_back(num(6, T::uint16, scaled(s.speed_ms, 1000)));
        fields.push_back(num(5, T::uint32, scaled(s.distance_m, 100)));
        if (layout.hasRoom)
            fields.push_back(num(13, T::sint8, s.room_c));
        if (hasCore)
            fields.push_back(num(139, T::uint16, scaled(s.core_c, 100)));
        FitDev::recordFields(layout, s, a.devices, dev);
        w.message(record, fields, dev);
    }
    // Source events later than the last sample have no record to precede, so they are written
    // here.
    while (nextDrop < drops.size())
        drop(drops[nextDrop++]);

    // Laps find their samples by binary search when the samples are in time order.
    const bool ordered = std::is_sorted(samples.begin(), samples.end(),
                                        [](const FitSample &x, const FitSample &y) { return x.t < y.t; });
    std::vector<FitLap> laps = a.laps;
    // A ride without laps gets one covering all of it, so the file has at least one lap and the
    // session's lap count is never zero.
    if (laps.empty())
        laps.push_back(FitLap{a.start, end, std::nullopt, LapTrigger::session_end});
    for (std::size_t k = 0; k < laps.size(); ++k) {
        // A local called lap would hide the message number of that name, which is needed below.
        const FitLap &lapValue = laps[k];
        // A lap cannot begin before the ride. The clamped start is used for the samples, the start
        // field and both durations, so they agree.
        const std::int64_t ls = std::max(lapValue.start, a.start);
        Summary sum;
        if (ordered) {
            const auto byTime = [](const FitSample &s, std::int64_t t) { return s.t < t; };
            const auto first = std::lower_bound(samples.begin(), samples.end(), ls, byTime);
            // A lap that ends before its start would put last ahead of first. Raising it to first
            // gives an empty span, and so a summary without values.
            const auto last = std::max(first, std::lower_bound(samples.begin(), samples.end(), lapValue.end, byTime));
            // The span already holds just the lap's samples, so the time bounds are ignored.
            sum = summary(std::span<const FitSample>(first, last), 0, 0, true);
        } else {
            // Binary search needs sorted samples, so a list out of order is scanned in full for
            // each lap. Both ways include the lap's start and exclude its end, so a sample on the
            // boundary of two adjoining laps counts once.
            sum = summary(samples, ls, lapValue.end, false);
        }
        w.message(lap, {num(253, T::uint32, fitSeconds(lapValue.end)),
                        num(254, T::uint16, static_cast<double>(k)),
                        num(0, T::enum_, 9),
                        num(1, T::enum_, 1),
                        num(2, T::uint32, fitSeconds(ls)),
                        num(7, T::uint32, millisBetween(ls, lapValue.end)),
                        num(8, T::uint32, timerSeconds(ls, lapValue.end, a.pauses) * 1000),
                        num(9, T::uint32, scaled(sum.distance_m, 100)),
                        num(15, T::uint8, sum.hr.avg),
                        num(16, T::uint8, sum.hr.max),
                        num(17, T::uint8, sum.cadence.avg),
                        num(19, T::uint16, sum.power.avg),
                        num(20, T::uint16, sum.power.max),
                        num(24, T::enum_, lapTrigger(lapValue.trigger)),
                        num(25, T::enum_, sportCycling),
                        num(39, T::enum_, subSportIndoorCycling),
                        num(71, T::uint16, real(lapValue.step_index))});
    }

    // Summed from the samples rather than from the laps, so samples that no lap covers still
    // count.
    const Summary total = summary(samples, 0, 0, true);
    const double timerMs = timerSeconds(a.start, end, a.pauses) * 1000;
    w.message(session, {num(253, T::uint32, fitSeconds(end)),
                        num(254, T::uint16, 0),
                        num(0, T::enum_, 8),
                        num(1, T::enum_, 1),
                        num(2, T::uint32, startTime),
                        num(5, T::enum_, sportCycling),
                        num(6, T::enum_, subSportIndoorCycling),
                        num(7, T::uint32, millisBetween(a.start, end)),
                        num(8, T::uint32, timerMs),
                        num(9, T::uint32, scaled(total.distance_m, 100)),
                        num(16, T::uint8, total.hr.avg),
                        num(17, T::uint8, total.hr.max),
                        num(18, T::uint8, total.cadence.avg),
                        num(19, T::uint8, total.cadence.max),
                        num(20, T::uint16, total.power.avg),
                        num(21, T::uint16, total.power.max),
                        num(25, T::uint16, 0),
                        num(26, T::uint16, static_cast<double>(laps.size())),
                        num(28, T::enum_, 0),
                        num(48, T::uint32, total.power.avg ? std::optional<double>(total.work_j) : std::nullopt)});
    w.message(activityMesg, {num(253, T::uint32, fitSeconds(end)), num(0, T::uint32, timerMs),
                             num(1, T::uint16, 1), num(2, T::enum_, 0), num(3, T::enum_, 26), num(4, T::enum_, 1),
                             num(5, T::uint32, fitSeconds(end) + static_cast<double>(a.utcOffsetMin) * 60)});

    return std::move(w).bytes(!layout.descriptions.empty());
}

} // namespace taldo::core::FitActivityEncoder
