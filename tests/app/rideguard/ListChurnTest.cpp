// Every screen whose lists change while it shows, in the main window over a
// partition filled as an athlete's, its event loop run as the application
// runs it (see RideGuard.h): in each pass the screen's lists change and the
// window's width moves by a few pixels, many times over. A list that makes
// and destroys items inside a layout has the layout read the destroyed
// items as the width moves before its next polish: the program dies there
// (or, under AddressSanitizer, reports the use after free).
//
// Each list changes as its data changes it: every repeater on the screen
// takes its list less its last entry, then its list whole again (a pull
// landing, a device going, an upload's chip, a test's row), and on the
// screens whose lists the athlete edits the edit itself is made (a step
// added and removed in the editor, a strap dropping out of reach and coming
// back on the devices screen).

#include "app/layout/PlantedPartition.h"
#include "app/rideguard/RideGuard.h"

#include "support/layout/LayoutWalk.h"

#include <QAbstractItemModel>
#include <QJSEngine>
#include <QJSValue>
#include <QPointer>

#include <cctype>
#include <map>

namespace taldo::app::test {
namespace {

// The lists of a window's repeaters, each changed in turn: its entries less
// the last one, then all of them again. A repeater over a model object (an
// editor's steps) is left to the screen's own edit.
class ListChurn {
public:
    explicit ListChurn(QQuickWindow &window) : window(window) {}

    // Changes the list of every repeater under the window, shown or hidden;
    // returns how many changed.
    int change()
    {
        shortened = !shortened;
        int changed = 0;
        for (QQuickItem *repeater : repeaters(window.contentItem())) {
            auto kept = lists.find(repeater);
            if (kept == lists.end() || !kept->second.repeater)
                kept = lists.insert_or_assign(repeater, List{repeater, repeater->property("model")}).first;
            const QVariant whole = kept->second.whole;
            const QVariant less = lessTheLast(*repeater, whole);
            if (!less.isValid())
                continue;
            repeater->setProperty("model", shortened ? less : whole);
            ++changed;
        }
        return changed;
    }

private:
    struct List {
        QPointer<QQuickItem> repeater;
        QVariant whole;
    };

    static std::vector<QQuickItem *> repeaters(QQuickItem *root)
    {
        std::vector<QQuickItem *> out;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickRepeater"))
                out.push_back(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(root);
        return out;
    }

    // The list without its last entry, or nothing for an empty list or a
    // model object.
    static QVariant lessTheLast(QQuickItem &repeater, const QVariant &list)
    {
        if (list.metaType() == QMetaType::fromType<QJSValue>()) {
            const QJSValue array = list.value<QJSValue>();
            const int length = array.property(QStringLiteral("length")).toInt();
            QJSEngine *engine = qmlEngine(&repeater);
            if (!array.isArray() || length == 0 || !engine)
                return {};
            QJSValue less = engine->newArray(static_cast<uint>(length - 1));
            for (int i = 0; i < length - 1; ++i)
                less.setProperty(static_cast<quint32>(i), array.property(static_cast<quint32>(i)));
            return QVariant::fromValue(less);
        }
        if (list.metaType() == QMetaType::fromType<QVariantList>() ||
            list.metaType() == QMetaType::fromType<QStringList>()) {
            const QVariantList entries = list.toList();
            return entries.isEmpty() ? QVariant() : QVariant(entries.mid(0, entries.size() - 1));
        }
        if (list.metaType() == QMetaType::fromType<int>() || list.metaType() == QMetaType::fromType<double>()) {
            const int count = list.toInt();
            return count > 0 ? QVariant(count - 1) : QVariant();
        }
        return {};
    }

    QQuickWindow &window;
    std::map<QQuickItem *, List> lists;
    bool shortened = false;
};

class ListChurnGuard : public RideGuard {
public:
    // What the table of screens below reaches them with.
    using RideGuard::named;
    using RideGuard::rides;
    using RideGuard::showing;
    using RideGuard::waitFor;

    // 2024-03-13 11:00 in Madrid: the day of the plan's sessions.
    ListChurnGuard() { clock->setWall(core::Instant::fromUnixSeconds(1710324000)); }

    QQuickItem *ofType(const QString &type) const
    {
        return findItem([&](QQuickItem *item) { return layoutwalk::typeName(item) == type; });
    }
    // The object a view of that type shows through that property.
    QObject *presenter(const char *view, const char *property) const
    {
        QQuickItem *item = ofType(QString::fromLatin1(view));
        return item ? item->property(property).value<QObject *>() : nullptr;
    }
    // A visible text or text editor that shows `text`.
    QQuickItem *shows(const QString &text) const
    {
        return findItem([&](QQuickItem *item) {
            return (item->inherits("QQuickText") || item->inherits("QQuickTextEdit")) &&
                   item->property("text").toString().contains(text, Qt::CaseInsensitive);
        });
    }
    // The steps of the workout editor shown: the model of its repeater of
    // steps, kept once found (the churn may hide the editor for a pass).
    QAbstractItemModel *editorSteps()
    {
        if (foundSteps)
            return foundSteps;
        QQuickItem *editor = ofType(QStringLiteral("StepListEditor"));
        if (!editor)
            return nullptr;
        QAbstractItemModel *steps = nullptr;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->inherits("QQuickRepeater"))
                if (auto *model = qobject_cast<QAbstractItemModel *>(item->property("model").value<QObject *>()))
                    steps = steps ? steps : model;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(editor);
        foundSteps = steps;
        return steps;
    }

    QString workoutId;
    QPointer<QAbstractItemModel> foundSteps;
    // How many of the athlete's own edits were made.
    int edits = 0;
};

// A screen whose lists change while it shows: how it is reached, what shows
// once it is there, and the athlete's own edit of its lists, if any, in
// pass `pass`.
struct Screen {
    const char *name;
    std::function<void(ListChurnGuard &, AppModel &)> enter;
    std::function<bool(ListChurnGuard &)> ready;
    std::function<void(ListChurnGuard &, AppModel &, int)> edit = {};
};

void PrintTo(const Screen &screen, std::ostream *out) { *out << screen.name; }

const Screen screens[] = {
    {"home",
     [](ListChurnGuard &, AppModel &app) { app.setRoute(Route::home); },
     [](ListChurnGuard &g) {
         return g.showing(planted::keySession) && g.showing(QString::fromStdString(planted::deviceName));
     }},
    // The week with the session's panel open, below the plan's header and
    // its freshness chip.
    {"plan week, session panel and freshness chip",
     [](ListChurnGuard &g, AppModel &app) {
         app.setRoute(Route::plan);
         g.waitFor([&] { return g.presenter("PlanView", "screen") != nullptr; }, "the plan");
         QObject *plan = g.presenter("PlanView", "screen")->property("plan").value<QObject *>();
         ASSERT_TRUE(plan);
         plan->setProperty("selectedId", QStringLiteral("p-umbral"));
     },
     [](ListChurnGuard &g) {
         return g.named(QStringLiteral("detail-p-umbral")) && g.ofType(QStringLiteral("FreshnessChip")) &&
                g.showing(planted::planName);
     }},
    {"tests",
     [](ListChurnGuard &g, AppModel &app) {
         app.setRoute(Route::plan);
         g.waitFor([&] { return g.presenter("PlanView", "screen") != nullptr; }, "the plan");
         QMetaObject::invokeMethod(g.presenter("PlanView", "screen"), "chooseTab", Q_ARG(int, 1));
     },
     [](ListChurnGuard &g) { return g.ofType(QStringLiteral("TestsView")) && g.ofType(QStringLiteral("TestCard")); }},
    {"devices",
     [](ListChurnGuard &, AppModel &app) { app.setRoute(Route::devices); },
     [](ListChurnGuard &g) { return g.named(QStringLiteral("sensors")) != nullptr; },
     // The second strap goes out of reach, then comes back.
     [](ListChurnGuard &g, AppModel &app, int pass) {
         ++g.edits;
         if (pass % 8 == 0)
             app.simulated()->heartRate2->simulateDrop();
         else if (pass % 8 == 4)
             app.simulated()->heartRate2->setReachable(true);
     }},
    {"scan sheet",
     [](ListChurnGuard &g, AppModel &app) {
         app.setRoute(Route::devices);
         g.waitFor([&] { return g.presenter("DevicesView", "viewState") != nullptr; }, "the devices");
         g.presenter("DevicesView", "viewState")->setProperty("scanTarget", QStringLiteral("heart_rate_3"));
     },
     [](ListChurnGuard &g) { return g.named(QStringLiteral("scanHeading")) && g.named(QStringLiteral("pick")); }},
    {"sync",
     [](ListChurnGuard &, AppModel &app) { app.setRoute(Route::sync); },
     [](ListChurnGuard &g) { return g.shows(QString::fromStdString(planted::outboxError).left(40)) != nullptr; }},
    {"diagnostics",
     [](ListChurnGuard &g, AppModel &app) {
         app.setRoute(Route::settings);
         g.waitFor([&] { return g.named(QStringLiteral("openDiagnostics")) != nullptr; }, "the settings");
         QMetaObject::invokeMethod(g.named(QStringLiteral("openDiagnostics")), "clicked");
     },
     [](ListChurnGuard &g) {
         QQuickItem *view = g.ofType(QStringLiteral("DiagnosticsView"));
         const QObject *screen = view ? view->property("screen").value<QObject *>() : nullptr;
         const QVariantList rows = screen ? screen->property("syncRows").toList() : QVariantList();
         return !rows.isEmpty() && rows.first().toMap().value("value").toString() != "—" &&
                g.named(QStringLiteral("exportLog"));
     }},
    // A ride ridden to its results, which follow its upload.
    {"results",
     [](ListChurnGuard &g, AppModel &app) { g.rides(app, "20s 60%\n10s 90%", "Rodaje de la comprobación"); },
     [](ListChurnGuard &g) { return g.ofType(QStringLiteral("ResultsUploadCard")) != nullptr; }},
    {"results history",
     [](ListChurnGuard &g, AppModel &app) {
         g.rides(app, "20s 60%", "Rodaje de la comprobación");
         if (!::testing::Test::HasFatalFailure())
             QMetaObject::invokeMethod(g.presenter("ResultsView", "screen"), "back");
     },
     [](ListChurnGuard &g) { return g.ofType(QStringLiteral("HistoryRow")) != nullptr; }},
    {"step editor",
     [](ListChurnGuard &g, AppModel &app) {
         app.setRoute(Route::library);
         g.waitFor([&] { return g.presenter("LibraryView", "viewModel") != nullptr; }, "the library");
         QObject *library = g.presenter("LibraryView", "viewModel");
         QMetaObject::invokeMethod(library, "select", Q_ARG(QString, g.workoutId));
         g.waitFor([&] { return g.named(QStringLiteral("detailName")) != nullptr; }, "the workout's detail");
         QMetaObject::invokeMethod(library, "edit");
         // The editor's steps mode (PASOS).
         g.waitFor([&] { return g.named(QStringLiteral("mode")) != nullptr; }, "the editor");
         QMetaObject::invokeMethod(g.named(QStringLiteral("mode")), "picked", Q_ARG(int, 1));
     },
     [](ListChurnGuard &g) { return g.named(QStringLiteral("editorTitle")) && g.editorSteps(); },
     // A step added, then the last one removed, while the editor shows (the
     // repeater that holds the editor's pane takes its turn too).
     [](ListChurnGuard &g, AppModel &, int pass) {
         QAbstractItemModel *steps = g.editorSteps();
         if (!steps)
             return;
         ++g.edits;
         if (pass % 2 == 0) {
             QMetaObject::invokeMethod(steps, "addStep");
             return;
         }
         const int itemId = steps->roleNames().key("itemId", -1);
         ASSERT_GE(itemId, 0);
         const QString last = steps->index(steps->rowCount() - 1, 0).data(itemId).toString();
         QMetaObject::invokeMethod(steps, "act", Q_ARG(QString, last), Q_ARG(QString, QString()),
                                   Q_ARG(QString, QStringLiteral("delete")));
     }},
};

std::string screenCaseName(const ::testing::TestParamInfo<Screen> &info)
{
    std::string name;
    bool upper = true;
    for (const unsigned char c : std::string(info.param.name)) {
        if (std::isalnum(c) && c < 0x80) {
            name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

class EveryChangingList : public ListChurnGuard, public ::testing::WithParamInterface<Screen> {};

// As many passes as make every list change a dozen times each way: enough
// for a layout that lists a destroyed item to read it, few enough for a
// sanitized run on two cores.
constexpr int passes = 24;

TEST_P(EveryChangingList, ChangesWhileTheWindowsWidthMoves)
{
    const Screen &screen = GetParam();
    AppModel &app = ready();
    workoutId = plantLongNames(app, *clock);
    nudge = 0;  // the screen is reached in a window that stands
    open(app);
    ASSERT_TRUE(window);
    screen.enter(*this, app);
    ASSERT_FALSE(HasFatalFailure());
    waitFor([&] { return screen.ready(*this); }, screen.name);
    ASSERT_FALSE(HasFatalFailure());
    frames();

    nudge = 3;
    ListChurn churn(*window);
    int changed = 0;
    for (int pass = 0; pass < passes; ++pass) {
        if (screen.edit) {
            screen.edit(*this, app, pass);
            ASSERT_FALSE(HasFatalFailure());
        }
        changed += churn.change();
        this->pass(10ms);
    }
    EXPECT_GT(changed, 0) << "no list of " << screen.name << " changed";
    if (screen.edit) {
        EXPECT_GT(edits, 0) << "no edit of " << screen.name << " was made";
    }
    // What the window still reads lands, and the screen is still there.
    nudge = 0;
    frames();
    EXPECT_TRUE(window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(ListChurn, EveryChangingList, ::testing::ValuesIn(screens), screenCaseName);

} // namespace
} // namespace taldo::app::test
