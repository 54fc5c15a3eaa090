/*
 * Picks one active source per metric from ranked candidate lists and logs each change. On every
 * step, each metric is judged against the state its previous step left behind: who was active, the
 * last order and how long each candidate has been live. Hold times are differences between the
 * `now` values passed in, so steps should come in time order.
 */
#include "session/Failover.h"

#include <algorithm>

namespace taldo::session {

// The limit is inclusive: with `stale` 3, a value from second 10 is still live at 13. A candidate
// without any value is never live.
bool isLive(const Candidate &candidate, double now, double stale)
{
    return candidate.connected && candidate.lastAt && now - *candidate.lastAt <= stale;
}

// Added ids are ignored, but a moved or removed one gives false: {a, b} against {a, x, b} is true,
// against {b, a} or {a} false.
bool keepsOrder(const std::vector<std::string> &before, const std::vector<std::string> &now)
{
    std::vector<std::string> kept;
    for (const auto &id : now)
        if (std::find(before.begin(), before.end(), id) != before.end())
            kept.push_back(id);
    return kept == before;
}

Failover::Failover(FailoverParams params) : m_p(std::move(params)) {}

std::vector<Switch> Failover::step(double now, const Candidates &candidates)
{
    static const std::vector<Candidate> none;
    std::vector<Switch> made;
    for (const auto metric : allMetrics()) {
        const auto it = candidates.find(metric);
        // A metric without candidates is stepped too, so that its active source is dropped and its
        // hold times are cleared.
        if (auto s = stepMetric(metric, now, it == candidates.end() ? none : it->second))
            made.push_back(std::move(*s));
    }
    m_log.insert(m_log.end(), made.begin(), made.end());
    return made;
}

std::optional<std::string> Failover::active(Metric metric) const
{
    const auto it = m_state.find(metric);
    if (it == m_state.end())
        return std::nullopt;
    return it->second.active;
}

void Failover::reset()
{
    m_state.clear();
    m_log.clear();
}

double Failover::staleFor(Metric metric) const
{
    if (const auto it = m_p.stale_s.find(metric); it != m_p.stale_s.end())
        return it->second;
    return metric == Metric::hr ? 5 : 3;
}

std::optional<Switch> Failover::stepMetric(Metric metric, double now, const std::vector<Candidate> &cands)
{
    auto &st = m_state[metric];
    const double stale = staleFor(metric);

    std::vector<std::string> ids;
    ids.reserve(cands.size());
    std::map<std::string, double> liveSince;
    for (const auto &c : cands) {
        ids.push_back(c.id);
        if (!isLive(c, now, stale))
            continue;
        const auto it = st.liveSince.find(c.id);
        // An id live at the last step keeps its start time; any other starts at `now`, so a single
        // gap restarts the hold.
        liveSince.emplace(c.id, it == st.liveSince.end() ? now : it->second);
    }
    // Ids that are no candidate any more, or not live now, lose their hold time.
    st.liveSince = std::move(liveSince);

    const bool reordered = st.order && !keepsOrder(*st.order, ids);
    st.order = ids;

    const auto activeAt = st.active ? std::find_if(cands.begin(), cands.end(),
                                                   [&](const Candidate &c) { return c.id == *st.active; })
                                    : cands.end();

    const auto take = [&](std::optional<std::string> to, Reason reason) {
        Switch s{metric, st.active, to, now, reason};
        st.active = std::move(to);
        if (st.active)
            st.used.insert(*st.active);
        st.switched = true;
        return s;
    };

    if (activeAt != cands.end() && isLive(*activeAt, now, stale)) {
        // Only candidates ranked above the active one are tried. With a hold of 10, one live since
        // second 100 takes over at 110; one still waiting does not block the next.
        for (auto it = cands.begin(); it != activeAt; ++it) {
            if (!isLive(*it, now, stale))
                continue;
            if (reordered)
                return take(it->id, Reason::preference);
            const auto since = st.liveSince.find(it->id);
            const double from = since == st.liveSince.end() ? now : since->second;
            if (now - from >= m_p.hold_s)
                return take(it->id, st.used.contains(it->id) ? Reason::recovered : Reason::added);
        }
        return std::nullopt;
    }

    const auto live = std::find_if(cands.begin(), cands.end(), [&](const Candidate &c) { return isLive(c, now, stale); });
    std::optional<std::string> next;
    if (live != cands.end())
        next = live->id;

    if (st.active) {
        // An active source that has left the list counts as disconnected.
        const bool stillConnected = activeAt != cands.end() && activeAt->connected;
        // `next` may be empty: the loss is logged once, and later steps find no active source.
        return take(next, stillConnected ? Reason::stale : Reason::disconnected);
    }
    if (!next)
        return std::nullopt;
    return take(next, st.switched ? Reason::recovered : Reason::initial);
}

} // namespace taldo::session
