/*
 * Parses typed URLs strictly, and decides by scheme and host whether a URL is https or stays on
 * this machine.
 */
#include "api/Url.h"

#include <QHostAddress>

namespace taldo::api {

std::optional<Url> Url::parse(std::string_view text)
{
    QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
    // Empty text fails here too.
    if (!url.isValid())
        return std::nullopt;
    return Url(std::string(text), std::move(url));
}

std::string Url::scheme() const
{
    return m_url.scheme().toStdString();
}

std::string Url::host() const
{
    return m_url.host().toStdString();
}

bool isSecureOrLoopback(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace taldo::api
