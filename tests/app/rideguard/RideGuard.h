#pragma once

// The ride guard's fixture: the application's main window over simulated
// devices, its event loop run pass by pass as the application runs it, in
// virtual time, with the athlete's presses and rides through it.
//
// Each pass of the event loop is ordered as the application's is: the
// events that came in, then the deletion of what they let go, then the
// window's width moved as a resize by the athlete moves it, then the
// animations' step, then the frame (polish and drawing). The order matters:
// an item that a layout still listed once it had been deleted brought the
// application down as soon as the window moved (the sidebar folding away
// as INICIAR was pressed, a window being resized as a list changed), and a
// loop that draws before it deletes never shows it.

#include "app/ride/MainWindow.h"
#include "app/rideview/RideScreenFixture.h"

#include "app/models/FakeFileChooser.h"

#include <QAnimationDriver>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace taldo::app::test {

using namespace std::chrono_literals;

// Qt Quick's animations (the sidebar folding away as the ride comes up, a
// card fading) played in the runtime's virtual time: each step() moves them
// to the clock's time.
class VirtualAnimations final : public QAnimationDriver {
public:
    explicit VirtualAnimations(const runtime::ManualClock &clock) : clock(clock), since(clock.now()) { install(); }
    ~VirtualAnimations() override { uninstall(); }

    // The time since the driver started (it stops while nothing animates).
    qint64 elapsed() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - since).count();
    }
    void step()
    {
        if (isRunning())
            advance();
    }

protected:
    void start() override
    {
        since = clock.now();
        QAnimationDriver::start();
    }

private:
    const runtime::ManualClock &clock;
    runtime::MonotonicTime since;
};

// Something the athlete does during a ride: in step `step` (counted from 0),
// `at` seconds into it.
struct Act {
    std::int64_t step;
    std::int64_t at;
    std::function<void()> act;
};

class RideGuard : public RideScreenFixture {
protected:
    // The athlete works as a guest: the window opens on the shell.
    RideGuard()
    {
        openFile = chooser.openFile();
        defaults->setValue("taldo.startAsGuest", true);
    }

    // The window and its views go before the models they show.
    ~RideGuard() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The application's main window, as main() opens it, with the ride paced by it.
    QQuickWindow &open(AppModel &app)
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        window = loadMainWindow(app, *session, engine);
        if (window) {
            session->useWindow(window);
            window->resize(width, 680);
            nudged = false;
        }
        return *window;
    }

    // One pass of the application's event loop, `step` of virtual time on:
    // what fell due and the events that came in (waiting up to `wait` for
    // the storage and device threads' answers), the objects they let go
    // deleted, the animations moved on, and the window's frame, which
    // polishes what moved and draws.
    void pass(std::chrono::milliseconds step = 0ms, std::chrono::milliseconds wait = 0ms)
    {
        clock->advance(step);
        runtime::runPending();
        if (wait > 0ms)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, static_cast<int>(wait.count()));
        else
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        nudgeWidth();
        animations.step();
        if (window) {
            QEvent frame(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(window, &frame);
        }
    }
    // With `nudge` set, the window's width moves by that many pixels and back
    // on alternate passes, after the pass's deletions and before its frame,
    // as a window being resized by the athlete gets it from the window
    // system: what the pass's events let go is gone, and the layouts that
    // listed it have not been polished since.
    void nudgeWidth()
    {
        if (!window || nudge == 0)
            return;
        nudged = !nudged;
        window->resize(width + (nudged ? nudge : 0), window->height());
        QCoreApplication::processEvents();
    }

    // A few passes with time standing still.
    void frames(int count = 3)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }

    // Waits until `done` holds, the window drawing meanwhile. What the
    // athlete waits for between two presses (a ride started, saved, a page
    // opened) takes the application a few passes of its event loop and
    // answers of its storage and device threads, not seconds: virtual time
    // stands still unless `step` moves it on each pass, as moving it on each
    // pass would make a start that takes milliseconds look like seconds.
    void waitFor(const std::function<bool()> &done, const char *what, std::chrono::milliseconds step = 10ms)
    {
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!done() && !safety.hasExpired())
            pass(step, 20ms);
        ASSERT_TRUE(done()) << what;
    }

    // The first visible item under the window that `match` accepts.
    QQuickItem *findItem(const std::function<bool(QQuickItem *)> &match) const
    {
        return window ? findVisible(window->contentItem(), match) : nullptr;
    }
    // The visible, enabled button of that title (in any letter case).
    QQuickItem *button(const QString &title) const
    {
        return findItem([&](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->isEnabled() &&
                   item->property("title").toString().compare(title, Qt::CaseInsensitive) == 0;
        });
    }
    QQuickItem *named(const QString &name) const
    {
        return findItem([&](QQuickItem *item) { return item->objectName() == name; });
    }
    QQuickItem *showing(const QString &text) const
    {
        return findItem([&](QQuickItem *item) {
            return item->inherits("QQuickText") && item->property("text").toString().contains(text, Qt::CaseInsensitive);
        });
    }
    // The cockpit's header names the workout `title`.
    bool headerNames(const std::string &title) const
    {
        return findItem([&](QQuickItem *item) {
                   return item->objectName() == QStringLiteral("title") && item->inherits("QQuickText") &&
                          item->property("text").toString().compare(QString::fromStdString(title),
                                                                    Qt::CaseInsensitive) == 0;
               }) != nullptr;
    }
    // A press of the button of that title, as a click gives it.
    void click(const QString &title)
    {
        QQuickItem *found = button(title);
        ASSERT_TRUE(found) << "no button " << title.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(found, "clicked"));
        frames();
    }
    // A press of the enabled button of that name.
    void clickNamed(const QString &name)
    {
        QQuickItem *found = named(name);
        ASSERT_TRUE(found && found->isEnabled()) << "no enabled button " << name.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(found, "clicked"));
        frames();
    }
    // A choice of the ride screen's mode picker.
    void pick(const QString &option)
    {
        QQuickItem *picker = named(QStringLiteral("picker"));
        ASSERT_TRUE(picker);
        const int index = static_cast<int>(picker->property("options").toStringList().indexOf(option));
        ASSERT_GE(index, 0) << option.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(picker, "picked", Q_ARG(int, index)));
        frames();
    }

    const core::PlayerState &player() const { return session->snapshot()->player; }
    // The ride has run past the program's last step.
    bool past(const core::TrainerProgram &program) const
    {
        return player().status == core::PlayerStatus::done ||
               player().step >= static_cast<std::int64_t>(program.steps.size());
    }
    bool rolling() const
    {
        return session->hasCore() && session->snapshot() && player().status == core::PlayerStatus::running;
    }

    // The ride of `launch` started from the ride screen: its cockpit comes
    // up, INICIAR starts it.
    void startFromRideScreen(AppModel &app, WorkoutLaunch launch)
    {
        app.setPendingLaunch(std::move(launch));
        app.setRoute(Route::workout);
        pressPlay();
    }
    // The cockpit's start button pressed as soon as the ride is there (the
    // sidebar still folding away, as when the athlete presses Space at once):
    // INICIAR for a new ride, REANUDAR for a ride taken up paused where it
    // was left.
    void pressPlay(const QString &title = QStringLiteral("Iniciar"))
    {
        waitFor([&] { return session->hasCore() && session->snapshot() && button(title) != nullptr; },
                "the cockpit offers its start button");
        if (HasFatalFailure())
            return;
        frames();
        click(title);
        waitFor([&] { return rolling(); }, "the ride runs");
    }

    // Rides the running ride through every step change to its end, a tenth
    // of a virtual second at a time (the ride's once-a-second tick takes a
    // longer silence for a stalled clock and pauses), the window drawing
    // between them and a few frames more at each change; `acts` are done on
    // the way. A step without a duration (open, or measured in distance) is
    // skipped after a few seconds, as the athlete ends it.
    void rideToEnd(const std::vector<Act> &acts = {})
    {
        const auto &program = *session->program();
        double planned = 0;
        for (const auto &step : program.steps)
            planned += step.duration_s.value_or(10);
        const auto limit = std::chrono::seconds(static_cast<std::int64_t>(planned) + 600);
        std::vector<bool> done(acts.size(), false);
        std::int64_t step = -1;
        core::PlayerStatus status = core::PlayerStatus::ready;
        for (auto ridden = 0ms; ridden < limit; ridden += 100ms) {
            const auto &now = player();
            if (past(program))
                break;
            if (now.step != step || now.status != status) {
                // At each new step the athlete shows or hides the sidebar
                // (its key): the cockpit's width moves while its lists
                // change with the step.
                if (now.step != step && step >= 0)
                    QTest::keyClick(window, Qt::Key_Backslash, Qt::ControlModifier);
                step = now.step;
                status = now.status;
                frames();
            }
            for (std::size_t i = 0; i < acts.size(); ++i) {
                if (!done[i] && acts[i].step == now.step && now.stepElapsed >= acts[i].at) {
                    done[i] = true;
                    acts[i].act();
                    if (HasFatalFailure())
                        return;
                }
            }
            const auto &current = session->snapshot()->current;
            if (current && !current->duration_s && now.stepElapsed >= 3)
                click(QStringLiteral("Saltar"));
            pass(100ms, 5ms);
        }
        ASSERT_TRUE(past(program)) << "the ride stopped at step " << player().step << " of " << program.steps.size()
                                   << ", status " << static_cast<int>(player().status);
        frames();
    }

    // TERMINAR, then "Terminar y guardar": the results page shows the ride.
    void finishAndSave(AppModel &app, const std::string &title)
    {
        click(QStringLiteral("Terminar"));
        waitFor([&] { return button(QStringLiteral("Terminar y guardar")) != nullptr; }, "the finish question");
        click(QStringLiteral("Terminar y guardar"));
        waitFor([&] { return app.route() == Route::results && !session->hasCore() && app.selectedRideId(); },
                "the ride saved and the results open");
        waitFor([&] { return showing(QString::fromStdString(title)) != nullptr; }, "the results show the ride");
    }

    // The ride of `text`, named `title`, from the ride screen to its results.
    void rides(AppModel &app, const std::string &text, const std::string &title, const std::vector<Act> &acts = {})
    {
        SCOPED_TRACE(title + ": " + text);
        startFromRideScreen(app, launchOf(compiled(text, title)));
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(headerNames(title)) << "the cockpit names the workout ridden";
        rideToEnd(acts);
        if (HasFatalFailure())
            return;
        finishAndSave(app, title);
    }

    VirtualAnimations animations{*clock};
    FakeFileChooser chooser;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    // The window's width, and how far its passes move it (none: it stands).
    int width = 1024;
    int nudge = 3;
    bool nudged = false;
};

} // namespace taldo::app::test
