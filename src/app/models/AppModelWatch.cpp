/*
 * Keeps the app model in step with its surroundings. Network changes and wake signals both lead to
 * a background pull, and going offline also raises a banner. The health check compares the
 * server's schema hash with the one built into the app, and the log export asks for a folder,
 * collects the contents and writes them there. Failures in the last two end as a result or a
 * banner.
 */
#include "app/models/AppModel.h"

#include "app/models/WakeWatcher.h"
#include "app/support/LogExport.h"
#include "design/BuildInfo.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <cctype>

namespace taldo::app {

namespace {

// Raises the banner and also names it to clearBannerIf, so both uses must keep the same text.
constexpr std::string_view offlineBanner = "Sin conexión: la app sigue funcionando en local";

std::string lowered(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

void AppModel::watchReachability(bool onlineNow, runtime::Channel<bool> changes)
{
    if (!onlineNow)
        setOffline(true);
    // A second call ends the previous watcher before starting its own, so two loops never stay
    // subscribed side by side.
    m_reachabilityStop.request_stop();
    m_reachabilityStop = std::stop_source();
    runtime::detach(
        [self = QPointer(this), changes = std::move(changes), last = onlineNow,
         stop = m_reachabilityStop.get_token()]() mutable -> QCoro::Task<void> {
            while (auto online = co_await changes.next(stop)) {
                // The model may have been deleted during the wait, so the pointer is checked after
                // each resume.
                if (!self)
                    co_return;
                self->setOffline(!*online);
                // Pulls only on the step from offline to online. Starting online, the values true,
                // false, true, true give one pull, at the third.
                if (*online && !last)
                    self->backgroundPull("reconnect", false);
                last = *online;
            }
        },
        "reachability");
}

void AppModel::setOffline(bool offline)
{
    if (offline) {
        // A banner already showing is kept; the offline text does not replace it.
        if (!m_banner)
            setBanner(BannerLine{std::string(offlineBanner), design::ChipTone::warn});
    } else {
        clearBannerIf(offlineBanner);
    }
}

void AppModel::watchWake()
{
    if (m_wake)
        return;
    m_wake = std::make_unique<WakeWatcher>(m_env.systemBus);
    connect(m_wake.get(), &WakeWatcher::woke, this, [this] { backgroundPull("wake", false); });
}

bool AppModel::hashesMatch(std::string_view server, std::string_view local)
{
    const std::string a = lowered(server);
    const std::string b = lowered(local);
    // Twelve characters is the least that counts as evidence. Without this check an empty hash
    // would match everything, being a prefix of any string. A 12-character prefix of a longer hash
    // matches in either direction; 11 characters do not.
    if (a.size() < 12 || b.size() < 12)
        return false;
    return a.starts_with(b) || b.starts_with(a);
}

QCoro::Task<AppModel::Health> AppModel::healthCheck()
{
    std::string schemaHash;
    try {
        auto asking = m_client.health();
        schemaHash = (co_await std::move(asking)).schema_hash;
    } catch (const std::exception &) {
        co_return Health{};
    }
    const std::string local = lowered(design::BuildInfo::contractHash());
    // Without a local hash the match stays unset, which keeps "unknown" apart from the false that
    // hashesMatch would give.
    if (local.empty())
        co_return Health{schemaHash, std::nullopt};
    co_return Health{schemaHash, hashesMatch(schemaHash, local)};
}

} // namespace taldo::app

namespace taldo::app {

QCoro::Task<std::optional<std::filesystem::path>> AppModel::exportLogs()
{
    auto choosing = LogExport::chooseFolder(m_env.chooseFile, m_env.clock->wall());
    const FileChoice choice = co_await std::move(choosing);
    if (!choice.path) {
        // A choice with neither path nor error ends quietly, with no banner.
        if (choice.error)
            setBanner(BannerLine{*choice.error, design::ChipTone::bad});
        co_return std::nullopt;
    }
    const std::filesystem::path folder = *choice.path;
    std::optional<std::string> failure;
    try {
        auto collecting = LogExport::collect(m_athleteId, syncStatus(), m_outbox, m_rides, m_env.clock->wall());
        LogExport::Contents contents = co_await std::move(collecting);
        auto writing = LogExport::write(std::move(contents), folder);
        co_await std::move(writing);
    } catch (const std::exception &e) {
        failure = e.what();
    }
    if (failure) {
        setBanner(BannerLine{"No se pudo exportar el log: " + *failure, design::ChipTone::bad});
        co_return std::nullopt;
    }
    qCInfo(runtime::lcApp) << "log exported";
    co_return folder;
}

} // namespace taldo::app
