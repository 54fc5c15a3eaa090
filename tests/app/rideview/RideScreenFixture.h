#pragma once

// The ride route drawn offscreen over the app model and the ride host of
// the ride fixture, with real key presses and pictures of what it shows.

#include "app/ride/RideFixture.h"
#include "app/screens/workout/WorkoutViewState.h"
#include "app/support/Snapshot.h"
#include "support/HangGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace taldo::app::test {

// A workout name as long as a coach writes them.
inline const std::string longRideTitle =
    "Umbral progresivo con bloques de fuerza resistencia y cadencia alta en llano";

class RideScreenFixture : public RideFixture {
protected:
    // A ride still attached is discarded and every ride let go winds down, so
    // that nothing of them outlives the test.
    ~RideScreenFixture() override
    {
        page.reset();
        if (model && session && session->hasCore())
            runtime::syncWait(model->discardActive());
        if (session)
            runtime::syncWait(session->windDown());
    }

    // The ride route in a window of `size`.
    WorkoutViewState &show(AppModel &app, design::ColorScheme scheme = design::ColorScheme::dark,
                           QSize size = {1024, 680})
    {
        SessionModel::setInstance(session.get());
        AppModel::setInstance(&app);
        page.reset();
        page = std::make_unique<Snapshot>(size, scheme);
        // Any warning of the views fails the test.
        QObject::connect(page->view().engine(), &QQmlEngine::warnings, [](const QList<QQmlError> &warnings) {
            for (const auto &warning : warnings)
                ADD_FAILURE() << warning.toString().toStdString();
        });
        EXPECT_TRUE(page->loadText("import QtQuick\nimport Taldo.App\nWorkoutView {}"))
            << page->errors().join(u'\n').toStdString();
        // Full screen resizes the window: the screen follows it.
        page->view().setResizeMode(QQuickView::SizeRootObjectToView);
        page->view().show();
        return *page->root()->property("view").value<WorkoutViewState *>();
    }

    // A structured ride attached and shown in the cockpit.
    void riding(AppModel &app, WorkoutViewState &view)
    {
        launch(app, "10m 150w\n5m 220w");
        until([&] { return view.content() == WorkoutViewState::Content::cockpit; });
        QCoreApplication::processEvents();
    }

    // The same ride started by Space and running.
    void rolling(AppModel &app, WorkoutViewState &view)
    {
        riding(app, view);
        press(Qt::Key_Space, " ");
        until([&] { return shown().player.status == core::PlayerStatus::running; });
    }

    // A ride of `text` started and ridden for `span` of virtual time, with no
    // screen shown.
    void rodeFor(AppModel &app, const std::string &text, std::chrono::milliseconds span)
    {
        launch(app, text);
        until([&] { return session->snapshot().has_value(); });
        session->toggle();
        ride(span, std::chrono::milliseconds(500));
    }

    // Moves virtual time in 100 ms steps, each time waiting for what the
    // storage and device threads answer, until `done` holds (the hang guard
    // only keeps a broken test from hanging).
    void until(const std::function<bool()> &done)
    {
        using namespace std::chrono_literals;
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!done() && !safety.hasExpired()) {
            clock->advance(100ms);
            runtime::runPending();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        }
        ASSERT_TRUE(done()) << "the expected state did not come";
    }

    // Ride time in virtual time.
    void ride(std::chrono::milliseconds span, std::chrono::milliseconds step = std::chrono::milliseconds(100))
    {
        for (auto t = std::chrono::milliseconds(0); t < span; t += step) {
            clock->advance(step);
            QCoreApplication::processEvents();
        }
    }

    // A real key press and release sent to `window`.
    static void press(QWindow &window, int key, const QString &text, Qt::KeyboardModifiers modifiers = {},
                      bool autoRepeat = false)
    {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(&window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, text, autoRepeat);
        QCoreApplication::sendEvent(&window, &up);
        QCoreApplication::processEvents();
    }
    // ... to the ride window.
    void press(int key, const QString &text, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
    {
        press(page->view(), key, text, modifiers, autoRepeat);
    }

    template <class T>
    T row(AppModel &app, std::string_view key, T fallback)
    {
        return runtime::syncWait(app.settings()->get<T>(std::string(key), fallback));
    }

    // The picture goes to snapshots/ beside the test program.
    void save(const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
        QDir().mkpath(dir);
        EXPECT_TRUE(page->grab().save(dir + "/" + name + ".png"));
    }

    // What the ride route shows now (a content replaced earlier may linger until deleted).
    QQuickItem *shownContent() const
    {
        return page->root()->findChild<QQuickItem *>("content")->property("item").value<QQuickItem *>();
    }
    QQuickItem *find(const char *name) const { return shownContent()->findChild<QQuickItem *>(name); }
    const session::Snapshot &shown() const { return *session->snapshot(); }

    std::unique_ptr<Snapshot> page;
};

} // namespace taldo::app::test
