/*
 * Checks what the user is told when the application may not open because its data folder is held
 * or cannot be locked. The first test compares the words for each reason, the log line and the
 * colour scheme without any window. The window tests pass those same words to the real QML page as
 * initial properties, then read them back from its items and close it by key or mouse. The
 * fixture's engine owns the page, so a window pointer is good only until the next one is opened.
 */
#include "app/support/Design.h"
#include "app/support/KeptOutNotice.h"
#include "app/support/QmlImports.h"
#include "design/Fonts.h"
#include "support/HangGuard.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace taldo::app::test {
namespace {

using KeptOut = SingleInstance::KeptOut;

// The whole text is compared, since the path is inserted in the middle of it and the advice
// differs by reason.
TEST(KeptOutNotice, EachReasonItsOwnWords)
{
    const QString lock = QStringLiteral("/home/ana/.local/share/TALDO/taldo-trainer/taldo-trainer.lock");
    // Kept out by a live copy, the notice names the lock file for when no
    // copy is open anywhere.
    EXPECT_EQ(KeptOutNotice::text(KeptOut::otherSession, lock),
              (KeptOutNotice::Text{"TALDO ya está abierto",
                                   "TALDO ya está abierto en otra sesión con estos mismos datos. "
                                   "Ciérralo allí para abrirlo aquí. Si no está abierto en ninguna otra sesión "
                                   "ni en otro equipo, borra el archivo de bloqueo "
                                   "/home/ana/.local/share/TALDO/taldo-trainer/taldo-trainer.lock "
                                   "y vuelve a abrirlo."}));
    EXPECT_EQ(KeptOutNotice::text(KeptOut::noAnswer, lock),
              (KeptOutNotice::Text{"TALDO no responde",
                                   "TALDO ya está abierto con estos mismos datos, pero no responde. "
                                   "Espera a que termine de cerrarse, o ciérralo, y vuelve a abrirlo. "
                                   "Si no hay ningún TALDO abierto, reinicia el equipo; si después sigue sin "
                                   "abrirse, borra el archivo de bloqueo "
                                   "/home/ana/.local/share/TALDO/taldo-trainer/taldo-trainer.lock."}));
    // Here the text names the folder, not the file: the last part of the lock path is cut off,
    // because what the user has to check is whether the folder can be written to.
    EXPECT_EQ(KeptOutNotice::text(KeptOut::noLock, lock),
              (KeptOutNotice::Text{"No se pudo abrir TALDO",
                                   "No se pudo crear el bloqueo de la carpeta de datos "
                                   "(/home/ana/.local/share/TALDO/taldo-trainer): TALDO no se abrirá. "
                                   "Comprueba que puedes escribir en esa carpeta."}));

    // The log has its own fixed lines, which do not carry the path.
    EXPECT_EQ(KeptOutNotice::logLine(KeptOut::otherSession), "already running in another session: nothing was opened");
    EXPECT_EQ(KeptOutNotice::logLine(KeptOut::noAnswer), "already running but not answering: nothing was opened");
    EXPECT_EQ(KeptOutNotice::logLine(KeptOut::noLock), "the data folder cannot be locked: nothing was opened");
    EXPECT_EQ(KeptOutNotice::scheme(), Design::Dark) << "the application's own theme";
}

// The window shows the texts it is given; "Cerrar", Return and Escape close it.
class KeptOutWindow : public ::testing::Test {
protected:
    // Loads the page for one reason and returns its window once it is active, or null if loading
    // failed. The checks inside are EXPECT because ASSERT needs a function that returns void, so
    // each caller must assert the pointer itself.
    QQuickWindow *open(KeptOut why)
    {
        design::Fonts::register_();
        // Destroys the engine of an earlier call and its window with it; pointers from that call
        // must not be used again.
        engine = std::make_unique<QQmlApplicationEngine>();
        QmlImports::addTo(*engine);
        const KeptOutNotice::Text text = KeptOutNotice::text(why, QStringLiteral("/datos/taldo.lock"));
        // Must come before the load, as the properties are applied while the page is being
        // created. A page in the resources loads synchronously, so its root object can be read
        // right after.
        engine->setInitialProperties(
            {{"heading", text.heading}, {"body", text.body}, {"scheme", KeptOutNotice::scheme()}});
        engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Taldo/App/KeptOutWindow.qml")));
        EXPECT_EQ(engine->rootObjects().size(), 1);
        auto *window = engine->rootObjects().isEmpty() ? nullptr
                                                       : qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        EXPECT_NE(window, nullptr);
        if (window) {
            // Keys are sent next, so the window has to be active first; the wait is bounded in
            // case that never happens.
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window, taldo::test::hangGuardMs));
        }
        return window;
    }
    // Looks an item up by its object name, at any depth. A missing one throws, which fails the
    // test with the name instead of crashing on a null pointer.
    static QQuickItem *find(QQuickWindow *window, const char *name)
    {
        auto *item = window->findChild<QQuickItem *>(QString::fromLatin1(name));
        if (!item)
            throw std::runtime_error(std::string("no item ") + name);
        return item;
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
};

// Opens the window once for each reason and closes it a different way each time: Escape, a click
// on the button, Return.
TEST_F(KeptOutWindow, ShowsWhyAndCloses)
{
    QQuickWindow *window = open(KeptOut::noLock);
    ASSERT_TRUE(window);
    EXPECT_EQ(find(window, "keptOutHeading")->property("text").toString(), "No se pudo abrir TALDO");
    // The fixture's lock is "/datos/taldo.lock", so the folder shown is "/datos".
    const QString body = find(window, "keptOutBody")->property("text").toString();
    EXPECT_TRUE(body.startsWith("No se pudo crear el bloqueo de la carpeta de datos (/datos)")) << body.toStdString();
    // The button's top in window coordinates plus its height is its lower edge; the window must
    // reach at least that far, or the button would be cut off.
    EXPECT_GE(window->height(), find(window, "keptOutClose")->mapToScene({0, 0}).y() +
                                    find(window, "keptOutClose")->height())
        << "the button fits";
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    // The first window is gone with its engine, so the pointer is assigned anew and the button
    // looked up again.
    window = open(KeptOut::otherSession);
    ASSERT_TRUE(window);
    QQuickItem *close = find(window, "keptOutClose");
    // The click goes to the window, not to the item, so the button's centre is converted to window
    // coordinates.
    QTest::mouseClick(window, Qt::LeftButton, {}, close->mapToScene({close->width() / 2, close->height() / 2}).toPoint());
    EXPECT_FALSE(window->isVisible());

    window = open(KeptOut::noAnswer);
    ASSERT_TRUE(window);
    EXPECT_GE(window->height(), find(window, "keptOutClose")->mapToScene({0, 0}).y() +
                                    find(window, "keptOutClose")->height())
        << "the button fits below the longest text";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace taldo::app::test
