// The target tile's lines keep their whole letters in every window the ride
// is shown in: the smallest and the first launch's, with the sidebar shown
// beside the ride (which takes 233 points of the window's width) and
// without it, in both schemes, with the warning dot before the trainer's
// line and without it.

#include "RideScreenFixture.h"
#include "app/screens/cockpit/TargetTile.h"
#include "support/layout/LayoutWalk.h"

#include <QFontMetricsF>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace taldo::app::test {

namespace {

using TargetTileFit = taldo::app::test::RideScreenFixture;

// The note lines of the tile under `root`, with the width their letters
// take and the width they are given.
struct NoteFit {
    QString text;
    qreal needed = 0;
    qreal given = 0;
};
std::vector<NoteFit> noteFits(QQuickItem *root)
{
    std::vector<NoteFit> out;
    for (QQuickItem *note : root->findChildren<QQuickItem *>(QStringLiteral("noteText"))) {
        if (!note->isVisible())
            continue;
        const QString text = taldo::app::test::layoutwalk::plainText(note);
        const QFontMetricsF metrics(note->property("font").value<QFont>());
        // The letters' ink, right bearing of the last one included.
        const qreal ink = metrics.horizontalAdvance(text) -
                          (text.isEmpty() ? 0 : std::min<qreal>(0, metrics.rightBearing(text.back())));
        // What the tile shows of the note: the note within the tile's clip.
        const QRectF shown = note->mapRectToItem(root, QRectF(0, 0, note->width(), note->height()));
        out.push_back({text, ink, std::min(note->width(), root->width() - 12 - shown.left())});
    }
    return out;
}

} // namespace

TEST_F(TargetTileFit, ItsLinesFitWithAndWithoutTheSidebar)
{
    AppModel &app = ready();
    for (const QSize window : {QSize(1024, 680), QSize(1280, 800)})
        for (const bool sidebar : {false, true})
            for (const auto scheme : {design::ColorScheme::dark, design::ColorScheme::light}) {
                const QSize size(window.width() - (sidebar ? 233 : 0), window.height());
                SCOPED_TRACE(QStringLiteral("%1x%2%3 %4")
                                 .arg(window.width())
                                 .arg(window.height())
                                 .arg(sidebar ? " with the sidebar" : "")
                                 .arg(scheme == design::ColorScheme::dark ? "dark" : "light")
                                 .toStdString());
                WorkoutViewState &view = show(app, scheme, size);
                if (!session->hasCore())
                    riding(app, view);
                for (int i = 0; i < 3; ++i)
                    page->grab();
                QQuickItem *tile = find("targetTile");
                ASSERT_TRUE(tile);
                for (const bool dot : {false, true}) {
                    SCOPED_TRACE(dot ? "with the dot" : "without the dot");
                    auto face = tile->property("tile").value<TargetTile>();
                    face.mismatchDot = dot;
                    tile->setProperty("tile", QVariant::fromValue(face));
                    page->grab();
                    const auto fits = noteFits(tile);
                    ASSERT_FALSE(fits.empty());
                    bool trainerLine = false;
                    for (const NoteFit &fit : fits) {
                        trainerLine = trainerLine || fit.text.startsWith(QStringLiteral("Revavez: "));
                        EXPECT_LE(fit.needed, fit.given + 0.01)
                            << fit.text.toStdString() << ": " << fit.needed << " for " << fit.given;
                    }
                    EXPECT_TRUE(trainerLine) << "the trainer's line shows";
                }
            }
}

} // namespace taldo::app::test
