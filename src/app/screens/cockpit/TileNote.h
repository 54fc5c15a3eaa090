#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QColor>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/ColorScheme.h"

#include <optional>
#include <string>

namespace taldo::app {

// A tile's one-line note: an optional lead in ink-200, " · ", then the text
// in its own colour (ink-200 unless given), all in the regular mono face at
// `size`, shrinking to 70 % before it is cut. A note given more than one line
// wraps between words once shrunk that far, and is cut only after its last line.
struct TileNote {
    Q_GADGET
    QML_VALUE_TYPE(tileNote)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString lead MEMBER lead)
    Q_PROPERTY(QColor leadColor MEMBER leadColor)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(qreal size MEMBER size)
    Q_PROPERTY(qreal minimumScale MEMBER minimumScale)
    Q_PROPERTY(int maximumLines MEMBER maximumLines)

public:
    bool shown = false;
    QString lead;  // with its " · " when a text follows
    QColor leadColor;
    QString text;
    QColor color;
    qreal size = 0;
    qreal minimumScale = 0.7;
    int maximumLines = 1;

    static TileNote make(const std::string &text, double size, const std::optional<QColor> &color,
                         const std::optional<std::string> &lead, design::ColorScheme scheme);
    // The whole line as one text.
    QString line() const { return lead + text; }

    bool operator==(const TileNote &) const = default;
};

// How old the last reading is: "hace 3 s"; "sin dato reciente" when the age
// is unknown or not finite. An age past the integer range saturates.
std::string ageText(std::optional<double> age_s);

} // namespace taldo::app
