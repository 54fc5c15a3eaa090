/*
 * Keeps a devices model fed for the current app model and turns its state into the maps, lists and
 * strings that QML binds to. setApp() starts two detached tasks, the feed and a one-second clock,
 * whose stop sources stay in m_feed and m_clock so that a new app or the destructor can end them.
 * The model's change signals are passed on as this object's own, and the getters work out their
 * result from the model at each read, with no cache to keep in step. Actions parse their text
 * arguments first and then go through perform(); commitRoomTemp() is awaited instead, because its
 * caller needs the result.
 */
#include "app/screens/devices/DevicesViewState.h"

#include "app/screens/devices/DeviceRow.h"
#include "app/screens/devices/DevicesView.h"
#include "app/screens/devices/PrimarySourcesView.h"
#include "app/screens/devices/SourcePriorityView.h"
#include "app/support/ViewValues.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QJSEngine>
#include <QProcess>

namespace taldo::app {

namespace {

using namespace std::chrono_literals;
using ble::SensorSlot;


QString textOrEmpty(const std::optional<std::string> &text)
{
    // An absent text becomes an empty string, so QML can test and show these fields without
    // meeting undefined.
    return text ? QString::fromStdString(*text) : QString();
}

// An absent number becomes an invalid QVariant, which QML reads as undefined, so an unknown
// battery level stays distinct from 0. The type is spelled qint64 because std::int64_t is a
// different integer type on some platforms.
QVariant number(const std::optional<std::int64_t> &value)
{
    return value ? QVariant::fromValue<qint64>(*value) : QVariant();
}

// Gives no value for text that is no slot id. Each caller decides what that means: row() answers
// with an empty map, forget() does nothing and setPrimary() passes on "no slot".
std::optional<SensorSlot> slotOf(const QString &id) { return SensorSlot::fromId(id.toStdString()); }

} // namespace

DevicesViewState::DevicesViewState(QObject *parent)
    : QObject(parent), m_devices(std::make_shared<DevicesModel>())
{
    // The model has no QObject parent and its lifetime belongs to the shared_ptr. This keeps the
    // QML engine's garbage collector from ever deleting it.
    QJSEngine::setObjectOwnership(m_devices.get(), QJSEngine::CppOwnership);
    // A row's map draws on all of these, so they share one signal. The braced list needs members
    // of one type: a signal with other parameters has to get its own connect().
    for (auto signal : {&DevicesModel::statesChanged, &DevicesModel::rememberedChanged,
                        &DevicesModel::rideActiveChanged, &DevicesModel::canSpinDownChanged,
                        &DevicesModel::primaryChanged})
        connect(m_devices.get(), signal, this, &DevicesViewState::rowsChanged);
    connect(m_devices.get(), &DevicesModel::centralChanged, this, &DevicesViewState::bluetoothChanged);
    connect(m_devices.get(), &DevicesModel::powerSourceChanged, this, &DevicesViewState::powerSourceChanged);
    // The command is looked up once, here, and copied into the opener. If none is found, m_opener
    // stays empty and bluetoothButton() is false.
    if (auto command = DevicesView::settingsCommand())
        m_opener = [command = *command] { QProcess::startDetached(command.program, command.arguments); };
}

DevicesViewState::~DevicesViewState() { stopTasks(); }

// Detached tasks are not owned by this object, so asking them to stop is the only hold it has on
// them. Each member is emptied before the request, since request_stop() runs registered stop
// callbacks before it returns. Calling this with nothing running does nothing.
void DevicesViewState::stopTasks()
{
    for (auto *task : {&m_feed, &m_clock})
        if (*task)
            std::exchange(*task, std::nullopt)->request_stop();
}

void DevicesViewState::setApp(AppModel *app)
{
    if (app == m_app)
        return;
    // The athlete connection must go before another app takes over, or a change of athlete in the
    // old app would restart the feed of the new one.
    disconnect(m_athleteConnection);
    m_app = app;
    stopTasks();
    if (m_app) {
        m_athleteConnection = connect(m_app, &AppModel::athleteIdChanged, this, &DevicesViewState::restartFeed);
        // UniqueConnection covers an app that is set, replaced and set again: without it the
        // second connect() would make each gear change emit rowsChanged twice.
        connect(m_app, &AppModel::fixedGearsChanged, this, &DevicesViewState::rowsChanged, Qt::UniqueConnection);
        restartFeed();
        // Copies of a stop_source share one stop state, so a request through m_clock reaches the
        // token handed to the task.
        std::stop_source clock;
        m_clock = clock;
        runtime::detach(
            [self = QPointer(this), app = m_app, stop = clock.get_token()]() -> QCoro::Task<void> {
                while (self && app) {
                    // The wait uses the app's clock, the same one valuesLine() takes its time
                    // from, so ticks and value ages follow one time source.
                    co_await app->clock().sleep(1s, stop);
                    // The view may have been destroyed during the wait; the QPointer is then null
                    // and must not be followed.
                    if (!self)
                        break;
                    ++self->m_tick;
                    emit self->tickChanged();
                }
            },
            "devices screen clock", runtime::lcDevices);
    }
    // Both signals come last, so bindings that read again find the new app. The rows change as
    // well, because rowFor() looks up saved gears in the app.
    emit appChanged();
    emit rowsChanged();
}

// Runs from setApp() and at each change of athlete. The old feed is asked to stop before a new one
// starts, and with no app it ends there, leaving m_feed empty.
void DevicesViewState::restartFeed()
{
    if (m_feed)
        std::exchange(m_feed, std::nullopt)->request_stop();
    if (!m_app)
        return;
    std::stop_source feed;
    m_feed = feed;
    runtime::detach(
        [model = m_devices, app = m_app, stop = feed.get_token()]() -> QCoro::Task<void> {
            co_await model->run(*app, stop);
        },
        "devices feed", runtime::lcDevices);
}

// The common path of the actions. Without an app the action is dropped silently. The task captures
// the model, the app and the body but not this view, so closing the screen does not cut off an
// action under way. The app is held as a raw pointer, which is why the ticket is entered before
// the task starts.
void DevicesViewState::perform(std::function<QCoro::Task<void>(DevicesModel &, AppModel &)> body,
                               std::string_view name)
{
    if (!m_app)
        return;
    // The ticket keeps the app model until the body has ended.
    runtime::detach(
        [model = m_devices, app = m_app.data(), body = std::move(body),
         ticket = std::shared_ptr(m_app->deviceWork().enter())]() -> QCoro::Task<void> {
            co_await body(*model, *app);
        },
        name, runtime::lcDevices);
}

// Replaces the opener found by the constructor. Pass nullopt for "none": an empty std::function
// would still count as an opener and throw when called. The signal is needed because
// bluetoothButton() depends on m_opener.
void DevicesViewState::setSettingsOpener(std::optional<SettingsOpener> opener)
{
    m_opener = std::move(opener);
    emit bluetoothChanged();
}

// ---- what the view shows -------------------------------------------------------------

QVariantMap DevicesViewState::texts()
{
    using session::Metric;
    // The keys are the names QML looks up, so renaming one here breaks its binding without a
    // compile error. The property is CONSTANT, so these words must not change while the app runs.
    return {{QStringLiteral("heading"), qs(DevicesView::heading)},
            {QStringLiteral("simulated"), qs(DevicesView::simulatedChip)},
            {QStringLiteral("subtitle"), qs(DevicesView::subtitle)},
            {QStringLiteral("sensors"), qs(DevicesView::sensorsLabel)},
            {QStringLiteral("addAnother"), qs(DevicesView::addAnotherTitle)},
            {QStringLiteral("settings"), qs(DevicesView::settingsTitle)},
            {QStringLiteral("close"), QStringLiteral("Cerrar")},
            {QStringLiteral("broadcast"), qs(DeviceRow::broadcastChipText)},
            {QStringLiteral("forget"), qs(DeviceRow::forgetTitle)},
            {QStringLiteral("spinDown"), qs(DeviceRow::spinDownTitle)},
            {QStringLiteral("spinDownNote"), qs(DeviceRow::spinDownNoteText)},
            {QStringLiteral("values"), qs(DeviceRow::valuesPrefix)},
            {QStringLiteral("priorityTitle"), qs(SourcePriorityView::title)},
            {QStringLiteral("pickerTitle"), qs(SourcePriorityView::pickerTitle)},
            {QStringLiteral("meter"), qs(label(PowerSourceSetting::meter))},
            {QStringLiteral("trainer"), qs(label(PowerSourceSetting::trainer))},
            {QStringLiteral("primaryTitle"), qs(PrimarySourcesView::title)},
            {QStringLiteral("automatic"), qs(PrimarySourcesView::automatic)},
            {QStringLiteral("closing"), qs(PrimarySourcesView::closing)},
            {QStringLiteral("powerTitle"), qs(PrimarySourcesView::groupTitle(Metric::power))},
            {QStringLiteral("hrTitle"), qs(PrimarySourcesView::groupTitle(Metric::hr))},
            {QStringLiteral("powerRule"), qs(PrimarySourcesView::rule(Metric::power))},
            {QStringLiteral("hrRule"), qs(PrimarySourcesView::rule(Metric::hr))}};
}

// Builds one row. `rows` is the whole list because whether "add another" belongs under this slot
// depends on the other slots. The keys gearTrainer, gear, addAnother and addAnotherLabel exist
// only in rows they apply to; elsewhere QML reads undefined.
QVariantMap DevicesViewState::rowFor(SensorSlot slot, const std::vector<SensorSlot> &rows) const
{
    const DevicesModel &devices = *m_devices;
    const RoleState state = devices.state(slot);
    const auto look =
        DeviceRow::look(slot, state, devices.isRemembered(slot), devices.canSpinDown(), devices.rideActive());
    QVariantMap row{
        {QStringLiteral("slot"), QString::fromStdString(slot.id())},
        {QStringLiteral("label"), QString::fromStdString(look.label)},
        {QStringLiteral("name"), QString::fromStdString(look.name)},
        {QStringLiteral("nameToken"), QString::fromStdString(look.nameToken)},
        {QStringLiteral("makerLine"), textOrEmpty(look.makerLine)},
        {QStringLiteral("statusWord"), QString::fromStdString(look.statusWord)},
        {QStringLiteral("statusTone"), static_cast<int>(look.statusTone)},
        {QStringLiteral("gauges"), look.gauges},
        {QStringLiteral("battery"), number(look.battery)},
        {QStringLiteral("rssi"), number(look.rssi)},
        {QStringLiteral("broadcastChip"), look.broadcastChip},
        {QStringLiteral("valuesLine"), look.valuesLine},
        {QStringLiteral("statusDetail"), textOrEmpty(look.statusDetail)},
        {QStringLiteral("chips"), [&] {
             QStringList chips;
             for (const auto &chip : look.chips)
                 chips.append(QString::fromStdString(chip));
             return chips;
         }()},
        {QStringLiteral("scanTitle"), QString::fromStdString(look.scanTitle)},
        {QStringLiteral("forget"), look.forget},
        {QStringLiteral("spinDown"), look.spinDown},
        {QStringLiteral("spinDownEnabled"), look.spinDownEnabled},
        {QStringLiteral("spinDownNote"), look.spinDownNote},
        {QStringLiteral("accessibleLabel"), QString::fromStdString(look.accessibleLabel)},
        {QStringLiteral("isRoom"), slot == SensorSlot::room_temp},
    };
    // Each slot other than the trainer goes to cadenceNote(), not just cadence sensors, so that
    // function has to answer with none where no note applies.
    const auto note =
        slot == SensorSlot::trainer ? DevicesView::trainerNote(devices) : DevicesView::cadenceNote(slot, devices);
    row.insert(QStringLiteral("note"), textOrEmpty(note));
    if (slot == SensorSlot::trainer) {
        // The key gearTrainer says that a gear can be edited and for which trainer; gear holds the
        // saved one. With no app or nothing saved under that name, gear goes in as an invalid
        // value, so "editable but not set" can be told from "not editable".
        if (const auto trainer = DevicesView::gearTrainer(devices)) {
            row.insert(QStringLiteral("gearTrainer"), QString::fromStdString(*trainer));
            QVariant gear;
            if (m_app)
                if (const auto it = m_app->fixedGears().find(*trainer); it != m_app->fixedGears().end())
                    gear = QVariantMap{{QStringLiteral("chainring"), QVariant::fromValue<qint64>(it->second.chainring())},
                                       {QStringLiteral("cog"), QVariant::fromValue<qint64>(it->second.cog())}};
            row.insert(QStringLiteral("gear"), gear);
        }
    }
    // addAnother carries the id of the free slot to scan for, not of this row. The label adds that
    // slot's own name after the title.
    if (const auto free = DevicesView::addAnother(slot, rows)) {
        row.insert(QStringLiteral("addAnother"), QString::fromStdString(free->id()));
        row.insert(QStringLiteral("addAnotherLabel"),
                   qs(DevicesView::addAnotherTitle) + QStringLiteral(": ") +
                       QString::fromStdString(session::DevicePanel::label(*free)));
    }
    return row;
}

QVariantList DevicesViewState::rows() const
{
    // The underscore is needed: `slots` is a Qt macro that expands to nothing.
    const auto slots_ = m_devices->rows();
    QVariantList out;
    for (const SensorSlot slot : slots_)
        out.append(rowFor(slot, slots_));
    return out;
}

// Takes the same list in the same order as rows(), so an index means the same slot in both.
QStringList DevicesViewState::rowSlots() const
{
    QStringList out;
    for (const SensorSlot slot : m_devices->rows())
        out.append(QString::fromStdString(slot.id()));
    return out;
}

// Parses the id but does not check that the slot is listed: a valid id outside the list still gets
// a map, and only unreadable text gives an empty one.
QVariantMap DevicesViewState::row(const QString &slot) const
{
    const auto parsed = slotOf(slot);
    return parsed ? rowFor(*parsed, m_devices->rows()) : QVariantMap();
}

QString DevicesViewState::bluetoothText() const
{
    const auto banner = DevicesView::bluetoothBanner(m_devices->central());
    return banner ? qs(banner->text) : QString();
}

bool DevicesViewState::bluetoothButton() const
{
    const auto banner = DevicesView::bluetoothBanner(m_devices->central());
    // The button needs three things: a banner, a banner that asks for it, and an opener to call.
    return banner && banner->settingsButton && m_opener;
}

QVariantList DevicesViewState::groupOf(session::Metric metric) const
{
    QVariantList out;
    for (const SensorSlot slot : PrimarySourcesView::group(metric, m_devices->withDevice()))
        out.append(QVariantMap{
            {QStringLiteral("slot"), QString::fromStdString(slot.id())},
            {QStringLiteral("label"),
             QString::fromStdString(PrimarySourcesView::optionLabel(slot, m_devices->state(slot).name))}});
    return out;
}

QVariantList DevicesViewState::powerGroup() const { return groupOf(session::Metric::power); }

QVariantList DevicesViewState::hrGroup() const { return groupOf(session::Metric::hr); }

QString DevicesViewState::primaryPower() const
{
    const auto slot = m_devices->primary(session::Metric::power);
    return slot ? QString::fromStdString(slot->id()) : QString();
}

QString DevicesViewState::primaryHR() const
{
    const auto slot = m_devices->primary(session::Metric::hr);
    return slot ? QString::fromStdString(slot->id()) : QString();
}

QString DevicesViewState::powerExplanation() const
{
    return qs(SourcePriorityView::explanation(m_devices->powerSource()));
}

// Reads the clock at each call, so its result changes with time without any signal from the model.
// The view has to call it again as tick moves on.
QString DevicesViewState::valuesLine(const QString &slot) const
{
    const auto parsed = slotOf(slot);
    if (!parsed || !m_app)
        return QString();
    return QString::fromStdString(m_devices->valuesLine(*parsed, m_app->clock().now()));
}

void DevicesViewState::setScanTarget(const QString &slot)
{
    // Emitting only on a real change keeps a two-way binding from going round in circles.
    if (slot == m_scanTarget)
        return;
    m_scanTarget = slot;
    emit scanTargetChanged();
}

void DevicesViewState::setShowSpinDown(bool show)
{
    if (show == m_showSpinDown)
        return;
    m_showSpinDown = show;
    emit showSpinDownChanged();
}

// ---- actions ----------------------------------------------------------------------------

void DevicesViewState::forget(const QString &slot)
{
    if (const auto parsed = slotOf(slot))
        perform([slot = *parsed](DevicesModel &m, AppModel &app) { return m.forget(slot, app); }, "forget device");
}

void DevicesViewState::setPrimary(const QString &metric, const QString &slot)
{
    // An unknown metric drops the call, but slot text that is no id is still sent on as no slot,
    // which is how automatic is chosen.
    const auto parsed = core::parseEnum<session::Metric>(metric.toStdString());
    if (!parsed)
        return;
    perform([metric = *parsed, slot = slotOf(slot)](DevicesModel &m, AppModel &app) {
        return m.setPrimary(metric, slot, app);
    },
            "primary source");
}

void DevicesViewState::setPowerSource(const QString &setting)
{
    if (const auto parsed = core::parseEnum<PowerSourceSetting>(setting.toStdString()))
        perform([setting = *parsed](DevicesModel &m, AppModel &app) { return m.setPowerSource(setting, app); },
                "power source");
}

void DevicesViewState::saveGear(const QString &trainer, const QVariant &gear)
{
    // An undefined gear converts to an empty map and so becomes nullopt. Otherwise both numbers go
    // through make(): { chainring: 50, cog: 17 } calls make(50, 17), and a missing key counts as
    // 0.
    const QVariantMap map = gear.toMap();
    const auto parsed = map.isEmpty() ? std::nullopt
                                      : core::blecodec::FixedGear::make(map.value(QStringLiteral("chainring")).toLongLong(),
                                                                        map.value(QStringLiteral("cog")).toLongLong());
    perform([parsed, name = trainer.toStdString()](DevicesModel &, AppModel &app) {
        return app.setFixedGear(parsed, name);
    },
            "fixed gear");
}

void DevicesViewState::openBluetoothSettings()
{
    if (m_opener)
        (*m_opener)();
}

// The view can be destroyed while this waits, so the model and the app are copied into locals and
// no member is touched after the first suspension. The ticket is a local too and is held until
// setRoomTemp() has finished. With no app the answer is false and nothing is written.
QCoro::Task<bool> DevicesViewState::commitRoomTemp(std::string text)
{
    const std::shared_ptr<DevicesModel> model = m_devices;
    const QPointer<AppModel> app = m_app;
    if (!app)
        co_return false;
    const auto ticket = app->deviceWork().enter();
    co_return co_await model->setRoomTemp(std::move(text), *app);
}

} // namespace taldo::app
