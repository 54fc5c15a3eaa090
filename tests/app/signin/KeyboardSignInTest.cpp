// Signing in without a mouse, in the main window as the application opens
// it signed out: Tab to the address, type it, Return; type the code, Return.
// Each key goes to the window, which hands it to the item with the focus.
// The answers are waited for without moving virtual time, in which the
// requests would time out on a busy machine.

#include "app/ride/MainWindow.h"
#include "app/ride/RideFixture.h"

#include "app/support/QmlImports.h"
#include "support/HangGuard.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace taldo::app::test {
namespace {

class KeyboardSignIn : public RideFixture {
protected:
    ~KeyboardSignIn() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QQuickWindow &open(AppModel &app)
    {
        window = loadMainWindow(app, *session, engine);
        window->resize(1024, 680);
        window->requestActivate();
        taldo::test::pumpUntil([&] { return window->isActive(); });
        return *window;
    }

    // The visible item of that name in the window, or none.
    QQuickItem *named(const QString &name) const
    {
        return findVisible(window->contentItem(), [&](QQuickItem *item) { return item->objectName() == name; });
    }

    // The key goes where the keyboard is now: the window's focused item.
    void key(Qt::Key k)
    {
        QTest::keyClick(window, k);
        QCoreApplication::processEvents();
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QCoreApplication::processEvents();
    }
    bool focusOn(const QString &name) const
    {
        QQuickItem *item = named(name);
        return item && window->activeFocusItem() == item;
    }
    QString focusName() const
    {
        QQuickItem *item = window->activeFocusItem();
        return item ? item->objectName() + " (" + item->metaObject()->className() + ")" : QStringLiteral("nothing");
    }
    // The body of every request the auth service got at that path.
    std::vector<std::string> bodies(const QByteArray &path) const
    {
        std::vector<std::string> out;
        for (const auto &request : server.requests())
            if (request.path() == path)
                out.push_back(request.body.toStdString());
        return out;
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
};

// The code step takes the keyboard when it shows, and the address step takes
// it back when "Cambiar correo" (reached by Tab, pressed by Space) brings it
// back: a hidden field never takes what is typed.
TEST_F(KeyboardSignIn, TabAddressReturnCodeReturn)
{
    server.route("POST", "/sb/auth/v1/otp", Reply::json(200, "{}"));
    verifyAnswers();
    AppModel &app = ready();
    // Signed in, the window shows the settings, whose reads end with the
    // test, rather than the home screen, whose loads would outlive it.
    app.setRoute(Route::settings);
    open(app);
    ASSERT_TRUE(window);
    taldo::test::pumpUntil([&] { return named("email") && named("sendCode"); });

    key(Qt::Key_Tab);
    ASSERT_TRUE(focusOn("email")) << focusName().toStdString();
    type("ana@example.org");
    key(Qt::Key_Return);
    taldo::test::pumpUntil([&] { return named("code") && !named("email"); });
    EXPECT_TRUE(focusOn("code")) << "the code step has the keyboard, not " << focusName().toStdString();
    type("12");
    EXPECT_EQ(named("code")->property("text").toString(), "12");

    key(Qt::Key_Tab);
    ASSERT_TRUE(focusOn("changeEmail")) << focusName().toStdString();
    key(Qt::Key_Space);
    taldo::test::pumpUntil([&] { return named("email") && !named("code"); });
    EXPECT_TRUE(focusOn("email")) << "the address step has the keyboard, not " << focusName().toStdString();
    EXPECT_EQ(named("email")->property("text").toString(), "ana@example.org");
    key(Qt::Key_Return);
    taldo::test::pumpUntil([&] { return named("code") && !named("email"); });
    EXPECT_TRUE(focusOn("code")) << focusName().toStdString();

    type("123456");
    EXPECT_EQ(named("code")->property("text").toString(), "123456");
    EXPECT_TRUE(focusOn("code")) << focusName().toStdString();
    key(Qt::Key_Return);
    // Signed in once the athlete's partition is open.
    taldo::test::pumpUntil(
        [&] { return std::holds_alternative<sync::SignedIn>(app.authState()) && app.athleteId() == "u-1"; });
    EXPECT_TRUE(named("themes")) << "the window shows the settings it was on";
    EXPECT_EQ(bodies("/sb/auth/v1/otp").size(), 2u);
    for (const std::string &body : bodies("/sb/auth/v1/otp"))
        EXPECT_NE(body.find("\"ana@example.org\""), std::string::npos) << body;
    const auto verified = bodies("/sb/auth/v1/verify");
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_NE(verified[0].find("\"ana@example.org\""), std::string::npos) << verified[0];
    EXPECT_NE(verified[0].find("\"123456\""), std::string::npos) << verified[0];
}

} // namespace
} // namespace taldo::app::test
