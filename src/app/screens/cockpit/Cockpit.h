#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/cockpit/ChartPoint.h"
#include "app/screens/cockpit/Countdown.h"
#include "app/screens/cockpit/CountdownOverlay.h"
#include "app/screens/cockpit/MetricTile.h"
#include "app/screens/cockpit/NoticeLine.h"
#include "app/screens/cockpit/PowerTile.h"
#include "app/screens/cockpit/ProfileBarItem.h"
#include "app/screens/cockpit/StepTile.h"
#include "app/screens/cockpit/StripMetric.h"
#include "app/screens/cockpit/TargetTile.h"
#include "core/program/TrainerProgram.h"
#include "design/WorkoutLayout.h"
#include "session/Channel.h"
#include "session/Snapshot.h"
#include "session/TileChoice.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace taldo::app {

// One displayed frame's inputs: the newest snapshot (none before the ride
// publishes one), the ride host's countdown and chart history, and the
// figures the ride screen words for its metric tiles and strip.
struct CockpitFrame {
    std::optional<session::Snapshot> snapshot;
    std::optional<Countdown> countdown;
    std::vector<ChartPoint> history;
    std::vector<MetricTile::Input> tiles;
    std::vector<StripMetric> strip;
};

// The cockpit's faces, recomputed from one frame at a time: each property
// notifies only when its face changed, so a view redraws only what moved and
// the painted items get new input at most once a ride second. Main thread.
class Cockpit : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(taldo::app::NoticeLine notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(taldo::app::PowerTile power READ power NOTIFY powerChanged)
    Q_PROPERTY(taldo::app::TargetTile target READ target NOTIFY targetChanged)
    Q_PROPERTY(taldo::app::StepTile step READ step NOTIFY stepChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(taldo::app::CountdownOverlay countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(QVariant strip READ strip NOTIFY stripChanged)
    Q_PROPERTY(QVariant profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(bool hasSteps READ hasSteps NOTIFY programChanged)
    Q_PROPERTY(QVariant history READ history NOTIFY historyChanged)
    Q_PROPERTY(QVariantList legend READ legend NOTIFY historyChanged)
    Q_PROPERTY(QString chartName READ chartName NOTIFY historyChanged)
    Q_PROPERTY(qreal big READ big NOTIFY layoutChanged)
    Q_PROPERTY(qreal mid READ mid NOTIFY layoutChanged)
    Q_PROPERTY(qreal small READ small NOTIFY layoutChanged)
    Q_PROPERTY(qreal titleSize READ titleSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal labelSize READ labelSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal noteSize READ noteSize NOTIFY layoutChanged)
    Q_PROPERTY(qreal legendSize READ legendSize NOTIFY layoutChanged)

public:
    explicit Cockpit(QObject *parent = nullptr);

    void setProgram(core::TrainerProgram program);
    void setChoices(std::map<session::Channel, session::TileChoice> choices);
    void setLayout(const design::WorkoutLayout &layout);
    // At most once per displayed frame.
    void setFrame(const CockpitFrame &frame);

    int scheme() const { return scheme_; }
    void setScheme(int scheme);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);

    NoticeLine notice() const { return notice_; }
    PowerTile power() const { return power_; }
    TargetTile target() const { return target_; }
    StepTile step() const { return step_; }
    QVariantList tiles() const { return tiles_; }
    CountdownOverlay countdown() const { return countdown_; }
    QVariant strip() const;
    QVariant profile() const { return QVariant::fromValue(profile_); }
    bool hasSteps() const { return program_ && !program_->steps.empty(); }
    QVariant history() const;
    QVariantList legend() const { return legend_; }
    QString chartName() const { return chartName_; }
    qreal big() const { return layout_.big; }
    qreal mid() const { return layout_.mid; }
    qreal small() const { return layout_.small; }
    qreal titleSize() const { return layout_.text.title; }
    qreal labelSize() const { return layout_.text.label; }
    qreal noteSize() const { return layout_.text.note; }
    qreal legendSize() const { return layout_.text.legend; }

    // A tile whose sources can be cycled was tapped (0 power, 1 cadence,
    // 2 heart rate); the ride screen changes the stored choice.
    Q_INVOKABLE void tap(int channel);

signals:
    void schemeChanged();
    void reduceMotionChanged();
    void noticeChanged();
    void powerChanged();
    void targetChanged();
    void stepChanged();
    void tilesChanged();
    void countdownChanged();
    void stripChanged();
    void profileChanged();
    void programChanged();
    void historyChanged();
    void layoutChanged();
    void tileTapped(int channel);

private:
    void recompute();
    void relegend();

    std::shared_ptr<const core::TrainerProgram> program_;
    std::map<session::Channel, session::TileChoice> choices_;
    design::WorkoutLayout layout_;
    CockpitFrame frame_;
    int scheme_ = 1;
    bool reduceMotion_ = false;

    NoticeLine notice_;
    PowerTile power_;
    TargetTile target_;
    StepTile step_;
    QVariantList tiles_;
    CountdownOverlay countdown_;
    ProfileInput profile_;
    QVariantList legend_;
    QString chartName_;
};

} // namespace taldo::app
