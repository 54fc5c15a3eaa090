/*
 * Translates between a ride's training preferences and the indexes, switches and texts a QML
 * popover binds to. Getters read the current view's preferences, or defaults when there is no
 * view; setters pass an edit to change(), which copies the preferences, edits the copy and hands
 * it to the view. No preference is cached here, so bindings refresh through the view's signals,
 * which setView() relays. Room temperature has its own coroutine path, because it also goes to a
 * stored setting and, if that fails, straight to the session.
 */
#include "app/screens/workout/RideSettingsSheet.h"

#include "app/models/AppModel.h"
#include "app/screens/workout/WorkoutViewState.h"
#include "app/session/SessionModel.h"
#include "core/support/Rounding.h"
#include "runtime/LogCategories.h"
#include "session/DevicePanel.h"

#include <algorithm>

namespace taldo::app {

namespace {

// A value absent from the list reads as 0, the first option.
template <class E, std::size_t N>
int indexOf(const std::array<E, N> &all, E value)
{
    for (std::size_t i = 0; i < N; ++i)
        if (all[i] == value)
            return static_cast<int>(i);
    return 0;
}

// Unlike indexOf(), a bad index gives nothing instead of the first option: with -1 or N the
// setters find no value and change no preference.
template <class E, std::size_t N>
std::optional<E> at(const std::array<E, N> &all, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        return std::nullopt;
    return all[static_cast<std::size_t>(index)];
}

template <class E, std::size_t N>
QStringList labels(const std::array<E, N> &all)
{
    QStringList out;
    for (const E value : all) {
        const std::string_view text = label(value);
        out.append(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return out;
}

// The position here is the index QML reads and writes, and labels() lists the same order, so index
// 1 is stop in both. Reordering the array moves the two together.
constexpr std::array pauses{PausePolicySetting::safePower, PausePolicySetting::stop, PausePolicySetting::none};
constexpr std::array drops{DropPolicySetting::keepTimeline, DropPolicySetting::autopause};

const TrainingPreferences &defaults()
{
    // Static because prefs() returns a reference, which must outlive the call.
    static const TrainingPreferences prefs;
    return prefs;
}

} // namespace

RideSettingsSheet::RideSettingsSheet(QObject *parent) : QObject(parent) {}

void RideSettingsSheet::setView(WorkoutViewState *view)
{
    if (view == m_view)
        return;
    // The old view's links go first, or its signals would keep refreshing this sheet after the
    // swap.
    disconnect(m_prefsLink);
    disconnect(m_rideLink);
    m_view = view;
    if (view) {
        m_prefsLink = connect(view, &WorkoutViewState::prefsChanged, this, &RideSettingsSheet::prefsChanged);
        m_rideLink = connect(view, &WorkoutViewState::headerChanged, this, &RideSettingsSheet::rideChanged);
    }
    // Emitted after m_view is set, so handlers read the new view. A null view notifies too, which
    // lets bindings fall back to the defaults.
    emit viewChanged();
    emit prefsChanged();
    emit rideChanged();
}

const TrainingPreferences &RideSettingsSheet::prefs() const { return m_view ? m_view->prefs() : defaults(); }

// The edit runs before this returns, so setters may capture their arguments by reference. Without
// a view the edit is dropped.
void RideSettingsSheet::change(const std::function<void(TrainingPreferences &)> &edit)
{
    if (!m_view)
        return;
    TrainingPreferences next = m_view->prefs();
    edit(next);
    m_view->changePrefs(std::move(next));
}

int RideSettingsSheet::powerSource() const { return indexOf(allPowerSources, prefs().powerSource); }
void RideSettingsSheet::setPowerSource(int index)
{
    if (const auto value = at(allPowerSources, index))
        change([&](TrainingPreferences &p) { p.powerSource = *value; });
}

bool RideSettingsSheet::powerMatch() const { return prefs().powerMatch; }
void RideSettingsSheet::setPowerMatch(bool on)
{
    change([&](TrainingPreferences &p) { p.powerMatch = on; });
}

bool RideSettingsSheet::audio() const { return prefs().audio; }
void RideSettingsSheet::setAudio(bool on)
{
    change([&](TrainingPreferences &p) { p.audio = on; });
}

int RideSettingsSheet::pausePolicy() const { return indexOf(pauses, prefs().pausePolicy); }
void RideSettingsSheet::setPausePolicy(int index)
{
    if (const auto value = at(pauses, index))
        change([&](TrainingPreferences &p) { p.pausePolicy = *value; });
}

int RideSettingsSheet::dropPolicy() const { return indexOf(drops, prefs().dropPolicy); }
void RideSettingsSheet::setDropPolicy(int index)
{
    if (const auto value = at(drops, index))
        change([&](TrainingPreferences &p) { p.dropPolicy = *value; });
}

int RideSettingsSheet::maxEffortMode() const { return indexOf(allMaxEffortModes, prefs().maxEffort.mode); }
void RideSettingsSheet::setMaxEffortMode(int index)
{
    if (const auto value = at(allMaxEffortModes, index))
        change([&](TrainingPreferences &p) { p.maxEffort.mode = *value; });
}

double RideSettingsSheet::stepped(double value, int direction)
{
    // NaN or infinity counts as 0, since clamp would let NaN through. Only the sign of the
    // direction matters: 97 with direction 3 gives 102, clamped to 100, and 3 with -1 gives -2,
    // clamped to 0.
    const double base = std::isfinite(value) ? value : 0;
    return std::clamp(base + 5.0 * (direction > 0 ? 1 : direction < 0 ? -1 : 0), 0.0, 100.0);
}

void RideSettingsSheet::stepMaxEffort(int direction)
{
    const double next = stepped(prefs().maxEffort.value, direction);
    change([&](TrainingPreferences &p) { p.maxEffort.value = next; });
}

std::string RideSettingsSheet::valueText(double value)
{
    return "Valor: " + std::to_string(core::saturatingCast<std::int64_t>(value)) + " %";
}

QString RideSettingsSheet::valueLabel() const { return QString::fromStdString(valueText(prefs().maxEffort.value)); }

QVariant RideSettingsSheet::roomTemp() const
{
    // An unset temperature becomes an invalid QVariant, undefined in QML, so it stays distinct
    // from a real 0 °C.
    return prefs().roomTempC ? QVariant(*prefs().roomTempC) : QVariant();
}

bool RideSettingsSheet::powerMatchShown() const
{
    const auto *session = m_view ? m_view->session() : nullptr;
    return session && session->snapshot() && session->snapshot()->powerMatch.available;
}

QString RideSettingsSheet::powerMatchLabel() const
{
    const auto *session = m_view ? m_view->session() : nullptr;
    if (session && session->snapshot() && session->snapshot()->powerMatch.meter)
        return QStringLiteral("Power Match · ") + QString::fromStdString(*session->snapshot()->powerMatch.meter);
    return QStringLiteral("Power Match");
}

QStringList RideSettingsSheet::powerSources() const { return labels(allPowerSources); }
QStringList RideSettingsSheet::pausePolicies() const { return labels(pauses); }
QStringList RideSettingsSheet::dropPolicies() const { return labels(drops); }
QStringList RideSettingsSheet::maxEffortModes() const { return labels(allMaxEffortModes); }

QCoro::Task<bool> RideSettingsSheet::commitRoomTemp(std::string text)
{
    using Kind = session::DevicePanel::RoomTempInput::Kind;
    const auto input = session::DevicePanel::parseRoomTemp(text);
    if (input.kind == Kind::invalid)
        co_return false;
    // A kind other than value or invalid clears the temperature. The result is true even when the
    // write failed, since setRoomTemp() logs the exception and does not rethrow it.
    co_await setRoomTemp(input.kind == Kind::value ? input.celsius : std::nullopt);
    co_return true;
}

QCoro::Task<void> RideSettingsSheet::setRoomTemp(std::optional<double> celsius)
{
    // QPointers are held here because the view, app model or session may be destroyed while the
    // coroutine is suspended.
    QPointer<WorkoutViewState> view = m_view;
    if (!view)
        co_return;
    TrainingPreferences next = view->prefs();
    next.roomTempC = celsius;
    view->setPrefs(std::move(next));
    QPointer<AppModel> app = view->app();
    QPointer<SessionModel> session = view->session();
    try {
        // Thrown inside the try so that a missing app model takes the same route as a failed
        // write: a warning, then the value goes to the session.
        if (!app)
            throw std::runtime_error("no app model");
        const auto stored = co_await app->roomTempSetting();
        // The app model is tested again because the await may have outlived it. Two unset values
        // also compare equal, so clearing an already empty setting writes nothing.
        if (!app || stored == celsius)
            co_return;
        // Stores the row and hands the value to the ride.
        co_await app->setRoomTempSetting(celsius);
        co_return;
    } catch (const std::exception &error) {
        qCWarning(runtime::lcApp).noquote() << "room temperature not saved:" << error.what();
    }
    // The ride takes the value even when its row cannot be written.
    if (session)
        session->setRoomTemp(celsius);
}

} // namespace taldo::app
