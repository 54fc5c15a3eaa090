/*
 * Presents the trainer's spin-down to QML as texts, tones and flags, computed on each read from
 * the current view's devices model. Nothing about the run is stored here: three model signals are
 * merged into changed, which tells QML to read the properties again. The start itself runs as a
 * detached task, and its progress comes back through those signals.
 */
#include "app/screens/devices/SpinDownSheetState.h"

#include "app/screens/devices/SpinDownSheet.h"
#include "app/support/ViewValues.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::app {

namespace {


} // namespace

SpinDownSheetState::SpinDownSheetState(QObject *parent) : QObject(parent) {}

QVariantMap SpinDownSheetState::texts()
{
    return {{QStringLiteral("title"), qs(SpinDownSheet::title)},
            {QStringLiteral("instructions"), qs(SpinDownSheet::instructions)},
            {QStringLiteral("ride"), qs(SpinDownSheet::rideBanner)},
            {QStringLiteral("close"), qs(SpinDownSheet::closeTitle)},
            {QStringLiteral("start"), qs(SpinDownSheet::startTitle)}};
}

void SpinDownSheetState::setView(DevicesViewState *view)
{
    if (view == m_view)
        return;
    // Otherwise the former model would keep firing changed for a view this sheet no longer shows.
    if (m_view)
        disconnect(m_view->devices(), nullptr, this, nullptr);
    m_view = view;
    // The braced list works because the three signals have the same member pointer type; a signal
    // with other parameters needs its own connect.
    if (m_view)
        for (auto signal : {&DevicesModel::spinDownChanged, &DevicesModel::rideActiveChanged,
                            &DevicesModel::canSpinDownChanged})
            connect(m_view->devices(), signal, this, &SpinDownSheetState::changed);
    emit viewChanged();
    emit changed();
}

bool SpinDownSheetState::rideBanner() const { return model() && model()->rideActive(); }

QString SpinDownSheetState::answerText() const
{
    // Until the model says the command was sent there is no answer to label: the text stays empty
    // and answerTone gives 0.
    if (!model() || !model()->spinDownSent())
        return QString();
    return QString::fromStdString(DevicesModel::controlResultLabel(model()->spinDownResult()).text);
}

int SpinDownSheetState::answerTone() const
{
    if (!model() || !model()->spinDownSent())
        return 0;
    return static_cast<int>(DevicesModel::controlResultLabel(model()->spinDownResult()).tone);
}

QString SpinDownSheetState::statusText() const
{
    const auto banner = model() ? SpinDownSheet::statusBanner(model()->spinDownStatus()) : std::nullopt;
    return banner ? qs(banner->text) : QString();
}

int SpinDownSheetState::statusTone() const
{
    // Built from the same banner as statusText, so text and tone agree; without a banner the tone
    // is 0.
    const auto banner = model() ? SpinDownSheet::statusBanner(model()->spinDownStatus()) : std::nullopt;
    return banner ? static_cast<int>(banner->tone) : 0;
}

bool SpinDownSheetState::sending() const { return model() && model()->spinDownSending(); }

bool SpinDownSheetState::startEnabled() const
{
    // Turns false while a command is being sent, so the button is off until that one is settled.
    return model() && model()->canSpinDown() && !model()->spinDownSending();
}

void SpinDownSheetState::open()
{
    if (model())
        model()->resetSpinDown();
}

void SpinDownSheetState::start()
{
    if (!m_view || !m_view->app())
        return;
    // The ticket is taken before the task is launched and the closure holds it. The app is checked
    // again inside because it may be destroyed before the body runs.
    runtime::detach(
        [model = m_view->model(), app = QPointer(m_view->app()),
         ticket = std::shared_ptr(m_view->app()->deviceWork().enter())]() -> QCoro::Task<void> {
            if (app)
                co_await model->startSpinDown(*app);
        },
        "spin-down", runtime::lcDevices);
}

} // namespace taldo::app
