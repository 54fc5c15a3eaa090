/*
 * Runs one device scan for a sensor slot and hands its findings to QML as plain values. View and
 * slot must be set before open, which starts the scan and keeps its id; pick and close pass that
 * id on to detached tasks. Results are not stored here: each read takes them from the devices
 * model, whose change signals are forwarded as resultsChanged.
 */
#include "app/screens/devices/ScanSheetState.h"

#include "app/screens/devices/DeviceRow.h"
#include "app/screens/devices/DevicesView.h"
#include "app/screens/devices/ScanSheet.h"
#include "app/support/ViewValues.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

namespace taldo::app {

namespace {


} // namespace

ScanSheetState::ScanSheetState(QObject *parent) : QObject(parent) {}

// Covers a sheet destroyed without an explicit close; after one, m_closed makes this call do
// nothing.
ScanSheetState::~ScanSheetState() { close(); }

void ScanSheetState::setView(DevicesViewState *view)
{
    if (view == m_view)
        return;
    // Without this, the former model's changes would go on firing resultsChanged here.
    if (m_view)
        disconnect(m_view->devices(), nullptr, this, nullptr);
    m_view = view;
    if (m_view) {
        connect(m_view->devices(), &DevicesModel::scanResultsChanged, this, &ScanSheetState::resultsChanged);
        // bluetoothText has resultsChanged as its notify signal, so a change of the central must
        // fire it too.
        connect(m_view->devices(), &DevicesModel::centralChanged, this, &ScanSheetState::resultsChanged);
    }
    emit viewChanged();
    emit resultsChanged();
}

void ScanSheetState::setSlot(const QString &slot)
{
    if (slot == m_slot)
        return;
    m_slot = slot;
    emit slotChanged();
}

QVariantMap ScanSheetState::texts()
{
    return {{QStringLiteral("searching"), qs(ScanSheet::searching)},
            {QStringLiteral("cancel"), qs(ScanSheet::cancelTitle)},
            {QStringLiteral("pick"), qs(ScanSheet::pickTitle)}};
}

QString ScanSheetState::heading() const
{
    const auto slot = ble::SensorSlot::fromId(m_slot.toStdString());
    return slot ? QString::fromStdString(ScanSheet::heading(*slot)) : QString();
}

QString ScanSheetState::bluetoothText() const
{
    if (!m_view)
        return QString();
    const auto text = DevicesView::bluetoothText(m_view->devices()->central());
    return text ? qs(*text) : QString();
}

QVariantList ScanSheetState::results() const
{
    QVariantList out;
    if (!m_view)
        return out;
    for (const auto &peripheral : ScanSheet::results(m_view->devices()->scanResults())) {
        const auto govee = DevicesModel::goveeLine(peripheral);
        out.append(QVariantMap{
            {QStringLiteral("id"), QString::fromStdString(peripheral.id.toString())},
            {QStringLiteral("name"), QString::fromStdString(DeviceRow::shownName(peripheral.name))},
            {QStringLiteral("goveeLine"), govee ? QString::fromStdString(*govee) : QString()},
            {QStringLiteral("rssi"), QVariant::fromValue<qint64>(peripheral.rssi)},
            {QStringLiteral("rssiText"), QString::fromStdString(ScanSheet::rssiText(peripheral.rssi))},
        });
    }
    return out;
}

void ScanSheetState::open()
{
    // The id is never cleared, so once one is held, later calls stop at the guard below and no
    // second scan begins.
    const auto slot = ble::SensorSlot::fromId(m_slot.toStdString());
    if (m_scanID || !slot || !m_view || !m_view->app())
        return;
    m_scanID = m_view->devices()->beginScan(*slot, *m_view->app());
}

void ScanSheetState::pick(const QString &id)
{
    const auto slot = ble::SensorSlot::fromId(m_slot.toStdString());
    if (!m_scanID || !slot || !m_view || !m_view->app())
        return;
    // Looks in the model's current results, so an entry that has left them since the view drew it
    // is ignored.
    const auto &found = m_view->devices()->scanResults();
    const auto it = std::find_if(found.begin(), found.end(),
                                 [&](const auto &p) { return QString::fromStdString(p.id.toString()) == id; });
    if (it == found.end())
        return;
    // Peripheral, slot and scan id are captured by value and the app through a QPointer, so the
    // task does not depend on this sheet, which may be gone before it runs.
    runtime::detach(
        [model = m_view->model(), app = QPointer(m_view->app()), peripheral = *it, slot = *slot, scan = *m_scanID,
         ticket = std::shared_ptr(m_view->app()->deviceWork().enter())]() -> QCoro::Task<void> {
            if (app)
                co_await model->pick(peripheral, slot, scan, *app);
        },
        "device pick", runtime::lcDevices);
}

void ScanSheetState::close()
{
    if (m_closed || !m_scanID || !m_view || !m_view->app())
        return;
    // Set before the task is launched, so that a second call, such as the destructor's, does not
    // end the scan again.
    m_closed = true;
    runtime::detach(
        [model = m_view->model(), app = QPointer(m_view->app()), scan = *m_scanID,
         ticket = std::shared_ptr(m_view->app()->deviceWork().enter())]() -> QCoro::Task<void> {
            if (app)
                co_await model->endScan(scan, *app);
        },
        "scan end", runtime::lcDevices);
}

} // namespace taldo::app
