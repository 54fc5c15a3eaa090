#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The faces and fixed texts of the small components the plan, results,
// tests and home screens share (links, figures with a caption, paragraphs,
// bulleted lines). Main thread.
class ComponentStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString bullet READ bullet CONSTANT)
    Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)

public:
    explicit ComponentStyle(QObject *parent = nullptr);

    static constexpr double linkSize = 12;
    static constexpr double linkTracking = 1.44;

    // A link's title: the mono face, 12, medium, tracked 1.44.
    Q_INVOKABLE static QFont linkFont();
    // Paragraph text in the text face at a size, regular weight.
    Q_INVOKABLE static QFont bodyFont(qreal size);
    // A figure's note: the text face, 12, regular.
    Q_INVOKABLE static QFont noteFont();

    static QString bullet() { return QStringLiteral("\u00B7"); }
    static qreal disabledOpacity() { return 0.4; }
};

} // namespace taldo::app
