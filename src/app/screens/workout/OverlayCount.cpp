/*
 * Keeps one count per window, shared by all items of this type. Each item remembers in
 * m_countedKey the window it is counted under, and recount() moves its share when `active` or the
 * window changes.
 */
#include "app/screens/workout/OverlayCount.h"

#include <QQuickWindow>

#include <map>

namespace taldo::app {

namespace {
std::map<const QWindow *, int> &counts()
{
    static std::map<const QWindow *, int> open;
    return open;
}

void adjust(const QWindow *window, int by)
{
    if (!window)
        return;
    int &count = counts()[window];
    count += by;
    // Windows with nothing open leave the map; `count` dangles after this erase.
    if (count <= 0)
        counts().erase(window);
}
} // namespace

OverlayCount::OverlayCount(QQuickItem *parent) : QQuickItem(parent) {}

OverlayCount::~OverlayCount() { adjust(m_countedKey, -1); }

int OverlayCount::openOver(const QWindow *window)
{
    const auto it = counts().find(window);
    return it == counts().end() ? 0 : it->second;
}

void OverlayCount::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    // Recounted before the signal, so its handlers already see the new count.
    recount();
    emit activeChanged();
}

void OverlayCount::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Moving to another scene changes window(), so the share must move along.
    if (change == ItemSceneChange)
        recount();
}

void OverlayCount::recount()
{
    QWindow *wanted = m_active ? window() : nullptr;
    if (wanted == m_countedKey)
        return;
    adjust(m_countedKey, -1);
    m_countedKey = wanted;
    adjust(m_countedKey, +1);
}

} // namespace taldo::app
