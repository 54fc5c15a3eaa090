#pragma once

#include "app/models/AppFixture.h"

#include "app/models/FakeFileChooser.h"
#include "app/models/LibraryModel.h"
#include "app/screens/library/LibraryView.h"
#include "core/structure/WorkoutText.h"
#include "support/HangGuard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace taldo::app::test {

using namespace std::chrono_literals;

// The library screen over the guest's partition, with a fake file chooser.
class ScreenFixture : public AppFixture {
protected:
    ScreenFixture()
    {
        chooseFile = chooser->chooseFile();
        openFile = chooser->openFile();
    }
    ~ScreenFixture() override
    {
        // What the screen started ends before the app model goes.
        if (screen) {
            const auto running = screen->runningOperations();
            screen.reset();
            settleUntil([&] { return *running == 0; });
        }
    }

    AppModel &open(bool asGuest = true)
    {
        if (asGuest)
            defaults->setValue("taldo.startAsGuest", true);
        model = std::make_unique<AppModel>(env(), host);
        runtime::syncWait(model->start());
        screen = std::make_unique<LibraryView>();
        screen->setApp(model.get());
        screen->appear();
        settleUntil([this] { return library().loaded() && (!library().selected() || screen->launch()); });
        return *model;
    }

    // Runs what is queued now, without waiting for more.
    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            clock->advance(0s);
        }
    }
    // Runs the event loop until what the screen started (on the storage and
    // file threads too) has done what the test waits for (the hang guard only
    // keeps a broken test from hanging).
    template <class P>
    void settleUntil(P done)
    {
        settle();
        const QDeadlineTimer safety(taldo::test::hangGuard);
        while (!done() && !safety.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            clock->advance(0s);
        }
        ASSERT_TRUE(done()) << "the expected state did not come";
        settle();
    }

    core::LibraryWorkout stored(const std::string &name, std::optional<std::string> folder = std::nullopt)
    {
        core::LibraryWorkout w;
        w.id = core::Uuid::random();
        w.name = name;
        w.sport = "cycling";
        w.folder = std::move(folder);
        w.revision = 1;
        w.structure = core::WorkoutText::parse("10' 200w");
        runtime::syncWait(model->library()->save(w));
        return w;
    }

    LibraryModel &library() { return *screen->library(); }

    std::shared_ptr<FakeFileChooser> chooser = std::make_shared<FakeFileChooser>();
    std::unique_ptr<LibraryView> screen;
};

} // namespace taldo::app::test
