#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QQuickPaintedItem>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/ProfileBar.h"
#include "core/player/PlayerState.h"
#include "core/program/TrainerProgram.h"

#include <memory>

namespace taldo::app {

// What the profile bar draws: the program being ridden (shared, it never
// changes during a ride) and the player's state.
struct ProfileInput {
    std::shared_ptr<const core::TrainerProgram> program;
    core::PlayerState player;

    friend bool operator==(const ProfileInput &a, const ProfileInput &b)
    {
        return a.program == b.program && a.player == b.player;
    }
};

// Paints the profile bar. The geometry is recomputed when the input, the
// size or the scheme change, and the item repaints only when it differs.
// Main thread.
class ProfileBarItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariant profile READ profile WRITE setProfile NOTIFY profileChanged)
    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY profileChanged)

public:
    explicit ProfileBarItem(QQuickItem *parent = nullptr);

    QVariant profile() const { return QVariant::fromValue(input_); }
    void setProfile(const QVariant &profile);
    // Design.Scheme: 0 light, 1 dark.
    int scheme() const { return scheme_; }
    void setScheme(int scheme);
    QString accessibleName() const;

    const ProfileBar &geometry() const { return geometry_; }
    // How many times the geometry changed and a repaint was asked for.
    int updates() const { return updates_; }

    void paint(QPainter *painter) override;

signals:
    void profileChanged();
    void schemeChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void relayout();

    ProfileInput input_;
    int scheme_ = 1;
    ProfileBar geometry_;
    int updates_ = 0;
};

} // namespace taldo::app

Q_DECLARE_METATYPE(taldo::app::ProfileInput)
