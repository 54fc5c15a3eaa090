// Every main screen of the main window, as the application shows it (the
// window with its menu, the sidebar open), filled with long texts through the
// data and looked at in the smallest window and the first launch's, in both
// schemes: every visible control is whole and reachable, and no text the
// design does not cut is cut or broken inside a word; and no layout holds
// what makes items from a list (a repeater, a list view). Each look is saved
// as a picture in snapshots/ beside the test program.

#include "app/layout/AccessibleTree.h"
#include "app/layout/PlantedPartition.h"
#include "app/ride/MainWindow.h"
#include "app/rideview/RideScreenFixture.h"

#include "api/models/CalibProtocolsOut.h"
#include "api/models/PlanCalendar.h"
#include "api/models/PlanSession.h"
#include "api/models/ProfileOut.h"
#include "api/models/ThresholdsOut.h"
#include "api/models/TrainerSessionOut.h"
#include "app/support/QmlImports.h"
#include "ble/RememberedDevices.h"
#include "ble/sim/SimulatedCadenceSensor.h"
#include "core/program/TrainerProgram.h"
#include "core/structure/LibrarySeeds.h"
#include "core/structure/WorkoutText.h"
#include "core/support/RecordCoding.h"
#include "store/CacheRepository.h"
#include "store/LibraryRepository.h"
#include "store/OutboxRepository.h"
#include "store/SettingsRepository.h"
#include "support/TestPaths.h"
#include "support/layout/LayoutWalk.h"

#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickView>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace taldo;
using namespace taldo::app;
using namespace std::chrono_literals;

namespace {

using namespace taldo::app::test::planted;

struct Look {
    QSize size;
    design::Theme theme;
    const char *name;
};
const Look looks[] = {
    {{1024, 680}, design::Theme::obsidiana, "1024x680-dark"},
    {{1024, 680}, design::Theme::sal, "1024x680-light"},
    {{1280, 800}, design::Theme::obsidiana, "1280x800-dark"},
    {{1280, 800}, design::Theme::sal, "1280x800-light"},
};

// The labels each screen speaks as its design words them: a pattern over
// an object's whole accessible name, and what carries it. The tree of the
// screen must hold each.
std::vector<taldo::app::test::a11y::Label> spokenLabels(const QString &screen)
{
    using L = taldo::app::test::a11y::Label;
    const QString s = screen;
    std::vector<L> out;
    const auto add = [&](std::initializer_list<L> labels) { out.insert(out.end(), labels); };
    const bool ride = s == QStringLiteral("cockpit") ||
                      (s.startsWith(QStringLiteral("ride-")) && !s.startsWith(QStringLiteral("ride-setup")));
    if (!ride && !s.startsWith(QStringLiteral("login")))
        add({{"TALDO", "the mark"}});
    if (s == QStringLiteral("devices"))
        add({{"Señal: [0-4] de 4", "a connected device's signal"},
             {"Batería \\d+ por ciento", "a connected device's battery"},
             {"[^:]+: (Sin asignar|Conectando|Conectado|Reconectando|Perdido)", "a device card"},
             {"Agregar otro: .+", "the add-another button"},
             {"Temperatura de la sala en grados", "the room temperature field"},
             {"Valores: .+", "a connected device's values"}});
    if (s == QStringLiteral("sheet-scan"))
        add({{"Elegir: .+", "a found device's button"}, {"Señal: [0-4] de 4", "a found device's signal"}});
    if (s == QStringLiteral("plan-session-end"))
        add({{"Gráfico de bloques con \\d+ pasos", "the session's blocks chart"}});
    if (s == QStringLiteral("sync"))
        add({{"Reintentar: .+", "a failed item's button"}});
    if (s == QStringLiteral("cockpit") || s == QStringLiteral("ride-next-step"))
        add({{"Potencia de 3 segundos: .+", "the power tile"},
             {"Objetivo: .+", "the target tile"},
             {"Paso( · [^:]+)?: .+", "the step tile"},
             {"Cadencia: .+", "the cadence tile"},
             {"Perfil de la sesión, paso \\d+ de \\d+", "the profile bar"},
             {"Gráfico de los últimos 10 minutos: objetivo(, potencia y FC| y potencia)", "the rolling chart"},
             {"Modo", "the mode picker"},
             {"Ajustes de entrenamiento", "the ride settings button"},
             {"Power Match", "the power match button"},
             {"Reducir el objetivo \\d+ W", "the target's lower stepper"},
             {"Subir el objetivo \\d+ W", "the target's upper stepper"},
             {"Reducir la intensidad \\d+ %", "the intensity's lower stepper"}});
    return out;
}

class MainWindow : public taldo::app::test::RideScreenFixture {
protected:
    // 2024-03-13 11:00 in Madrid: the day of the plan fixture's sessions.
    // The athlete works as a guest, so the window opens on the shell.
    MainWindow()
    {
        clock->setWall(core::Instant::fromUnixSeconds(1710324000));
        defaults->setValue("taldo.startAsGuest", true);
    }

    // The window and its views go before the models they show.
    ~MainWindow() override
    {
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The guest's partition filled with long names (see PlantedPartition.h).
    void plant(AppModel &app) { workoutId = taldo::app::test::plantLongNames(app, *clock); }

    // The application's main window, as main() opens it.
    QQuickWindow &open(AppModel &app)
    {
        window = taldo::app::test::loadMainWindow(app, *session, engine);
        return *window;
    }

    // The first visible item under `root` that `match` accepts.
    static QQuickItem *findIn(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
    {
        return taldo::app::test::findVisible(root, match);
    }
    // The first visible item under the main window that `match` accepts.
    QQuickItem *findItem(const std::function<bool(QQuickItem *)> &match) const
    {
        return findIn(window->contentItem(), match);
    }
    QQuickItem *named(const QString &name) const
    {
        return findItem([&](QQuickItem *item) { return item->objectName() == name; });
    }
    // The first visible item under `root` of that name, none without a root.
    static QQuickItem *namedIn(QQuickItem *root, const QString &name)
    {
        return root ? findIn(root, [&](QQuickItem *item) { return item->objectName() == name; }) : nullptr;
    }
    // The panel of the planned session "p-umbral" once its session is read
    // (it may be edited), else none.
    QQuickItem *sessionPanel() const
    {
        QQuickItem *pane = named(QStringLiteral("detail-p-umbral"));
        const QObject *detail = pane ? pane->property("detail").value<QObject *>() : nullptr;
        const bool read = detail && !detail->property("loading").toBool() && detail->property("editable").toBool();
        return read ? pane : nullptr;
    }
    QQuickItem *ofType(const QString &type) const
    {
        return findItem([&](QQuickItem *item) { return taldo::app::test::layoutwalk::typeName(item) == type; });
    }
    // A ride runs, with its power match known.
    bool rideRunning() const
    {
        return session->hasCore() && shown().player.status == core::PlayerStatus::running &&
               shown().powerMatch.available;
    }

    // Scrolls a scroll view to the end of its content, as a person does to
    // reach its last row; whether it was there already.
    static bool scrolledToEnd(QQuickItem *scrollView)
    {
        auto *flickable = scrollView ? scrollView->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!flickable)
            return false;
        const qreal end = flickable->property("originY").toReal() +
                          std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height());
        if (qAbs(flickable->property("contentY").toReal() - end) < 0.5)
            return true;
        flickable->setProperty("contentY", end);
        return false;
    }

    // The object a view of that type shows through that property, once the
    // view is there.
    QObject *presenter(const char *view, const char *property) const
    {
        QQuickItem *item = ofType(QString::fromLatin1(view));
        return item ? item->property(property).value<QObject *>() : nullptr;
    }
    QQuickItem *showing(const QString &text) const
    {
        return findItem([&](QQuickItem *item) {
            return (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) &&
                   item->property("text").toString().contains(text, Qt::CaseInsensitive);
        });
    }

    // The navigation column has reached the width its kind gives it (it
    // slides when the ride takes the window or gives it back).
    bool navigationSettled() const
    {
        QQuickItem *navigation = named(QStringLiteral("navigation"));
        if (!navigation)
            return true;
        const QString kind = navigation->property("kind").toString();
        const qreal wanted = kind == QStringLiteral("sidebar") ? 233 : kind == QStringLiteral("rail") ? 49 : 0;
        return qAbs(navigation->width() - wanted) < 0.5;
    }

    // Where a visible item lies in its window, and the size it asks for (a
    // size asked for and not yet given is a pass to come).
    struct Placed {
        const QQuickItem *item;
        QRectF rect;
        QSizeF implicit;
        bool operator==(const Placed &) const = default;
    };
    using Geometry = std::vector<Placed>;
    static Geometry geometryOf(const QQuickWindow &shown)
    {
        Geometry out;
        const std::function<void(const QQuickItem *)> walk = [&](const QQuickItem *item) {
            if (!item->isVisible())
                return;
            out.push_back({item, item->mapRectToScene(QRectF(0, 0, item->width(), item->height())),
                           QSizeF(item->implicitWidth(), item->implicitHeight())});
            for (const QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(shown.contentItem());
        return out;
    }

    // Waits until the layout of `shown` has settled, by frames and not by
    // time: each frame polishes every item that asked for it, lays the
    // scene out and syncs it to the renderer; the layout is settled when a
    // frame, and the events after it, leave every visible item where it
    // was. A layout still moving after many frames fails the test.
    static void settleLayout(QQuickWindow &shown)
    {
        constexpr int bound = 100;
        Geometry before;
        for (int frame = 0; frame < bound; ++frame) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            shown.grabWindow();
            Geometry now = geometryOf(shown);
            if (frame > 0 && now == before)
                return;
            before = std::move(now);
        }
        // One frame more names what it still moves.
        QCoreApplication::processEvents();
        shown.grabWindow();
        QStringList moving;
        const Geometry last = geometryOf(shown);
        for (const Placed &placed : last) {
            const auto was = std::find_if(before.begin(), before.end(),
                                          [&](const Placed &e) { return e.item == placed.item; });
            if (was == before.end() || !(*was == placed))
                moving.append(taldo::app::test::layoutwalk::describe(placed.item));
        }
        ADD_FAILURE() << "the layout of " << shown.title().toStdString() << " still moves after " << bound
                      << " frames:\n  " << moving.mid(0, 10).join(QStringLiteral("\n  ")).toStdString();
    }

    // Waits until `done` holds and the window has laid itself out again.
    void settle(const std::function<bool()> &done)
    {
        until([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return navigationSettled() && done();
        });
        settleLayout(*window);
    }

    // A state of the window the guard walks: how to reach it from the one
    // before, and what shows once it is there.
    // What a state asks of each look beyond the walk: its faults, none when empty.
    using LookCheck = std::function<QStringList()>;

    struct State {
        QString name;
        std::function<void()> enter;
        std::function<bool()> ready;
        LookCheck check = {};
    };

    // Reaches each state in turn, waits for it and walks it in every look,
    // until a fatal failure stops the test.
    void walkStates(const std::vector<State> &states, const LookCheck &extra = {})
    {
        for (const State &state : states) {
            SCOPED_TRACE(state.name.toStdString());
            state.enter();
            if (HasFatalFailure())
                return;
            settle(state.ready);
            if (HasFatalFailure())
                return;
            walkEveryLook(state.name, state.ready, [&] {
                QStringList faults = extra ? extra() : QStringList();
                if (state.check)
                    faults += state.check();
                return faults;
            });
        }
    }

    // The screen shown now, in every look: its picture is saved, and the
    // faults the walk finds, and those `extra` finds, fail the test, named
    // by screen and look.
    void walkEveryLook(const QString &screen, const std::function<bool()> &ready, const LookCheck &extra = {})
    {
        const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
        QDir().mkpath(dir);
        for (const Look &look : looks) {
            runtime::syncWait(model->setTheme(look.theme));
            window->resize(look.size);
            settle(ready);
            QImage picture = window->grabWindow();
            QStringList faults = taldo::app::test::layoutFaults(*window);
            if (!faults.isEmpty()) {
                // Data that lands after the window looked still (a storage
                // read answering late on a loaded machine) moves it again:
                // what was read then was a pass half done. The window is
                // judged once it has stopped moving; faults that stay, stay.
                const Geometry read = geometryOf(*window);
                settle(ready);
                if (!(geometryOf(*window) == read)) {
                    picture = window->grabWindow();
                    faults = taldo::app::test::layoutFaults(*window);
                }
            }
            EXPECT_TRUE(picture.save(QStringLiteral("%1/layout-%2-%3.png").arg(dir, screen, look.name)));
            EXPECT_TRUE(faults.isEmpty()) << screen.toStdString() << " at " << look.name << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
            // No layout of the screen, shown or hidden, holds what makes
            // items from a list (the items QML made, whatever file made them).
            if (&look == &looks[0]) {
                const QStringList lists = taldo::app::test::listsInLayouts(*window->contentItem());
                EXPECT_TRUE(lists.isEmpty()) << screen.toStdString() << ":\n  "
                                             << lists.join(QStringLiteral("\n  ")).toStdString();
                // What a screen reader gets of the screen.
                const QStringList unspoken = taldo::app::test::a11y::treeFaults(*window) +
                                             taldo::app::test::a11y::missingLabels(*window, spokenLabels(screen));
                EXPECT_TRUE(unspoken.isEmpty()) << screen.toStdString() << ", as the screen reader reads it:\n  "
                                                << unspoken.join(QStringLiteral("\n  ")).toStdString();
            }
            if (extra) {
                faults = extra();
                EXPECT_TRUE(faults.isEmpty()) << screen.toStdString() << " at " << look.name << ":\n  "
                                              << faults.join(QStringLiteral("\n  ")).toStdString();
            }
            // An open sheet lies whole below the menu bar.
            const auto *menu = window->property("menuBar").value<QQuickItem *>();
            const qreal top = menu ? menu->mapRectToScene(QRectF(0, 0, menu->width(), menu->height())).bottom() : 0;
            const std::function<void(QQuickItem *)> sheets = [&](QQuickItem *item) {
                if (!item->isVisible())
                    return;
                if (item->inherits("QQuickPopupItem")) {
                    const QRectF sheet = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                    EXPECT_TRUE(sheet.top() >= top - 1 && sheet.bottom() <= window->height() + 1)
                        << screen.toStdString() << " at " << look.name << ": "
                        << taldo::app::test::layoutwalk::describe(item).toStdString() << " at "
                        << taldo::app::test::layoutwalk::rectText(sheet).toStdString() << " below "
                        << top;
                    return;
                }
                for (QQuickItem *child : item->childItems())
                    sheets(child);
            };
            sheets(window->contentItem());
        }
    }

    template <class... Args>
    static void call(QObject *object, const char *method, Args... args)
    {
        ASSERT_TRUE(object) << method;
        ASSERT_TRUE(QMetaObject::invokeMethod(object, method, args...)) << method;
    }

    // The scroll view of the library's selected workout.
    QQuickItem *libraryDetail() const
    {
        return findItem([](QQuickItem *item) {
            return item->objectName() == QStringLiteral("detail") && item->inherits("QQuickScrollView");
        });
    }

    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    QString workoutId;
    // The name of the built-in workout whose detail runs longest.
    QString longestName;
};

} // namespace

TEST_F(MainWindow, EveryMainScreenKeepsItsControlsWholeAndWithinReach)
{
    AppModel &app = ready();
    plant(app);
    open(app);
    ASSERT_TRUE(window);

    const std::vector<State> screens = {
        {"home", [&] { app.setRoute(Route::home); },
         [&] {
             return showing(QStringLiteral("Maximiliano-Alejandro")) && showing(keySession) &&
                    showing(QString::fromStdString(deviceName));
         }},
        {"plan-calendar",
         [&] {
             app.setRoute(Route::plan);
             settle([&] { return presenter("PlanView", "screen"); });
             QObject *plan = presenter("PlanView", "screen")->property("plan").value<QObject *>();
             ASSERT_TRUE(plan);
             plan->setProperty("selectedId", QStringLiteral("p-umbral"));
         },
         [&] { return named(QStringLiteral("detail-p-umbral")) && showing(planName); }},
        // The editable session's panel scrolled to its end, as when the
        // athlete goes for its last row: every link there takes a click
        // anywhere on its words.
        {"plan-session-end", [] {},
         [&] { return scrolledToEnd(namedIn(sessionPanel(), QStringLiteral("detailScroll"))); },
         [&] {
             QStringList faults;
             QQuickItem *pane = sessionPanel();
             // At the end as this look has laid the panel out.
             scrolledToEnd(namedIn(pane, QStringLiteral("detailScroll")));
             for (const char *name : {"saveToLibrary", "edit", "delete"}) {
                 QQuickItem *link = namedIn(pane, QString::fromLatin1(name));
                 QQuickItem *words = link ? link->property("contentItem").value<QQuickItem *>() : nullptr;
                 if (!words) {
                     faults.append(QStringLiteral("no link %1 in the panel").arg(QString::fromLatin1(name)));
                     continue;
                 }
                 const QSizeF size(words->property("contentWidth").toReal(), words->property("contentHeight").toReal());
                 for (const qreal across : {0.05, 0.5, 0.95})
                     for (const qreal down : {0.1, 0.5, 0.9}) {
                         const QPointF at = words->mapToScene(QPointF(size.width() * across, size.height() * down));
                         const QString taker = taldo::app::test::layoutwalk::pressMisses(*window, *link, at);
                         if (!taker.isEmpty())
                             faults.append(QStringLiteral("%1: a click at (%2,%3) on its words reaches %4")
                                               .arg(taldo::app::test::layoutwalk::describe(link))
                                               .arg(qRound(at.x()))
                                               .arg(qRound(at.y()))
                                               .arg(taker));
                     }
             }
             return faults;
         }},
        {"plan-tests", [&] { call(presenter("PlanView", "screen"), "chooseTab", Q_ARG(int, 1)); },
         [&] { return ofType(QStringLiteral("TestsView")) && !named(QStringLiteral("calendarContent")); }},
        {"library-list",
         [&] {
             call(presenter("PlanView", "screen"), "chooseTab", Q_ARG(int, 0));
             app.setRoute(Route::library);
         },
         [&] { return showing(QString::fromStdString(workoutName)); }},
        {"library-detail", [&] { call(presenter("LibraryView", "viewModel"), "select", Q_ARG(QString, workoutId)); },
         [&] { return named(QStringLiteral("detailName")); }},
        {"library-editor", [&] { call(presenter("LibraryView", "viewModel"), "edit"); },
         [&] { return named(QStringLiteral("editorTitle")); }},
        // The built-in workout whose detail runs longest, scrolled to its end.
        {"library-detail-longest-built-in",
         [&] {
             call(presenter("LibraryView", "viewModel"), "cancelEditing");
             qreal longest = -1;
             QString longestBuiltIn;
             for (const auto &seed : core::LibrarySeeds::seeds()) {
                 const QString id = QString::fromStdString(seed.id.toString());
                 call(presenter("LibraryView", "viewModel"), "select", Q_ARG(QString, id));
                 const auto detailName = [&] {
                     QQuickItem *name = named(QStringLiteral("detailName"));
                     return name && name->property("text").toString() == QString::fromStdString(seed.name);
                 };
                 settle(detailName);
                 const QQuickItem *scroll = libraryDetail();
                 const auto *flickable = scroll ? scroll->property("contentItem").value<QQuickItem *>() : nullptr;
                 ASSERT_TRUE(flickable) << seed.name;
                 if (flickable->property("contentHeight").toReal() > longest) {
                     longest = flickable->property("contentHeight").toReal();
                     longestBuiltIn = id;
                     longestName = QString::fromStdString(seed.name);
                 }
             }
             call(presenter("LibraryView", "viewModel"), "select", Q_ARG(QString, longestBuiltIn));
         },
         [&] {
             QQuickItem *name = named(QStringLiteral("detailName"));
             return name && name->property("text").toString() == longestName && scrolledToEnd(libraryDetail());
         }},
        {"devices",
         [&] {
             call(presenter("LibraryView", "viewModel"), "cancelEditing");
             app.setRoute(Route::devices);
         },
         [&] { return named(QStringLiteral("sensors")) && !named(QStringLiteral("editorTitle")); }},
        {"ride-setup", [&] { app.setRoute(Route::workout); }, [&] { return ofType(QStringLiteral("WorkoutSetupView")); }},
        {"cockpit",
         [&] {
             runtime::syncWait(app.startWorkout(taldo::app::test::launchOf(taldo::app::test::compiled(
                 "10' 150w\n3' 230w @90-100rpm", taldo::app::test::longRideTitle, "2024-03-13"))));
             settle([&] { return named(QStringLiteral("cockpitBody")); });
             named(QStringLiteral("cockpitBody"))->forceActiveFocus();
             press(*window, Qt::Key_Space, QStringLiteral(" "));
             until([&] { return rideRunning(); });
             ride(5s);  // the sensors' batteries join the header
         },
         // The step's countdown card has left the tiles.
         [&] { return rideRunning() && named(QStringLiteral("powerMatch")) && !named(QStringLiteral("overlayLayer")); }},
        {"results",
         [&] { runtime::detach([&]() -> QCoro::Task<void> { co_await app.finishActive(); }, "finish"); },
         [&] {
             return app.route() == Route::results && app.selectedRideId() && !session->hasCore() &&
                    ofType(QStringLiteral("ResultsUploadCard"));
         }},
        // The history, its rows pressed through their tap handler.
        {"results-history", [&] { call(presenter("ResultsView", "screen"), "back"); },
         [&] {
             return ofType(QStringLiteral("HistoryRow")) && !ofType(QStringLiteral("ResultsUploadCard"));
         }},
        {"sync", [&] { app.setRoute(Route::sync); }, [&] { return showing(QString::fromStdString(outboxError).left(40)); }},
        {"settings", [&] { app.setRoute(Route::settings); }, [&] { return named(QStringLiteral("themes")); }},
        {"diagnostics", [&] { call(named(QStringLiteral("openDiagnostics")), "clicked"); },
         [&] { return named(QStringLiteral("exportLog")); }},
    };

    walkStates(screens);
}

// Signed out, the window opens on the sign-in page: its address step, the
// same step refused by the service, and the code step, with a long address.
TEST_F(MainWindow, TheSignInPagesKeepTheirControlsWhole)
{
    defaults->remove("taldo.startAsGuest");
    server.route("POST", "/sb/auth/v1/otp",
                 std::vector<taldo::test::Reply>{taldo::test::Reply::json(429, R"({"msg":"Demasiados intentos: espera unos minutos antes de pedir otro código"})"),
                                    taldo::test::Reply::json(200, "{}")});
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    const auto login = [&] { return presenter("LoginView", "screen"); };
    const auto busy = [&] { return login() && login()->property("busy").toBool(); };

    walkEveryLook("login", [&] { return named(QStringLiteral("email")) && named(QStringLiteral("sendCode")); });
    ASSERT_TRUE(login());
    login()->setProperty("email", QStringLiteral("maximiliano.fernandez-villaverde@federacion-ciclista.es"));
    call(login(), "sendCode");
    walkEveryLook("login-refused", [&] { return !busy() && named(QStringLiteral("error")); });
    call(login(), "sendCode");
    walkEveryLook("login-code", [&] { return !busy() && named(QStringLiteral("code")) && named(QStringLiteral("hint")); });
}

// A ride left unfinished in the partition (as after a crash): the ride
// set-up offers it in its card.
TEST_F(MainWindow, TheRideSetUpOffersAnUnfinishedRideWhole)
{
    AppModel &app = ready();
    plant(app);
    rodeFor(app, "30m 150w", 30s);
    session->detach();
    runtime::syncWait(session->windDown());
    open(app);
    ASSERT_TRUE(window);
    app.setRoute(Route::workout);
    walkEveryLook("ride-setup-recovery", [&] { return named(QStringLiteral("recovery")) && named(QStringLiteral("resume")); });
}

// The sheets of the main window, over the screen that opens each (the
// diagnostics sheet is one of the main screens' walk), the edit sheet of a
// planned session last.
TEST_F(MainWindow, EverySheetKeepsItsControlsWhole)
{
    AppModel &app = ready();
    plant(app);
    open(app);
    ASSERT_TRUE(window);

    app.setRoute(Route::library);
    settle([&] { return showing(QString::fromStdString(workoutName)); });
    call(presenter("LibraryView", "viewModel"), "select", Q_ARG(QString, workoutId));
    call(presenter("LibraryView", "viewModel"), "requestSchedule");
    walkEveryLook("sheet-schedule", [&] { return named(QStringLiteral("scheduleConfirm")); });
    call(presenter("LibraryView", "viewModel"), "closeSchedule");

    app.setRoute(Route::devices);
    settle([&] { return presenter("DevicesView", "viewState"); });
    presenter("DevicesView", "viewState")->setProperty("scanTarget", QStringLiteral("heart_rate_3"));
    walkEveryLook("sheet-scan", [&] { return named(QStringLiteral("scanHeading")) && named(QStringLiteral("pick")); });
    call(named(QStringLiteral("cancel")), "clicked");
    settle([&] { return !named(QStringLiteral("scanHeading")); });
    presenter("DevicesView", "viewState")->setProperty("showSpinDown", true);
    walkEveryLook("sheet-spin-down", [&] { return named(QStringLiteral("startSpinDown")); });
    presenter("DevicesView", "viewState")->setProperty("showSpinDown", false);

    app.setRoute(Route::library);
    settle([&] { return ofType(QStringLiteral("LibraryView")) && showing(QString::fromStdString(workoutName)); });
    QObject *library = presenter("LibraryView", "viewModel");
    call(library, "select", Q_ARG(QString, workoutId));
    settle([&] { return named(QStringLiteral("detailName")); });
    call(library, "requestDelete");
    const auto deleteShown = [&] {
        return named(QStringLiteral("cancelDelete")) && named(QStringLiteral("confirmDelete")) &&
               showing(QString::fromStdString(workoutName) + QStringLiteral("»?"));
    };
    walkEveryLook(QStringLiteral("sheet-delete"), deleteShown);
    call(named(QStringLiteral("cancelDelete")), "clicked");

    // The edit sheet of a planned session, over the plan with its detail.
    app.setRoute(Route::plan);
    settle([&] { return presenter("PlanView", "screen"); });
    QObject *plan = presenter("PlanView", "screen")->property("plan").value<QObject *>();
    ASSERT_TRUE(plan);
    plan->setProperty("selectedId", QStringLiteral("p-umbral"));
    settle([&] { return sessionPanel(); });
    call(namedIn(sessionPanel(), QStringLiteral("edit")), "clicked");
    walkEveryLook(QStringLiteral("sheet-edit-planned"), [&] {
        return named(QStringLiteral("editNotes")) && named(QStringLiteral("editSave")) &&
               !named(QStringLiteral("editNotes"))->property("text").toString().isEmpty();
    });
}

// The settings window, opened from the main window's menu as soon as the
// main window shows, at its size and the smallest it allows, in both schemes.
TEST_F(MainWindow, TheSettingsWindowKeepsItsControlsWhole)
{
    AppModel &app = ready();
    plant(app);
    open(app);
    ASSERT_TRUE(window);
    const auto windows = window->findChildren<QQuickWindow *>();
    const auto found = std::find_if(windows.begin(), windows.end(), [](QQuickWindow *w) {
        return w->title() == QStringLiteral("Ajustes");
    });
    ASSERT_NE(found, windows.end());
    QQuickWindow &settings = **found;
    QObject *action = window->findChild<QObject *>(QStringLiteral("openSettings"));
    call(action, "trigger");
    // Home, under it, has read all it shows: no read of it outlives the test.
    settle([&] { return showing(keySession) && showing(QString::fromStdString(deviceName)); });

    const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
    QDir().mkpath(dir);
    std::vector<QSize> sizes = {settings.size(), settings.minimumSize()};
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (const design::Theme theme : {design::Theme::obsidiana, design::Theme::sal})
        for (const QSize &size : sizes) {
            const QString look = QStringLiteral("%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(theme == design::Theme::obsidiana ? "dark" : "light");
            runtime::syncWait(model->setTheme(theme));
            settings.resize(size);
            until([&] { return !settings.isVisible() || findIn(settings.contentItem(),
                                                            [](QQuickItem *i) { return i->objectName() == "themes"; }); });
            settleLayout(settings);
            ASSERT_TRUE(settings.isVisible()) << "the settings window closed itself at " << look.toStdString();
            EXPECT_EQ(settings.size(), size) << look.toStdString();
            const QImage picture = settings.grabWindow();
            EXPECT_TRUE(picture.save(QStringLiteral("%1/layout-settings-window-%2.png").arg(dir, look)));
            const QStringList faults = taldo::app::test::layoutFaults(settings);
            EXPECT_TRUE(faults.isEmpty()) << "settings window at " << look.toStdString() << ":\n  "
                                          << faults.join(QStringLiteral("\n  ")).toStdString();
            const QStringList lists = taldo::app::test::listsInLayouts(*settings.contentItem());
            EXPECT_TRUE(lists.isEmpty()) << "settings window at " << look.toStdString() << ":\n  "
                                         << lists.join(QStringLiteral("\n  ")).toStdString();
            if (theme == design::Theme::obsidiana && &size == &sizes.front()) {
                const QStringList unspoken = taldo::app::test::a11y::treeFaults(settings);
                EXPECT_TRUE(unspoken.isEmpty()) << "settings window, as the screen reader reads it:\n  "
                                                << unspoken.join(QStringLiteral("\n  ")).toStdString();
            }
        }
}

// The settings window opened for the first time while a ride runs: the
// account row shows the note and the disabled button side by side, the
// note on the left and the button at the row's right edge, as it does once
// the window has been opened before.
TEST_F(MainWindow, TheSettingsWindowOpenedFirstDuringARideLaysOutItsAccountRow)
{
    defaults->remove("taldo.startAsGuest");
    AppModel &app = ready();
    open(app);
    ASSERT_TRUE(window);
    window->resize(1024, 680);
    settle([&] { return named(QStringLiteral("email")); });
    verifyAnswers();
    EXPECT_EQ(runtime::syncWait(app.signIn("ana@example.org", "123456")), std::nullopt);
    settle([&] { return ofType(QStringLiteral("HomeView")); });
    app.setRoute(Route::workout);
    runtime::syncWait(app.startWorkout(taldo::app::test::launchOf(taldo::app::test::compiled("10' 150w"))));
    settle([&] { return named(QStringLiteral("cockpitBody")); });
    named(QStringLiteral("cockpitBody"))->forceActiveFocus();
    press(*window, Qt::Key_Space, QStringLiteral(" "));
    until([&] { return rideRunning(); });

    const auto windows = window->findChildren<QQuickWindow *>();
    const auto found = std::find_if(windows.begin(), windows.end(), [](QQuickWindow *w) {
        return w->title() == QStringLiteral("Ajustes");
    });
    ASSERT_NE(found, windows.end());
    QQuickWindow &settings = **found;
    ASSERT_FALSE(settings.isVisible()) << "not opened before";
    call(window->findChild<QObject *>(QStringLiteral("openSettings")), "trigger");
    const auto inSettings = [&](const QString &name) {
        return findIn(settings.contentItem(), [&](QQuickItem *i) { return i->objectName() == name; });
    };
    until([&] { return settings.isVisible() && inSettings(QStringLiteral("accountNote")); });
    settleLayout(settings);

    const QString dir = QCoreApplication::applicationDirPath() + "/snapshots";
    QDir().mkpath(dir);
    EXPECT_TRUE(settings.grabWindow().save(dir + QStringLiteral("/layout-settings-window-first-during-a-ride.png")));
    QQuickItem *note = inSettings(QStringLiteral("accountNote"));
    QQuickItem *button = inSettings(QStringLiteral("signOut"));
    ASSERT_TRUE(note && button);
    EXPECT_EQ(note->property("text").toString(), QStringLiteral("Termina el entrenamiento antes de cerrar sesión."));
    EXPECT_FALSE(button->isEnabled());
    const QRectF noteRect = note->mapRectToScene(QRectF(0, 0, note->width(), note->height()));
    const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    const QQuickItem *row = button->parentItem();
    const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    EXPECT_LE(noteRect.right(), buttonRect.left()) << "the note ends before the button";
    EXPECT_NEAR(buttonRect.right(), rowRect.right(), 0.5) << "the button stands at the row's right edge";
    EXPECT_GT(rowRect.width(), buttonRect.width() + noteRect.width());
    const QStringList faults = taldo::app::test::layoutFaults(settings);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Every page that scrolls a column set in from its edges scrolls as far as
// the same margin below its last item as above its first, so that the end
// of its last card comes into view.
TEST_F(MainWindow, EveryPageScrollsToTheMarginBelowItsLastItem)
{
    AppModel &app = ready();
    plant(app);
    open(app);
    ASSERT_TRUE(window);
    window->resize(1024, 680);

    // The page's scroll area once `ready` holds, else none.
    const auto once = [](bool ready, QQuickItem *scroller) { return ready ? scroller : nullptr; };
    struct Page {
        const char *name;
        std::function<void()> enter;
        std::function<QQuickItem *()> scroller;
    };
    const std::vector<Page> pages = {
        // Home with all it reads: its remembered sensors come last.
        {"home", [&] { app.setRoute(Route::home); },
         [&] {
             return once(showing(keySession) && showing(QString::fromStdString(deviceName)),
                         ofType(QStringLiteral("HomeView")));
         }},
        {"devices", [&] { app.setRoute(Route::devices); }, [&] { return named(QStringLiteral("devicesScroll")); }},
        {"library detail",
         [&] {
             app.setRoute(Route::library);
             settle([&] { return presenter("LibraryView", "viewModel"); });
             call(presenter("LibraryView", "viewModel"), "select", Q_ARG(QString, workoutId));
         },
         [&] {
             return once(named(QStringLiteral("detailName")), findItem([](QQuickItem *item) {
                             return item->objectName() == QStringLiteral("detail") &&
                                    item->inherits("QQuickScrollView");
                         }));
         }},
        {"workout editor", [&] { call(presenter("LibraryView", "viewModel"), "edit"); },
         [&] { return once(named(QStringLiteral("editorTitle")), named(QStringLiteral("editor"))); }},
        // A planned session's panel, once its session is read.
        {"planned session",
         [&] {
             call(presenter("LibraryView", "viewModel"), "cancelEditing");
             app.setRoute(Route::plan);
             settle([&] { return presenter("PlanView", "screen"); });
             presenter("PlanView", "screen")->property("plan").value<QObject *>()->setProperty(
                 "selectedId", QStringLiteral("p-umbral"));
         },
         [&] { return namedIn(sessionPanel(), QStringLiteral("detailScroll")); }},
        {"ride set-up", [&] { app.setRoute(Route::workout); },
         [&] { return ofType(QStringLiteral("WorkoutSetupView")); }},
        {"results", [&] { app.setRoute(Route::results); }, [&] { return ofType(QStringLiteral("ResultsView")); }},
        {"sync", [&] { app.setRoute(Route::sync); },
         [&] {
             return once(showing(QString::fromStdString(outboxError).left(40)), ofType(QStringLiteral("SyncView")));
         }},
        {"settings", [&] { app.setRoute(Route::settings); },
         [&] { return once(named(QStringLiteral("themes")), ofType(QStringLiteral("SettingsView"))); }},
        // Its sync facts read, so that no read of them outlives the test.
        {"diagnostics", [&] { call(named(QStringLiteral("openDiagnostics")), "clicked"); },
         [&] {
             QQuickItem *view = ofType(QStringLiteral("DiagnosticsView"));
             const QObject *screen = view ? view->property("screen").value<QObject *>() : nullptr;
             const QVariantList rows = screen ? screen->property("syncRows").toList() : QVariantList();
             const bool read = !rows.isEmpty() && rows.first().toMap().value("value").toString() != "—";
             return once(read && named(QStringLiteral("exportLog")), view);
         }},
    };
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name);
        page.enter();
        if (HasFatalFailure())
            return;
        settle([&] { return page.scroller() != nullptr; });
        QQuickItem *scroller = page.scroller();
        ASSERT_TRUE(scroller);
        const auto *flickable = scroller->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(flickable && flickable->inherits("QQuickFlickable"));
        const auto *content = flickable->property("contentItem").value<QQuickItem *>();
        const auto items = content->childItems();
        const auto column = std::max_element(items.begin(), items.end(), [](const QQuickItem *a, const QQuickItem *b) {
            return a->height() < b->height();
        });
        ASSERT_NE(column, items.end());
        // The lowest item that shows: not a spacer, which has no width.
        qreal last = 0;
        for (const QQuickItem *item : (*column)->childItems())
            if (item->isVisible() && item->width() > 0 && item->height() > 0)
                last = std::max(last, item->y() + item->height());
        const qreal margin = (*column)->y();
        EXPECT_GT(margin, 0);
        EXPECT_NEAR(flickable->property("contentHeight").toReal() - ((*column)->y() + last), margin, 0.5)
            << "the margin below the last item of " << page.name;
    }
}

// A chip may cut its text only when it already has the whole width of its
// row; given less while its row has room, it is cut, which is a fault.
TEST(LayoutRules, AChipCutsItsTextOnlyWhenItHasTheWholeRow)
{
    QQuickView view;
    QmlImports::addTo(*view.engine());
    QQmlComponent component(view.engine());
    component.setData(R"(
        import QtQuick
        import Taldo.Design
        Item {
            width: 400
            height: 100
            Item {
                objectName: "roomyRow"
                width: 400
                height: 30
                Chip { width: 80; text: "Bloque de construcción de la temporada" }
            }
            Item {
                objectName: "fullRow"
                y: 40
                width: 120
                height: 30
                Chip { width: parent.width; text: "Bloque de construcción de la temporada" }
            }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> scene(component.create());
    ASSERT_TRUE(scene) << component.errorString().toStdString();
    qobject_cast<QQuickItem *>(scene.get())->setParentItem(view.contentItem());
    view.resize(400, 100);
    QCoreApplication::processEvents();
    const QStringList faults = taldo::app::test::layoutFaults(view);
    ASSERT_EQ(faults.size(), 1) << faults.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(faults.first().startsWith(QStringLiteral("roomyRow › Text#chipText"))) << faults.first().toStdString();
    EXPECT_TRUE(faults.first().endsWith(QStringLiteral(": is cut"))) << faults.first().toStdString();
}

// The ride screen in the states a ride passes through, at both sizes and in
// both schemes: a structured ride showing its next step under the step's
// countdown; the finish question; the quit refusal over it; the quit
// refusal alone, which stays until the ride ends; then, with it, the header
// with every source the simulated devices offer (their batteries, power
// match and the backups that take over from a strap and a meter that drop),
// and with more sources and longer names than they give. Every control
// stays whole and reachable.
TEST_F(MainWindow, TheRideScreenKeepsItsControlsWholeInEveryState)
{
    using namespace taldo::app::test;
    AppModel &app = ready();
    plant(app);
    open(app);
    ASSERT_TRUE(window);

    const auto header = [&] { return ofType(QStringLiteral("RideHeader")); };
    const auto command = [&](const QString &title) {
        return findItem([&](QQuickItem *item) {
            return item->inherits("QQuickAbstractButton") && item->property("title").toString() == title;
        });
    };
    // A chip of the header shows `text`.
    const auto headerShows = [&](const QString &text) {
        QQuickItem *row = header();
        return row && findItem([&](QQuickItem *item) {
                   return item->objectName() == QStringLiteral("chipText") && row->isAncestorOf(item) &&
                          item->property("text").toString().contains(text, Qt::CaseInsensitive);
               });
    };
    const auto badges = [&] {
        return std::count_if(shown().sensors.begin(), shown().sensors.end(), [](const session::SensorView &s) {
            return s.status == ble::DeviceStatus::connected && s.battery;
        });
    };
    const auto quitRefused = [&] { return showing(QStringLiteral("Termina el entrenamiento antes de salir.")); };
    ble::DeviceManager *manager = app.devices();
    const auto assign = [&](const std::shared_ptr<ble::SimulatedPeripheral> &device, ble::SensorSlot slot) {
        app.simulated()->central->add(device);
        const core::Uuid id = device->id();
        runtime::syncWait(runtime::callOn(manager, [manager, id, slot] { return manager->assign(id, slot); }));
    };
    const auto &set = *app.simulated();

    const std::vector<State> states = {
        {"ride-next-step",
         [&] {
             app.setRoute(Route::workout);
             runtime::syncWait(app.startWorkout(launchOf(compiled(
                 "2' 230w -- Umbral\n1' 110w -- Suave\n2' 230w -- Umbral", longRideTitle, "2024-03-13"))));
             settle([&] { return named(QStringLiteral("cockpitBody")); });
             named(QStringLiteral("cockpitBody"))->forceActiveFocus();
             press(*window, Qt::Key_Space, QStringLiteral(" "));
             until([&] { return rideRunning(); });
             ride(12s);
         },
         [&] {
             return rideRunning() && showing(QStringLiteral("próximo: Suave")) && showing(QStringLiteral("resta")) &&
                    !named(QStringLiteral("overlayLayer"));
         }},
        {"ride-finish-question", [&] { call(command(QStringLiteral("TERMINAR")), "clicked"); },
         [&] { return rideRunning() && named(QStringLiteral("confirmBar")) && command(QStringLiteral("SEGUIR")); }},
        {"ride-finish-question-quit-refused",
         [&] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); },
         [&] { return rideRunning() && quitRefused() && named(QStringLiteral("confirmBar")); }},
        {"ride-quit-refused", [&] { call(command(QStringLiteral("SEGUIR")), "clicked"); },
         [&] { return rideRunning() && quitRefused() && !named(QStringLiteral("confirmBar")); }},
        // Power match on, then the first strap and the first meter drop: the
        // second ones take over, shown as backups, and power match falls back.
        {"ride-every-source",
         [&] {
             call(presenter("WorkoutView", "view"), "powerMatchPressed");
             until([&] { return shown().powerMatch.on; });
             set.heartRate->simulateDrop();
             set.powerMeter->simulateDrop();
         },
         [&] {
             return rideRunning() && shown().failover.backups.size() >= 2 && headerShows(QStringLiteral("FC:")) &&
                    headerShows(QStringLiteral("Cadencia:"));
         }},
        // Sensors the simulation does not have, with batteries and long
        // names: the header holds more badges than the simulation gives.
        {"ride-more-sources",
         [&] {
             const auto strap = std::make_shared<ble::SimulatedHeartRate>(
                 *clock, "Banda pectoral de repuesto del rodillo de invierno");
             strap->setBattery(45);
             assign(strap, ble::SensorSlot(ble::SensorKind::heart_rate, 3));
             const auto meter = std::make_shared<ble::SimulatedPowerMeter>(
                 *clock, "Pedales de potencia", "Fabricante de componentes de carretera",
                 "Pedales medidores de potencia de doble cara");
             meter->setBattery(33);
             assign(meter, ble::SensorSlot(ble::SensorKind::power, 3));
             const auto crank = std::make_shared<ble::SimulatedCadenceSensor>(
                 *clock, "Sensor de cadencia de la bicicleta de montaña");
             crank->setBattery(25);
             assign(crank, ble::SensorSlot::cadence);
         },
         [&] { return rideRunning() && badges() >= 7 && shown().failover.backups.size() >= 2; }},
        // The sidebar brought back during the ride (its key): the cockpit
        // keeps what is left of the window, its commands whole.
        {"ride-sidebar-shown", [&] { QTest::keyClick(window, Qt::Key_Backslash, Qt::ControlModifier); },
         [&] { return rideRunning() && app.sidebarPeek() && navigationSettled(); }},
    };

    // The athlete rides with the hands on the bars: what commands the ride
    // (the header, the question, the control bar, its key hints) and the
    // window's message show whole as the screen stands, never only by
    // scrolling. What the test cannot find is no fault of this look.
    const auto hiddenCommands = [&] {
        QStringList faults;
        const QRectF shownArea(0, 0, window->width(), window->height());
        const std::function<void(QQuickItem *)> check = [&](QQuickItem *item) {
            if (!item->isVisible() || item->opacity() <= 0.0)
                return;
            const bool text = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
            if (text || item->inherits("QQuickAbstractButton") || item->objectName() == QStringLiteral("picker")) {
                const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
                QRectF shown = rect & shownArea;
                for (QQuickItem *a = item->parentItem(); a; a = a->parentItem())
                    if (a->clip())
                        shown &= a->mapRectToScene(QRectF(0, 0, a->width(), a->height()));
                if (!layoutwalk::contains(shown, rect))
                    faults.append(QStringLiteral("%1: shows only %2 of %3 without scrolling")
                                      .arg(layoutwalk::describe(item), layoutwalk::rectText(shown),
                                           layoutwalk::rectText(rect)));
            }
            for (QQuickItem *child : item->childItems())
                check(child);
        };
        for (QQuickItem *part : {header(), named(QStringLiteral("confirmBar")), ofType(QStringLiteral("ControlsBar")),
                                 named(QStringLiteral("legend")), named(QStringLiteral("banner"))})
            if (part)
                check(part);
        // The header's chips take a second line only when one is too narrow for them.
        if (QQuickItem *chips = named(QStringLiteral("headerChips"));
            chips && chips->property("natural").toReal() <= chips->width()) {
            for (QQuickItem *chip : chips->childItems())
                if (chip->isVisible() && chip->width() > 0 && chip->y() > 0.5)
                    faults.append(QStringLiteral("%1: on a second line of the header, which holds all its chips on one (%2 of %3)")
                                      .arg(layoutwalk::describe(chip))
                                      .arg(chips->property("natural").toReal())
                                      .arg(chips->width()));
        }
        return faults;
    };

    walkStates(states, hiddenCommands);
}
