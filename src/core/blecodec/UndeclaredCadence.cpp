/*
 * Learns which undeclared 16-bit word of an Indoor Bike Data packet is the cadence. Packets enter
 * through push, which turns pedalling into samples, coasting into passes and fails per offset, and
 * standing still into the highest value seen per offset. The verdict filters the sampled words by
 * that evidence and ranks the rest by correlation with speed, while keeps tests a field chosen
 * earlier. Packets must arrive in time order, since pedalling time and coast length are
 * differences between reception instants. Until enough pedalling is counted, verdict names nothing
 * and keeps answers true.
 */
#include "core/blecodec/UndeclaredCadence.h"

#include "core/blecodec/FTMS.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include "core/support/RecordCoding.h"

namespace taldo::core::blecodec {
namespace {

using namespace std::chrono_literals;

constexpr double kCoastingSpeed = 10;  // km/h
constexpr double kPedallingPower = 30; // W
constexpr auto kGapCap = std::chrono::nanoseconds(2s);
constexpr std::uint16_t kLowWord = 10;
constexpr double kLowFraction = 0.25;
// Rpm per unit. A raw 170 reads as 170 or as 85, and verdict tries both.
constexpr std::array kScales{1.0, 0.5};
constexpr double kBandLow = 30;
constexpr double kBandHigh = 140;
constexpr double kBandShareVerdict = 0.8;
constexpr double kBandShareKeeps = 0.6;
constexpr double kSpread = 1;
constexpr double kStandingLimit = 5;
constexpr double kCorrelationFloor = 0.5;
constexpr double kCounterShare = 0.9;
constexpr double kPowerCopyWatts = 1;
constexpr double kPowerCopyShare = 0.8;
constexpr double kGearTolerance = 0.1;
constexpr double kPreferredCadence = 85;
constexpr double kLeadMargin = 0.05;
constexpr double kWheel_m = 2.096;

std::optional<std::uint16_t> word(std::span<const std::uint8_t> bytes, std::int64_t i)
{
    // Both bytes must lie inside the packet, so six bytes allow offsets 0 to 4. Refusing negatives
    // here keeps the cast below from wrapping round.
    if (i < 0 || i + 1 >= static_cast<std::int64_t>(bytes.size()))
        return std::nullopt;
    const auto at = static_cast<std::size_t>(i);
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Binary search, so the words must be in ascending offset order, which is how push builds them.
template <class Words>
std::optional<std::uint16_t> find(const Words &words, std::int64_t offset)
{
    const auto it = std::lower_bound(words.begin(), words.end(), offset,
                                     [](const auto &entry, std::int64_t o) { return entry.first < o; });
    if (it == words.end() || it->first != offset)
        return std::nullopt;
    return it->second;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An empty list gives NaN. An even count averages the two middle values, so 80 and 90 give 85.
    if (n == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool inBand(double rpm) { return rpm >= kBandLow && rpm <= kBandHigh; }

} // namespace

std::optional<double> HiddenField::rpm(std::span<const std::uint8_t> bytes) const
{
    const auto walk = FTMS::walkIndoorBikeData(bytes);
    // Flags can differ between packets, so an offset that is free in one may fall inside a
    // declared field in the next.
    if (!walk || offset < walk->end)
        return std::nullopt;
    if (const auto w = word(bytes, offset))
        return *w * scale;
    return std::nullopt;
}

UndeclaredCadence::UndeclaredCadence(Duration need, Duration window, Duration coastAfter, Duration coastLong)
    : m_need(need), m_window(window), m_coastAfter(coastAfter), m_coastLong(coastLong)
{
}

void UndeclaredCadence::push(std::span<const std::uint8_t> bytes, std::optional<double> power,
                             std::optional<double> speed_kmh, Time at)
{
    const auto walk = FTMS::walkIndoorBikeData(bytes);
    if (!walk)
        return;

    // Whole 16-bit words at even offsets from the declared end on.
    Words words;
    // A declared end of 7 starts the scan at 8. In a 13-byte packet the last word then starts at
    // 10, and the odd byte at 12 is left out.
    for (std::int64_t o = walk->end + walk->end % 2; o + 1 < static_cast<std::int64_t>(bytes.size()); o += 2)
        words.emplace_back(o, *word(bytes, o));

    // Any positive power restarts the wait before a coast, even power too low to count as
    // pedalling. Until one such packet has arrived, no coast can begin.
    if (power && *power > 0)
        m_lastPowered = at;
    const bool coastingCandidate = speed_kmh && (!power || *power == 0);
    if (coastingCandidate && *speed_kmh >= kCoastingSpeed && m_lastPowered && at - *m_lastPowered >= m_coastAfter)
        judge(words, *speed_kmh, at);
    else if (m_coast)
        endCoast();

    if (power && *power >= kPedallingPower) {
        // A gap adds at most kGapCap: packets 1 s and then 5 s apart add 1 s and 2 s, so a lost
        // connection does not pass for pedalling.
        if (m_lastPedalling)
            m_pedalled += std::min(at - *m_lastPedalling, Duration(kGapCap));
        m_lastPedalling = at;
        m_samples.push_back(Sample{m_pedalled, *power, speed_kmh, std::move(words)});
        // The window is measured in pedalling time, so samples do not age during a coast or a
        // stop. The newest sample has a difference of zero, which keeps a non-negative window from
        // emptying the deque.
        while (m_pedalled - m_samples.front().pedalled > m_window)
            m_samples.pop_front();
        return;
    }

    // Without this reset the next pedalling packet would count the break before it as pedalling
    // time, up to the cap.
    m_lastPedalling.reset();
    const bool standing = speed_kmh && *speed_kmh == 0 && (!power || *power == 0);
    if (standing)
        for (const auto &[o, w] : words) {
            auto &high = m_stoppedHigh[o];
            high = std::max(high, w);
        }
}

void UndeclaredCadence::judge(const Words &words, double speed_kmh, Time at)
{
    // The pedalling ratios are taken once, when the coast opens, and serve as the reference for
    // all its packets.
    if (!m_coast)
        m_coast = Coast{at, at, pedallingRatios(), {}, {}};
    Coast &coast = *m_coast;
    coast.last = at;
    for (const auto &[o, w] : words)
        coast.offsets.insert(o);
    for (const auto &[o, w] : words) {
        const auto ratio = coast.ratio.find(o);
        if (w > kLowWord || ratio == coast.ratio.end())
            continue;
        // The word per km/h must fall to a quarter of its pedalling median. A word of 90 at 30
        // km/h gives a ratio of 3 and a limit of 0.75, so 10 at 20 km/h (0.5) is low but 10 at 12
        // km/h (0.83) is not. The caller guarantees a speed of at least kCoastingSpeed, so the
        // division is defined.
        if (ratio->second * kLowFraction >= w / speed_kmh) {
            // Testing for exactly 2 gives an offset one pass per coast, however many low readings
            // follow, and a single stray low reading gives none.
            if (++coast.low[o] == 2)
                ++m_judged[o].passes;
        }
    }
}

void UndeclaredCadence::endCoast()
{
    if (!m_coast)
        return;
    // The coast is cleared before the length test, so a short one cannot leak into the next. A
    // short coast adds no fails, but passes already given by judge stand.
    const Coast coast = std::move(*m_coast);
    m_coast.reset();
    if (coast.last - coast.first < m_coastLong)
        return;
    for (const auto o : coast.offsets) {
        // An offset fails when it was seen during a long coast without two low readings. One with
        // no pedalling ratio cannot collect low readings, so it fails too.
        const auto low = coast.low.find(o);
        if (low == coast.low.end() || low->second <= 1)
            ++m_judged[o].fails;
    }
}

std::map<std::int64_t, double> UndeclaredCadence::pedallingRatios() const
{
    std::map<std::int64_t, std::vector<double>> values;
    for (const auto &s : m_samples) {
        if (!s.speed_kmh || !(*s.speed_kmh > 0))
            continue;
        for (const auto &[o, w] : s.words)
            values[o].push_back(w / *s.speed_kmh);
    }
    std::map<std::int64_t, double> ratios;
    for (auto &[o, v] : values)
        ratios.emplace(o, median(std::move(v)));
    return ratios;
}

// Only steps that change the value are counted: nine rises and one wrap to zero make a counter. A
// constant word is not one, but correlation rejects it for lack of spread.
bool UndeclaredCadence::isCounter(const std::vector<double> &values) const
{
    std::size_t nonZero = 0;
    std::size_t rising = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const double d = values[i] - values[i - 1];
        if (d != 0) {
            ++nonZero;
            rising += d > 0;
        }
    }
    return nonZero > 0 && static_cast<double>(rising) >= kCounterShare * static_cast<double>(nonZero);
}

// Here and in the next two methods, values[i] must belong to m_samples[i]; verdict builds the list
// in that order.
bool UndeclaredCadence::copiesPower(const std::vector<double> &values) const
{
    std::size_t close = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
        close += std::fabs(values[i] - m_samples[i].power) <= kPowerCopyWatts;
    return static_cast<double>(close) >= kPowerCopyShare * static_cast<double>(values.size());
}

// Pearson correlation over the samples that have a speed. With fewer than three pairs, or when
// either side is constant, there is no result, which also avoids dividing by zero.
std::optional<double> UndeclaredCadence::correlation(const std::vector<double> &values) const
{
    std::vector<std::pair<double, double>> pairs;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (m_samples[i].speed_kmh)
            pairs.emplace_back(values[i], *m_samples[i].speed_kmh);
    if (pairs.size() <= 2)
        return std::nullopt;
    double mx = 0;
    double my = 0;
    for (const auto &[x, y] : pairs) {
        mx += x;
        my += y;
    }
    mx /= static_cast<double>(pairs.size());
    my /= static_cast<double>(pairs.size());
    double sxx = 0;
    double syy = 0;
    double sxy = 0;
    for (const auto &[x, y] : pairs) {
        sxx += (x - mx) * (x - mx);
        syy += (y - my) * (y - my);
        sxy += (x - mx) * (y - my);
    }
    if (!(sxx > 0) || !(syy > 0))
        return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

// Wheel turns per crank turn if the word is the cadence. At 30 km/h the bike covers 500 m a
// minute, and 85 rpm times 2.096 m is 178.2 m, so the gear is 2.81. Infinity, for no usable
// sample, lies outside the tolerance of any finite gear.
double UndeclaredCadence::impliedGear(const std::vector<double> &values, double scale) const
{
    std::vector<double> gears;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (m_samples[i].speed_kmh && values[i] > 0)
            gears.push_back((*m_samples[i].speed_kmh / 3.6 * 60) / (values[i] * kWheel_m * scale));
    if (gears.empty())
        return std::numeric_limits<double>::infinity();
    return median(std::move(gears));
}

std::optional<HiddenField> UndeclaredCadence::verdict(std::optional<double> gear) const
{
    if (m_pedalled < m_need || m_samples.empty())
        return std::nullopt;

    // Offsets present in every sample, ascending.
    std::vector<std::int64_t> offsets;
    // Demanding the offset in every sample is what allows the unchecked dereference of find below.
    for (const auto &[o, w] : m_samples.front().words)
        if (std::all_of(m_samples.begin(), m_samples.end(), [o = o](const Sample &s) { return find(s.words, o); }))
            offsets.push_back(o);

    struct Kept {
        HiddenField field;
        double correlation;
    };
    std::vector<Kept> kept;
    const auto n = static_cast<double>(m_samples.size());
    for (const auto o : offsets) {
        std::vector<double> values;
        values.reserve(m_samples.size());
        for (const auto &s : m_samples)
            values.push_back(*find(s.words, o));
        if (isCounter(values) || copiesPower(values))
            continue;
        const auto c = correlation(values);
        if (!c || !(*c > kCorrelationFloor))
            continue;

        const auto judged = m_judged.find(o);
        const auto stopped = m_stoppedHigh.find(o);
        std::optional<std::pair<double, double>> best; // scale, key
        for (const double s : kScales) {
            std::vector<double> rpm;
            rpm.reserve(values.size());
            for (double v : values)
                rpm.push_back(v * s);
            const auto banded = std::count_if(rpm.begin(), rpm.end(), inBand);
            if (static_cast<double>(banded) < kBandShareVerdict * n)
                continue;
            double mean = 0;
            for (double r : rpm)
                mean += r;
            mean /= n;
            double variance = 0;
            for (double r : rpm)
                variance += (r - mean) * (r - mean);
            if (!(std::sqrt(variance / n) > kSpread))
                continue;
            if (stopped != m_stoppedHigh.end() && stopped->second * s > kStandingLimit)
                continue;
            bool accept = false;
            // A passed coast is enough and outweighs fails. Otherwise a fixed gear is required, no
            // long coast may have failed, and the implied gear must be within 10% of it.
            if (judged != m_judged.end() && judged->second.passes > 0)
                accept = true;
            else if (!gear || (judged != m_judged.end() && judged->second.fails > 0))
                accept = false;
            else
                accept = std::fabs(impliedGear(values, s) - *gear) <= kGearTolerance * *gear;
            if (!accept)
                continue;
            // The smaller key picks the scale. Without a gear, a raw median of 120 scores 35 at
            // scale 1 and 25 at scale 0.5, so 0.5 wins if both were accepted. A tie keeps the
            // earlier scale.
            const double key =
                gear ? std::fabs(impliedGear(values, s) - *gear) : std::fabs(median(rpm) - kPreferredCadence);
            if (!best || key < best->second)
                best = std::pair{s, key};
        }
        if (best)
            kept.push_back({HiddenField{o, best->first}, *c});
    }

    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept &a, const Kept &b) { return a.correlation > b.correlation; });
    if (kept.empty())
        return std::nullopt;
    // Correlations of 0.90 and 0.86 are only 0.04 apart, so neither word is named.
    if (kept.size() >= 2 && kept[0].correlation - kept[1].correlation <= kLeadMargin)
        return std::nullopt; // too close to call
    return kept.front().field;
}

bool UndeclaredCadence::keeps(const HiddenField &field) const
{
    if (m_pedalled < m_need || m_samples.empty())
        return true;
    const auto inRange = std::count_if(m_samples.begin(), m_samples.end(), [&field](const Sample &s) {
        // A sample without the word counts as out of range, so a field that vanishes from the
        // packets is eventually dropped.
        const auto w = find(s.words, field.offset);
        return w && inBand(*w * field.scale);
    });
    if (static_cast<double>(inRange) < kBandShareKeeps * static_cast<double>(m_samples.size()))
        return false;
    // One failed long coast is forgiven. Two drop the field unless it has also passed one.
    if (const auto judged = m_judged.find(field.offset); judged != m_judged.end())
        return judged->second.fails < 2 || judged->second.passes > 0;
    return true;
}

} // namespace taldo::core::blecodec

TALDO_RECORD_CODER(taldo::core::blecodec::HiddenField);
