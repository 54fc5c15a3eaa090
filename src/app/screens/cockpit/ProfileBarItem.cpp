/*
 * Connects the profile bar to QML. A setter ignores an equal value, otherwise stores it, signals
 * and calls relayout(), which rebuilds the geometry and asks for a repaint only if it changed;
 * paint() draws what was stored last.
 */
#include "app/screens/cockpit/ProfileBarItem.h"

namespace taldo::app {

ProfileBarItem::ProfileBarItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(false);
}

void ProfileBarItem::setProfile(const QVariant &profile)
{
    // A variant of another type converts to a default input, which has no program and so empties
    // the bar.
    auto input = profile.value<ProfileInput>();
    if (input == input_)
        return;
    input_ = std::move(input);
    emit profileChanged();
    relayout();
}

void ProfileBarItem::setScheme(int scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged();
    relayout();
}

QString ProfileBarItem::accessibleName() const
{
    if (!input_.program)
        return {};
    return QString::fromStdString(ProfileBar::accessibleName(*input_.program, input_.player));
}

void ProfileBarItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Blocks are in item coordinates, so a move alone leaves them valid.
    if (newGeometry.size() != oldGeometry.size())
        relayout();
}

void ProfileBarItem::relayout()
{
    // Without a program, geometry() gets one with no steps and returns no blocks, which clears an
    // earlier drawing.
    static const core::TrainerProgram empty;
    auto next = ProfileBar::geometry(input_.program ? *input_.program : empty, input_.player, size(),
                                     scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark);
    if (next == geometry_)
        return;
    geometry_ = std::move(next);
    ++updates_;
    update();
}

void ProfileBarItem::paint(QPainter *painter) { geometry_.paint(*painter); }

} // namespace taldo::app
