/*
 * Drives the diagnostics block: opening it starts a task that reads the trace about once a second,
 * and copying builds a separate report for the clipboard. Both tasks are detached, hold a
 * deviceWork() ticket while they use the device manager, and reach this object through a QPointer
 * that they test again after waiting. m_trace is the shared state: toggle() fills or clears it,
 * and render() makes the visible text from it, with the waiting text when it is empty.
 */
#include "app/screens/devices/DiagnosticsPanelState.h"

#include "app/models/ManagerCall.h"
#include "app/screens/devices/DiagnosticsPanel.h"
#include "app/support/ViewValues.h"
#include "design/BuildInfo.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSysInfo>
#include <QTimeZone>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;


// The trace belongs to the device manager, so it is asked for through onManager() and awaited.
// `app` is a plain reference: the caller must keep it alive until the result is back, which both
// callers do with a ticket.
QCoro::Task<std::vector<ble::BleTrace>> readTrace(AppModel &app)
{
    auto reading = onManager(app.devices(), [](ble::DeviceManager &m) { return m.trace(); });
    co_return co_await std::move(reading);
}

QCoro::Task<std::vector<ble::RadioAdapter>> readAdapters(AppModel &app)
{
    auto reading = onManager(app.devices(), [](ble::DeviceManager &m) { return m.adapters(); });
    co_return co_await std::move(reading);
}

} // namespace

// Rendering at once gives m_text the waiting text before anything is bound to it.
DiagnosticsPanelState::DiagnosticsPanelState(QObject *parent) : QObject(parent) { render(); }

DiagnosticsPanelState::~DiagnosticsPanelState()
{
    // The tasks outlive this object, so they have to be told to stop; their QPointers turn null on
    // their own.
    for (auto *task : {&m_timeline, &m_copyReset})
        if (*task)
            (*task)->request_stop();
}

void DiagnosticsPanelState::setView(DevicesViewState *view)
{
    if (view == m_view)
        return;
    m_view = view;
    emit viewChanged();
}

QString DiagnosticsPanelState::toggleTitle() const
{
    return m_open ? QStringLiteral("Ocultar diagnóstico") : QStringLiteral("Diagnóstico");
}

QString DiagnosticsPanelState::copyTitle() const
{
    return m_copied ? QStringLiteral("Copiado") : QStringLiteral("Copiar diagnóstico");
}

void DiagnosticsPanelState::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}

void DiagnosticsPanelState::render()
{
    QString text = qs(DiagnosticsPanel::waiting);
    // A trace alone is not enough: the values and names come from the view's model and the time
    // from its app.
    if (m_trace && m_view && m_view->app()) {
        const DevicesModel &devices = *m_view->devices();
        text = QString::fromStdString(DiagnosticsPanel::text(
            *m_trace, devices.latestValues(), m_view->app()->clock().now(),
            [&devices](ble::SensorSlot slot) { return devices.state(slot).name; }));
    }
    // Called after each read of the trace, so textChanged is sent only when the text differs.
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit textChanged();
}

void DiagnosticsPanelState::toggle()
{
    m_open = !m_open;
    emit openChanged();
    // Closing forgets the trace, so the next opening starts with the waiting text and not with old
    // lines. The source is taken out of m_timeline before the stop request.
    if (!m_open) {
        if (m_timeline)
            std::exchange(m_timeline, std::nullopt)->request_stop();
        m_trace.reset();
        render();
        return;
    }
    // Without a view or an app the block is open but shows only the waiting text, as there is
    // nothing to read from.
    if (!m_view || !m_view->app())
        return;
    std::stop_source timeline;
    m_timeline = timeline;
    runtime::detach(
        [self = QPointer(this), app = QPointer(m_view->app()),
         ticket = std::shared_ptr(m_view->app()->deviceWork().enter(timeline.get_token()))]() -> QCoro::Task<void> {
            const std::stop_token stop = ticket->token();
            while (app && !stop.stop_requested()) {
                auto trace = co_await readTrace(*app);
                // The block may have been closed or destroyed while the trace was being read.
                // Storing the result then would bring back the trace that toggle() has just
                // cleared.
                if (!self || stop.stop_requested())
                    break;
                self->m_trace = std::move(trace);
                self->render();
                co_await app->clock().sleep(1s, stop);
            }
        },
        "diagnostics timeline", runtime::lcDevices);
}

// Collects one entry for each slot with a device, without waiting for anything. Capabilities can
// be missing, so maker, model and learnt field are set only when they are known. The cadence route
// and the gear are filled in for trainers alone.
std::vector<session::DiagnosticsReport::Device> DiagnosticsPanelState::reportDevices() const
{
    std::vector<session::DiagnosticsReport::Device> out;
    if (!m_view)
        return out;
    const DevicesModel &devices = *m_view->devices();
    for (const ble::SensorSlot slot : devices.withDevice()) {
        const RoleState state = devices.state(slot);
        const auto &caps = state.capabilities;
        session::DiagnosticsReport::Device device;
        device.role = session::DevicePanel::label(slot);
        device.name = state.name.value_or("sin nombre");
        if (caps) {
            device.manufacturer = caps->manufacturer;
            device.model = caps->model;
        }
        device.capabilities = session::DiagnosticsReport::capabilitiesText(caps);
        if (slot.kind == ble::SensorKind::trainer) {
            device.cadenceRoute = caps && caps->cadenceRoute ? std::string(core::toString(*caps->cadenceRoute)) : "—";
            if (caps)
                device.learntField = caps->hiddenCadence;
            // Saved gears are kept by trainer name, so a trainer without a name gets none.
            if (state.name && m_view->app())
                if (const auto it = m_view->app()->fixedGears().find(*state.name);
                    it != m_view->app()->fixedGears().end())
                    device.gear = it->second;
        }
        out.push_back(std::move(device));
    }
    return out;
}

void DiagnosticsPanelState::copy()
{
    if (!m_view || !m_view->app())
        return;
    runtime::detach(
        [self = QPointer(this), app = QPointer(m_view->app()),
         ticket = std::shared_ptr(m_view->app()->deviceWork().enter())]() mutable -> QCoro::Task<void> {
            if (!self || !app)
                co_return;
            // Version, system, time and devices are taken before the first wait, so they describe
            // the moment of the copy. The trace and the adapters follow one after the other, and
            // each wait is followed by a new check of both pointers.
            const std::string version = design::BuildInfo::version();
            const std::string os = QSysInfo::kernelVersion().toStdString();
            const core::Instant at = app->clock().wall();
            auto devices = self->reportDevices();
            auto trace = co_await readTrace(*app);
            if (!self || !app)
                co_return;
            auto adapters = co_await readAdapters(*app);
            if (!self || !app)
                co_return;
            const std::string zone = QTimeZone::systemTimeZoneId().toStdString();
            const QString report = QString::fromStdString(
                session::DiagnosticsReport::text(version, os, at, devices, trace, zone, adapters));
            QClipboard *clipboard = QGuiApplication::clipboard();
            // Clearing first gives the check below its meaning: an identical report left from an
            // earlier copy could otherwise pass for this one.
            clipboard->clear();
            clipboard->setText(report);
            // The copy counts only when the clipboard gives the text back.
            if (clipboard->text() != report)
                co_return;
            self->setCopied(true);
            // One reset source is kept: a new copy asks the earlier wait to stop, then puts its
            // own in its place. The title goes back after two seconds.
            if (self->m_copyReset)
                self->m_copyReset->request_stop();
            std::stop_source reset;
            self->m_copyReset = reset;
            // The ticket goes back at once: this wait holds nothing of the devices.
            ticket.reset();
            co_await app->clock().sleep(2s, reset.get_token());
            if (self)
                self->setCopied(false);
        },
        "diagnostics copy", runtime::lcDevices);
}

} // namespace taldo::app
