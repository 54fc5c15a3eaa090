/*
 * Starts from the server settings compiled into the program and replaces each one for which the
 * user's store holds a usable value. Stored values are first read as text; the two URLs must then
 * also pass the checks in httpURL. Whatever is turned away on that path counts as not set, so the
 * built-in value stays.
 */
#include "api/Config.h"

#include "api/BuildConfig.h"
#include "core/support/Text.h"

#include <QSettings>

namespace taldo::api {
namespace {

std::optional<std::string> storedText(const QSettings &store, std::string_view key)
{
    const QVariant value = store.value(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    // A stored value of a type that has no text form, such as a map, counts as not set.
    if (!value.isValid() || value.isNull() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString().toStdString();
}

Url builtInUrl(const char *text)
{
    // A build whose URL does not parse is a broken build; fail loudly at start.
    auto url = Url::parse(text);
    if (!url)
        qFatal("taldo: the built-in URL \"%s\" is not a URL", text);
    // qFatal ends the process, so this line is reached only with a parsed URL.
    return *url;
}

} // namespace

const Config &Config::default_()
{
    static const Config config{builtInUrl(TALDO_BUILTIN_API_BASE), builtInUrl(TALDO_BUILTIN_SUPABASE_URL),
                               TALDO_BUILTIN_SUPABASE_ANON_KEY};
    return config;
}

std::optional<Url> Config::httpURL(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    const std::string_view trimmed = core::text::trimmed(*text);
    if (trimmed.empty())
        return std::nullopt;
    auto url = Url::parse(trimmed);
    if (!url)
        return std::nullopt;
    const QUrl &parsed = url->qurl();
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (parsed.host().isEmpty())
        return std::nullopt;
    // Bearer tokens travel with every request.
    if (!isSecureOrLoopback(parsed))
        return std::nullopt;
    return url;
}

Config Config::load(const QSettings &store)
{
    Config config = default_();
    // Each override stands alone: a refused API base does not stop a stored auth URL from being
    // used.
    if (auto url = httpURL(storedText(store, apiBaseKey)))
        config.apiBase = std::move(*url);
    if (auto url = httpURL(storedText(store, supabaseURLKey)))
        config.supabaseURL = std::move(*url);
    if (auto key = storedText(store, supabaseAnonKeyKey)) {
        // The view points into key, so it is copied into a string before key goes out of scope.
        const std::string_view trimmed = core::text::trimmed(*key);
        if (!trimmed.empty())
            config.supabaseAnonKey = std::string(trimmed);
    }
    return config;
}

} // namespace taldo::api
