/*
 * Builds a QML scene in a window of a given size and returns a picture of it. Both load calls make
 * a component owned by the view and pass it to finish, which creates the root item, applies the
 * colour scheme and shows the window. A grab draws what finish put in the view, so a load has to
 * succeed first.
 */
#include "app/support/Snapshot.h"

#include "app/support/Design.h"
#include "app/support/QmlImports.h"
#include "design/Tokens.h"

#include <QtMath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace taldo::app {

Snapshot::Snapshot(QSize size, design::ColorScheme scheme)
    : view_(std::make_unique<QQuickView>())
    , scheme_(scheme)
{
    QmlImports::addTo(*view_->engine());
    view_->setResizeMode(QQuickView::SizeRootObjectToView);
    view_->resize(size);
    view_->setColor(design::Tokens::bg000().color(scheme));
}

Snapshot::~Snapshot() = default;

void Snapshot::useSoftwareRenderer()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool Snapshot::load(const QUrl &file)
{
    // The view deletes its component on the next load; until then it is the view's child.
    auto *component = new QQmlComponent(view_->engine(), file, view_.get());
    return finish(*component, file);
}

bool Snapshot::loadText(const QByteArray &qml, const QString &name)
{
    auto *component = new QQmlComponent(view_->engine(), view_.get());
    const QUrl url = QUrl::fromLocalFile(name);
    component->setData(qml, url);
    return finish(*component, url);
}

bool Snapshot::finish(QQmlComponent &component, const QUrl &url)
{
    errors_.clear();
    QObject *object = component.isReady() ? component.create() : nullptr;
    // A root that is no QQuickItem cannot be placed in the view. The component itself reports no
    // error for that, so the message is added below.
    if (object == nullptr || qobject_cast<QQuickItem *>(object) == nullptr) {
        for (const QQmlError &error : component.errors())
            errors_ << error.toString();
        if (object != nullptr)
            errors_ << QStringLiteral("%1: the root object is not an Item").arg(url.toString());
        // Nothing has reached the view yet: a scene loaded earlier stays in it, and declared_
        // keeps its size.
        delete object;
        return false;
    }
    // The module is registered once a scene has imported it.
    const int designType = qmlTypeId("Taldo.Design", 1, 0, "Design");
    // Set before the window is shown, so that the first frame already has the right colours.
    if (auto *design = designType < 0 ? nullptr : view_->engine()->singletonInstance<Design *>(designType))
        design->setScheme(scheme_ == design::ColorScheme::dark ? Design::Dark : Design::Light);
    const auto *item = qobject_cast<QQuickItem *>(object);
    // Read before setContent, after which the view sizes the root. Fractions round up: a width of
    // 320.2 gives 321.
    declared_ = QSize(qCeil(item->width()), qCeil(item->height()));
    view_->setContent(url, &component, object);
    view_->show();
    return true;
}

QQuickItem *Snapshot::root() const
{
    return view_->rootObject();
}

QImage Snapshot::grab()
{
    return view_->grabWindow();
}

} // namespace taldo::app
