/*
 * Pure functions of their arguments that decide what the sign-in form accepts and says. Text
 * arrives as UTF-8 and is examined as whole code points, so spaces and digits of other scripts are
 * recognised and characters outside the basic plane are not split.
 */
#include "app/screens/account/LoginView.h"

#include "design/BuildInfo.h"

#include <QList>
#include <QString>

namespace taldo::app {

namespace {

// The space separator category also covers the no-break space, which pasted addresses may carry.
bool cut(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

} // namespace

std::string LoginView::trimmed(std::string_view email)
{
    const QString text = QString::fromUtf8(email.data(), static_cast<qsizetype>(email.size()));
    const auto points = text.toUcs4();
    qsizetype begin = 0, end = points.size();
    // The bounds never cross: for blank input begin reaches end and the result is empty.
    while (begin < end && cut(points[begin]))
        ++begin;
    while (end > begin && cut(points[end - 1]))
        --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()) + begin, end - begin).toStdString();
}

bool LoginView::emailValid(std::string_view email)
{
    // A rough check, not a full address grammar: "a.b@c" passes because the dot may stand
    // anywhere, while " @b.c" fails once its space is cut.
    const std::string t = trimmed(email);
    return t.find('@') != std::string::npos && t.find('.') != std::string::npos && !t.starts_with('@') &&
           !t.ends_with('@');
}

std::string LoginView::filterCode(std::string_view code)
{
    const QString text = QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size()));
    std::string out;
    for (const char32_t c : text.toUcs4()) {
        // Counts kept digits, not input characters: "12-34 567" gives "123456".
        if (out.size() == 6)
            break;
        if (QChar::category(c) == QChar::Number_DecimalDigit) {
            const int value = QChar::digitValue(c);
            if (value >= 0 && value <= 9)
                out += static_cast<char>('0' + value);
        }
    }
    return out;
}

std::string LoginView::hint(std::string_view email) { return "Te enviamos un código a " + trimmed(email) + "."; }

std::string LoginView::sendTitle(bool busy) { return busy ? "Enviando…" : "Enviar código"; }
std::string LoginView::signInTitle(bool busy) { return busy ? "Entrando…" : "Entrar"; }

bool LoginView::signInEnabled(std::string_view code, bool busy)
{
    return !busy && QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())).toUcs4().size() == 6;
}

std::optional<BannerLine> LoginView::banner(const std::optional<BannerLine> &appBanner)
{
    // Matched on the whole text, so the banner must be raised with exactly this wording to appear
    // here.
    if (appBanner && appBanner->text == expiredText)
        return appBanner;
    return std::nullopt;
}

std::string LoginView::versionLine()
{
    return "Versión " + design::BuildInfo::version() + " · " + design::BuildInfo::build();
}

} // namespace taldo::app
