/*
 * Holds the two-step sign-in form and runs its requests as detached tasks. An action checks its
 * preconditions again, sets the busy flag, clears the old error and starts a task with copies of
 * the inputs; the task ends in finish(), which clears the flag and records the outcome. What may
 * be sent, kept or shown is decided by LoginView. Nearly all properties share viewChanged, so one
 * emit refreshes the whole form.
 */
#include "app/screens/account/LoginScreen.h"

#include "app/screens/account/LoginView.h"
#include "runtime/Tasks.h"

namespace taldo::app {

LoginScreen::LoginScreen(QObject *parent) : QObject(parent) {}

void LoginScreen::setApp(AppModel *app)
{
    if (m_app == app)
        return;
    // Without this a replaced app model would go on refreshing this screen.
    if (m_app)
        disconnect(m_app, nullptr, this, nullptr);
    m_app = app;
    if (m_app)
        connect(m_app, &AppModel::bannerChanged, this, &LoginScreen::viewChanged);
    emit appChanged();
    emit viewChanged();
}

void LoginScreen::setEmail(const QString &email)
{
    const std::string value = email.toStdString();
    if (value == m_email)
        return;
    m_email = value;
    emit viewChanged();
}

void LoginScreen::setCode(const QString &code)
{
    const std::string typed = code.toStdString();
    // With "12" kept and "12a" typed, the filter gives "12" again; the notice still goes out so
    // that the field drops the "a".
    const std::string kept = LoginView::filterCode(typed);
    // The field shows what it was given until told otherwise: notify when
    // the filter changed the text even if the kept value is the same.
    if (kept == m_code && kept == typed)
        return;
    m_code = kept;
    emit viewChanged();
}

bool LoginScreen::sendEnabled() const { return LoginView::emailValid(m_email) && !m_busy; }
bool LoginScreen::signInEnabled() const { return LoginView::signInEnabled(m_code, m_busy); }
bool LoginScreen::changeEmailEnabled() const { return LoginView::leaveEnabled(m_busy); }
bool LoginScreen::guestEnabled() const { return LoginView::leaveEnabled(m_busy); }
QString LoginScreen::sendTitle() const { return QString::fromStdString(LoginView::sendTitle(m_busy)); }
QString LoginScreen::signInTitle() const { return QString::fromStdString(LoginView::signInTitle(m_busy)); }
QString LoginScreen::hint() const
{
    // The address stays whole on its line: a break after one of its hyphens
    // would read as a hyphenated word. A word joiner after each forbids it.
    QString text = QString::fromStdString(LoginView::hint(m_email));
    // The joiners are put into the displayed sentence alone; requests use m_email, which stays as
    // typed.
    text.replace(u'-', QStringLiteral("-\u2060"));
    return text;
}

bool LoginScreen::bannerShown() const { return m_app && LoginView::banner(m_app->banner()).has_value(); }
QString LoginScreen::bannerText() const
{
    // A shown banner implies both a live app model and a banner value, so the dereferences here
    // and in bannerTone() hold.
    return bannerShown() ? QString::fromStdString(m_app->banner()->text) : QString();
}
int LoginScreen::bannerTone() const { return bannerShown() ? static_cast<int>(m_app->banner()->tone) : 0; }
QString LoginScreen::versionLine() const { return QString::fromStdString(LoginView::versionLine()); }

void LoginScreen::finish(std::optional<api::Problem> problem, bool sending)
{
    m_busy = false;
    // A problem leaves m_codeSent alone, so a failed send stays on the address step and a failed
    // sign-in on the code step. A successful sign-in changes nothing more here.
    if (problem)
        m_error = problem->detail.value_or(problem->title);
    else if (sending)
        m_codeSent = true;
    emit viewChanged();
}

void LoginScreen::sendCode()
{
    if (!LoginView::emailValid(m_email) || m_busy || !m_app)
        return;
    m_busy = true;
    m_error.reset();
    emit viewChanged();
    // The task works on its own copy of the address and holds screen and app model weakly: the
    // field may change, or the screen close, while the request runs.
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app), email = m_email]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto asking = app->requestCode(email);
            auto problem = co_await std::move(asking);
            if (self)
                self->finish(std::move(problem), true);
        },
        "login.code");
}

void LoginScreen::signIn()
{
    // The busy flag is tested here as well as in signInEnabled(), so a second call cannot start a
    // parallel request.
    if (!LoginView::signInEnabled(m_code, false) || m_busy || !m_app)
        return;
    m_busy = true;
    m_error.reset();
    emit viewChanged();
    runtime::detach(
        [self = QPointer(this), app = QPointer<AppModel>(m_app), email = m_email,
         code = m_code]() -> QCoro::Task<void> {
            if (!app)
                co_return;
            auto verifying = app->signIn(email, code);
            auto problem = co_await std::move(verifying);
            if (self)
                self->finish(std::move(problem), false);
        },
        "login.verify");
}

void LoginScreen::changeEmail()
{
    // Returns to the address step and drops the code typed for the old address. The address itself
    // stays, ready to be corrected.
    m_codeSent = false;
    m_code.clear();
    m_error.reset();
    emit viewChanged();
}

void LoginScreen::continueAsGuest()
{
    if (!m_app)
        return;
    runtime::detach(
        [app = QPointer<AppModel>(m_app)]() -> QCoro::Task<void> {
            if (app)
                co_await app->continueAsGuest();
        },
        "login.guest");
}

} // namespace taldo::app
