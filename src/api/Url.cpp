#include "api/Url.h"

namespace taldo::api {

std::optional<Url> Url::parse(std::string_view text)
{
    QUrl url(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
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

} // namespace taldo::api
