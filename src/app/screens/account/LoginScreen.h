#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "app/models/AppModel.h"

#include <optional>
#include <string>

namespace taldo::app {

// The sign-in screen's state and actions, for its view: the two steps
// (address, then code), the request in flight and its failure text. The
// app model does the asking; a sign-in or the guest choice makes the root
// view replace the screen. Main thread.
class LoginScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(taldo::app::AppModel *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY viewChanged)
    // Kept to six decimal digits on every change.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY viewChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY viewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY viewChanged)
    Q_PROPERTY(QString error READ error NOTIFY viewChanged)
    Q_PROPERTY(bool errorShown READ errorShown NOTIFY viewChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY viewChanged)
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY viewChanged)
    // "Cambiar correo".
    Q_PROPERTY(bool changeEmailEnabled READ changeEmailEnabled NOTIFY viewChanged)
    // "Continuar sin cuenta".
    Q_PROPERTY(bool guestEnabled READ guestEnabled NOTIFY viewChanged)
    Q_PROPERTY(QString sendTitle READ sendTitle NOTIFY viewChanged)
    Q_PROPERTY(QString signInTitle READ signInTitle NOTIFY viewChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY viewChanged)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY viewChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY viewChanged)
    Q_PROPERTY(int bannerTone READ bannerTone NOTIFY viewChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)

public:
    explicit LoginScreen(QObject *parent = nullptr);

    AppModel *app() const { return m_app; }
    void setApp(AppModel *app);

    QString email() const { return QString::fromStdString(m_email); }
    void setEmail(const QString &email);
    QString code() const { return QString::fromStdString(m_code); }
    void setCode(const QString &code);
    bool codeSent() const { return m_codeSent; }
    bool busy() const { return m_busy; }
    QString error() const { return QString::fromStdString(m_error.value_or("")); }
    bool errorShown() const { return m_error && !m_error->empty(); }
    bool sendEnabled() const;
    bool signInEnabled() const;
    bool changeEmailEnabled() const;
    bool guestEnabled() const;
    QString sendTitle() const;
    QString signInTitle() const;
    QString hint() const;
    bool bannerShown() const;
    QString bannerText() const;
    int bannerTone() const;
    QString versionLine() const;

    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void changeEmail();
    Q_INVOKABLE void continueAsGuest();

signals:
    void appChanged();
    void viewChanged();

private:
    void finish(std::optional<api::Problem> problem, bool sending);

    QPointer<AppModel> m_app;
    std::string m_email;
    std::string m_code;
    bool m_codeSent = false;
    bool m_busy = false;
    std::optional<std::string> m_error;
};

} // namespace taldo::app
