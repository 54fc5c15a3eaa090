#pragma once

#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

namespace taldo::api {

// An absolute URL kept exactly as it was typed. Qt's URL type lower-cases the
// scheme and the host; the typed text is what the user sees and what two
// configurations compare, so it is kept beside the parsed form.
class Url {
public:
    // Any text that Qt reads as a URL (no check of scheme or host).
    static std::optional<Url> parse(std::string_view text);

    const std::string &text() const { return m_text; }
    const QUrl &qurl() const { return m_url; }
    // Lower-cased, as parsed.
    std::string scheme() const;
    std::string host() const;

    friend bool operator==(const Url &a, const Url &b) { return a.m_text == b.m_text; }

private:
    Url(std::string text, QUrl url) : m_text(std::move(text)), m_url(std::move(url)) {}
    std::string m_text;
    QUrl m_url;
};

// Whether a credential or a signed link may travel to `url`: https, or
// plain http to this machine only ("localhost" or a loopback address).
bool isSecureOrLoopback(const QUrl &url);

} // namespace taldo::api
