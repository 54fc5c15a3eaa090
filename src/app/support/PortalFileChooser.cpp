/*
 * Shows a file panel by asking the desktop portal over D-Bus. open and save turn a panel into
 * portal options and pass them to ask, which subscribes to the request's Response signal, sends
 * the call, waits a limited time for it to be accepted and then without limit for the athlete's
 * answer. The outcome is a Choice with a path, an empty one for a cancel, or one with an error.
 * Only an error sends the panel on to the fallback, so cancelling never opens a second dialog.
 */
#include "app/support/PortalFileChooser.h"

#include "runtime/Completion.h"
#include "runtime/Errors.h"
#include "runtime/LogCategories.h"
#include "runtime/Timeout.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QUrl>


namespace taldo::app {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A filter as the portal takes it: a name and (kind, pattern) pairs, kind 0
// being a glob.
struct PortalFilter {
    QString name;
    QList<QPair<uint, QString>> patterns;
};

} // namespace
} // namespace taldo::app

Q_DECLARE_METATYPE(taldo::app::PortalFilter)

namespace taldo::app {
namespace {

// Marshals the filter as the D-Bus structure (sa(us)). The order of fields and the nesting are the
// wire format, and the reading operator below must mirror them.
QDBusArgument &operator<<(QDBusArgument &out, const PortalFilter &filter)
{
    out.beginStructure();
    out << filter.name;
    // The element type is announced up front so that even an empty list has a signature; this
    // needs the pair type registered, which the constructor does.
    out.beginArray(qMetaTypeId<QPair<uint, QString>>());
    for (const auto &[kind, pattern] : filter.patterns) {
        out.beginStructure();
        out << kind << pattern;
        out.endStructure();
    }
    out.endArray();
    out.endStructure();
    return out;
}

// Qt's meta-type registration needs this direction as well, although the chooser itself only sends
// filters.
const QDBusArgument &operator>>(const QDBusArgument &in, PortalFilter &filter)
{
    in.beginStructure();
    in >> filter.name;
    in.beginArray();
    // The target may already hold patterns, and reading appends to the list.
    filter.patterns.clear();
    while (!in.atEnd()) {
        uint kind = 0;
        QString pattern;
        in.beginStructure();
        in >> kind >> pattern;
        in.endStructure();
        filter.patterns.append({kind, pattern});
    }
    in.endArray();
    in.endStructure();
    return in;
}

// Each any-case glob becomes its own pair of kind 0, so a filter with three globs yields three
// patterns under one name.
PortalFilter portalFilter(const FileFilter &filter)
{
    PortalFilter out{QString::fromStdString(filter.name), {}};
    for (const auto &glob : filter.anyCaseGlobs())
        out.patterns.append({0u, QString::fromStdString(glob)});
    return out;
}

// Taking the completion by value puts it in the coroutine's frame, so it outlives the lambda that
// starts the wait.
QCoro::Task<QDBusMessage> replyOf(runtime::Completion<QDBusMessage> replied, std::stop_token stop)
{
    co_return co_await replied.take(std::move(stop));
}

// A request the portal takes after it was given up would still open the
// desktop's dialog beside the window's own: it is closed as soon as it comes.
void closeWhenTaken(QDBusConnection bus, QDBusPendingCall call)
{
    // Has no parent because the call outlives the ask that gave it up; it deletes itself once the
    // reply is in.
    auto *watcher = new QDBusPendingCallWatcher(std::move(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [bus](QDBusPendingCallWatcher *w) mutable {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error reply means that no request was created, so there is nothing to close.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return;
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        qCInfo(runtime::lcApp) << "file chooser: closing the portal's late request";
        bus.send(QDBusMessage::createMethodCall(portalService, handle, requestInterface, QStringLiteral("Close")));
    });
}

// The filter as the panel's only one; none for every file.
void addFilter(QVariantMap &options, const FileFilter &filter)
{
    // Without the option the portal shows every file; a filter with an empty pattern list is never
    // sent.
    if (filter.extensions.empty())
        return;
    const PortalFilter only = portalFilter(filter);
    options.insert(QStringLiteral("filters"), QVariant::fromValue(QList<PortalFilter>{only}));
    // The portal expects the current filter to be one of the listed ones, so the same value is
    // used for both options.
    options.insert(QStringLiteral("current_filter"), QVariant::fromValue(only));
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, std::shared_ptr<runtime::Clock> clock,
                                     std::shared_ptr<FileChooser> fallback)
    : m_bus(std::move(bus)), m_clock(std::move(clock)), m_fallback(std::move(fallback))
{
    // Qt D-Bus can marshal custom types inside a QVariant only once they are registered, so this
    // has to happen before the first panel adds its filter.
    qDBusRegisterMetaType<QPair<uint, QString>>();
    qDBusRegisterMetaType<QList<QPair<uint, QString>>>();
    qDBusRegisterMetaType<PortalFilter>();
    qDBusRegisterMetaType<QList<PortalFilter>>();
}

QCoro::Task<FileChooser::Choice> PortalFileChooser::open(OpenPanel panel)
{
    QVariantMap options{{QStringLiteral("accept_label"), QString::fromStdString(panel.button)},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("multiple"), false},
                        {QStringLiteral("directory"), false}};
    addFilter(options, panel.filter);
    auto asking = ask(QStringLiteral("OpenFile"), QString::fromStdString(panel.title), std::move(options));
    Choice choice = co_await std::move(asking);
    // A cancel has neither path nor error and is returned as it is. The panel is still whole here,
    // since the options were built from copies of its texts, and can be moved into the fallback.
    if (choice.error && m_fallback) {
        auto falling = m_fallback->open(std::move(panel));
        choice = co_await std::move(falling);
    }
    co_return choice;
}

QCoro::Task<FileChooser::Choice> PortalFileChooser::save(SavePanel panel)
{
    QVariantMap options{{QStringLiteral("accept_label"), QString::fromStdString(panel.button)},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("current_name"), QString::fromStdString(panel.proposedName)}};
    addFilter(options, panel.filter);
    auto asking = ask(QStringLiteral("SaveFile"), QString::fromStdString(panel.title), std::move(options));
    Choice choice = co_await std::move(asking);
    if (choice.error && m_fallback) {
        auto falling = m_fallback->save(std::move(panel));
        choice = co_await std::move(falling);
    }
    co_return choice;
}

// Runs one portal request from subscription to answer. Trouble with the portal comes back as a
// Choice with an error text, which open and save use to decide on the fallback.
QCoro::Task<FileChooser::Choice> PortalFileChooser::ask(const QString &method, const QString &title,
                                                         QVariantMap options)
{
    if (!m_bus.isConnected()) {
        qCInfo(runtime::lcApp) << "file chooser: no session bus";
        co_return Choice{std::nullopt, std::string(unavailable)};
    }
    // The reply names the request object, but its answer may come first:
    // listen on the path the token predicts before asking.
    const QString token = QStringLiteral("taldo%1").arg(++m_requests);
    // The portal derives the path from the caller's unique name without its colon and with dots as
    // underscores: ":1.42" and the first token give
    // /org/freedesktop/portal/desktop/request/1_42/taldo1.
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString requestPath = portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    options.insert(QStringLiteral("handle_token"), token);

    // Lives until this coroutine ends and is the parent of both watchers, so every return below
    // also drops the signal connections and the watchers.
    auto receiver = std::make_unique<PortalResponse>();
    m_bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), receiver.get(),
                  SLOT(response(uint, QVariantMap)));
    // A portal that goes away with its dialog open never answers.
    auto *gone = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForUnregistration,
                                         receiver.get());
    QObject::connect(gone, &QDBusServiceWatcher::serviceUnregistered, receiver.get(), &PortalResponse::gone);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, method);
    // The empty first argument is the parent window identifier, meaning that the dialog is tied to
    // no window.
    call << QString() << title << options;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    runtime::Completion<QDBusMessage> replied;
    auto *watcher = new QDBusPendingCallWatcher(pending, receiver.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [replied](QDBusPendingCallWatcher *w) mutable { replied.complete(w->reply()); });
    QDBusMessage reply;
    try {
        // Limits only the acceptance of the request, which needs no action by the athlete; the
        // dialog itself may stay open for as long as it likes.
        auto replyWait = runtime::withTimeout(*m_clock, replyLimit,
                                              [replied](std::stop_token stop) { return replyOf(replied, stop); });
        reply = co_await std::move(replyWait);
    } catch (const runtime::TimeoutError &) {
        qCWarning(runtime::lcApp) << "file chooser: the portal took no request in" << replyLimit.count() << "s";
        // The watcher made above dies with the receiver on return, so the pending call is handed
        // to one that stays behind. Otherwise a late dialog would open next to the fallback's.
        closeWhenTaken(m_bus, pending);
        co_return Choice{std::nullopt, std::string(silent)};
    }
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(runtime::lcApp) << "file chooser:" << reply.errorName() << reply.errorMessage();
        co_return Choice{std::nullopt, std::string(unavailable)};
    }
    const QDBusObjectPath handle = reply.arguments().value(0).value<QDBusObjectPath>();
    // When the paths match, the subscription made before the call already covers the request.
    // Otherwise the same receiver listens on the returned path too.
    if (handle.path() != requestPath) {
        // An older portal picks its own path.
        m_bus.connect(portalService, handle.path(), requestInterface, QStringLiteral("Response"), receiver.get(),
                      SLOT(response(uint, QVariantMap)));
    }
    // Completed either by the Response signal or, with nothing, by the service leaving the bus, so
    // the wait ends even if the portal crashes.
    auto wait = receiver->done.take();
    const auto answer = co_await std::move(wait);
    if (!answer) {
        qCWarning(runtime::lcApp) << "file chooser: the portal left with its dialog open";
        co_return Choice{std::nullopt, std::string(unavailable)};
    }
    const auto &[code, results] = *answer;
    // 0: a file was chosen. 1: the athlete cancelled; 2: the dialog ended
    // another way, which for a desktop's dialog is its Escape key or its
    // close button: a cancel as well, not a failure to fall back from.
    if (code != 0) {
        if (code != 1)
            qCInfo(runtime::lcApp) << "file chooser: the portal's request ended with" << code;
        co_return Choice{};
    }
    // The results arrive as loosely typed D-Bus variants. A missing key gives an empty list, which
    // is treated as a cancel.
    const QStringList uris = qdbus_cast<QStringList>(results.value(QStringLiteral("uris")));
    if (uris.isEmpty())
        co_return Choice{};
    const QString local = QUrl(uris.front()).toLocalFile();
    if (local.isEmpty())
        co_return Choice{};
    co_return Choice{std::filesystem::path(local.toStdString()), std::nullopt};
}

} // namespace taldo::app
