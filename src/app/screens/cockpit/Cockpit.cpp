/*
 * Derives the cockpit's displayed values from the program, tile choices, layout, colour scheme and
 * latest frame. Setters store their input and, where it affects the faces, call recompute, which
 * rebuilds them all and lets assign signal only the ones that differ. The chart legend and name
 * take a separate path through relegend, since they depend only on the scheme and on whether the
 * history has heart rate. History and strip are passed on as received, and setFrame signals their
 * changes itself.
 */
#include "app/screens/cockpit/Cockpit.h"

#include "app/screens/cockpit/MetricStripModel.h"
#include "app/screens/cockpit/RollingChart.h"
#include "app/screens/cockpit/RollingChartItem.h"
#include "app/screens/cockpit/TileSourceDisplay.h"
#include "app/screens/cockpit/WorkoutCopy.h"

#include <QVariantMap>

namespace taldo::app {

namespace {

// Replaces `stored` and notifies only when the new face differs.
template <class T, class Signal>
void assign(T &stored, T next, Cockpit *owner, Signal signal)
{
    if (stored == next)
        return;
    // Stored before the signal, so a directly connected slot already reads the new value.
    stored = std::move(next);
    (owner->*signal)();
}

} // namespace

// The program starts empty rather than null because recompute dereferences it, and the 1280 by 800
// layout gives the first faces their sizes until setLayout replaces it.
Cockpit::Cockpit(QObject *parent)
    : QObject(parent), program_(std::make_shared<core::TrainerProgram>())
{
    layout_ = design::WorkoutLayout::forAvailable({1280, 800}, false);
    recompute();
    relegend();
}

void Cockpit::setProgram(core::TrainerProgram program)
{
    program_ = std::make_shared<const core::TrainerProgram>(std::move(program));
    // Sent before recompute, so a direct listener sees the new hasSteps while the step and profile
    // faces are still the old ones.
    emit programChanged();
    recompute();
}

void Cockpit::setChoices(std::map<session::Channel, session::TileChoice> choices)
{
    if (choices == choices_)
        return;
    choices_ = std::move(choices);
    recompute();
}

void Cockpit::setLayout(const design::WorkoutLayout &layout)
{
    if (layout == layout_)
        return;
    layout_ = layout;
    emit layoutChanged();
    // The faces are built with the layout's sizes, so they must follow it.
    recompute();
}

void Cockpit::setFrame(const CockpitFrame &frame)
{
    // Both comparisons must come before the copies below, which would make the two sides equal and
    // lose the change.
    const bool historyMoved = frame.history != frame_.history;
    const bool stripMoved = frame.strip != frame_.strip;
    // Copy-assign keeps the vectors' capacity: a steady ride allocates nothing here.
    frame_.snapshot = frame.snapshot;
    frame_.countdown = frame.countdown;
    if (historyMoved)
        frame_.history = frame.history;
    if (frame.tiles != frame_.tiles)
        frame_.tiles = frame.tiles;
    if (stripMoved)
        frame_.strip = frame.strip;
    recompute();
    if (historyMoved) {
        // The legend and chart name notify through historyChanged, so they are rebuilt before it
        // is sent.
        relegend();
        emit historyChanged();
    }
    if (stripMoved)
        emit stripChanged();
}

void Cockpit::setScheme(int scheme)
{
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged();
    recompute();
    relegend();
    // The history itself is unchanged, but the legend's colours depend on the scheme and share
    // this signal.
    emit historyChanged();
}

void Cockpit::setReduceMotion(bool on)
{
    if (on == reduceMotion_)
        return;
    reduceMotion_ = on;
    emit reduceMotionChanged();
}

QVariant Cockpit::strip() const { return QVariant::fromValue(frame_.strip); }

QVariant Cockpit::history() const { return QVariant::fromValue(frame_.history); }

void Cockpit::tap(int channel)
{
    // Other channel numbers, such as -1 or 3, are ignored without a signal.
    if (channel >= 0 && channel <= 2)
        emit tileTapped(channel);
}

void Cockpit::recompute()
{
    // Zero means light; every other value is taken as dark.
    const auto scheme = scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark;
    const auto &text = layout_.text;
    const auto &program = *program_;
    const session::Snapshot *snapshot = frame_.snapshot ? &*frame_.snapshot : nullptr;
    // Stands in for the snapshot before a ride publishes one, so the tiles need no null case. The
    // notice receives the pointer instead and can tell the two situations apart.
    static const session::Snapshot idle;
    const auto &s = snapshot ? *snapshot : idle;

    const auto notice = WorkoutCopy::notice(snapshot, &program);
    assign(notice_, NoticeLine::make(notice.text, notice.tone, text.label, scheme), this, &Cockpit::noticeChanged);

    // A channel without a stored choice gives an empty optional, not a default choice.
    const auto choice = [&](session::Channel channel) -> std::optional<session::TileChoice> {
        const auto it = choices_.find(channel);
        return it != choices_.end() ? std::optional(it->second) : std::nullopt;
    };
    const auto source = TileSourceDisplay::make(session::Channel::power, s, choice(session::Channel::power));
    assign(power_, PowerTile::make(s, program, layout_.big, text, source, source.cycles, scheme), this,
           &Cockpit::powerChanged);
    assign(target_, TargetTile::make(s, layout_.mid, text, scheme), this, &Cockpit::targetChanged);
    assign(step_, StepTile::make(s, static_cast<std::int64_t>(program.steps.size()), layout_.mid, text, scheme), this,
           &Cockpit::stepChanged);

    // The list is rebuilt on every pass and compared as a whole, so one changed tile notifies for
    // all of them.
    QVariantList tiles;
    for (const auto &input : frame_.tiles)
        tiles.append(QVariant::fromValue(MetricTile::make(input, text, scheme)));
    assign(tiles_, std::move(tiles), this, &Cockpit::tilesChanged);

    assign(countdown_, CountdownOverlay::make(frame_.countdown, layout_.big, text, scheme), this,
           &Cockpit::countdownChanged);
    // Takes the shared program pointer, so no steps are copied on each frame.
    assign(profile_, ProfileInput{program_, s.player}, this, &Cockpit::profileChanged);
}

// Sends no signal itself: a caller that runs after construction must emit historyChanged once this
// returns, or views keep the old legend and name.
void Cockpit::relegend()
{
    const auto scheme = scheme_ == 0 ? design::ColorScheme::light : design::ColorScheme::dark;
    const bool withHR = RollingChart::hasHR(frame_.history);
    QVariantList legend;
    for (const auto &entry : RollingChart::legendFor(withHR, scheme))
        legend.append(QVariantMap{{QStringLiteral("text"), entry.text}, {QStringLiteral("color"), entry.color}});
    legend_ = std::move(legend);
    chartName_ = QString::fromStdString(RollingChart::accessibleName(withHR));
}

} // namespace taldo::app
