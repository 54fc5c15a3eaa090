#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace taldo::app {

// The design system as QML sees it: the colour scheme every shared
// component follows by default, token colours by name, the faces, and the
// colours and measures of the components. Every rule lives in
// taldo::design; this only converts. Main thread.
class Design : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(Scheme scheme READ scheme WRITE setScheme NOTIFY schemeChanged)

    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(qreal controlRadius READ controlRadius CONSTANT)
    Q_PROPERTY(qreal cardPadding READ cardPadding CONSTANT)
    Q_PROPERTY(qreal buttonPadding READ buttonPadding CONSTANT)
    Q_PROPERTY(qreal buttonMinHeight READ buttonMinHeight CONSTANT)
    Q_PROPERTY(qreal disabledOpacity READ disabledOpacity CONSTANT)
    Q_PROPERTY(qreal bannerPadding READ bannerPadding CONSTANT)
    Q_PROPERTY(qreal bannerSpacing READ bannerSpacing CONSTANT)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth CONSTANT)
    Q_PROPERTY(qreal unitRatio READ unitRatio CONSTANT)
    Q_PROPERTY(qreal segmentHeight READ segmentHeight CONSTANT)
    Q_PROPERTY(qreal segmentPadding READ segmentPadding CONSTANT)
    Q_PROPERTY(qreal segmentInset READ segmentInset CONSTANT)
    Q_PROPERTY(qreal focusRingWidth READ focusRingWidth CONSTANT)
    Q_PROPERTY(qreal focusRingOutset READ focusRingOutset CONSTANT)

public:
    enum Scheme { Light, Dark };
    Q_ENUM(Scheme)

    enum Tone { Neutral, Accent, Good, Warn, Bad };
    Q_ENUM(Tone)

    explicit Design(QObject *parent = nullptr);

    // The scheme components draw in unless given one; at first the desktop's.
    Scheme scheme() const { return scheme_; }
    void setScheme(Scheme scheme);

    // The token's colour in `scheme`; undefined for an unknown name.
    Q_INVOKABLE QVariant color(const QString &token, Scheme scheme) const;
    // The scheme a theme ("system", "obsidiana", "sal") draws with now; an
    // unknown theme follows the desktop.
    Q_INVOKABLE Scheme resolvedScheme(const QString &theme) const;
    Q_INVOKABLE Scheme systemColorScheme() const;

    // Faces by size and weight (Font.Normal, Font.DemiBold, ...).
    Q_INVOKABLE QFont display(qreal size, int weight) const;
    Q_INVOKABLE QFont text(qreal size, int weight) const;
    Q_INVOKABLE QFont mono(qreal size, int weight) const;
    Q_INVOKABLE QFont serif(qreal size, bool italic) const;

    // The components' faces, tracking included.
    Q_INVOKABLE QFont headingFont(qreal size) const;
    Q_INVOKABLE QFont labelFont(qreal size) const;
    Q_INVOKABLE QFont chipFont(qreal size) const;
    // A figure of `size` and its unit, shrunk by `scale` (see fitScale).
    Q_INVOKABLE QFont figureFont(qreal size, qreal scale = 1) const;
    Q_INVOKABLE QFont unitFont(qreal size, qreal unitRatio, qreal scale = 1) const;
    Q_INVOKABLE QFont buttonFont() const;
    Q_INVOKABLE QFont bannerFont(qreal size) const;

    // Headings, labels, chips and buttons show their texts upper-cased.
    Q_INVOKABLE QString upper(const QString &text) const;

    // A figure: its text ("—" for none) and colour (ink-000 unless given).
    Q_INVOKABLE QString figureText(const QVariant &value) const;
    Q_INVOKABLE QColor figureColor(const QVariant &color, Scheme scheme) const;
    // The gap between a figure of `size` and its unit, shrunk by `scale`.
    Q_INVOKABLE qreal figureSpacing(qreal size, qreal scale = 1) const;
    // How much a figure row `natural` wide shrinks to fit `available`.
    Q_INVOKABLE qreal fitScale(qreal natural, qreal available) const;
    // The whole pixel size at which `text` in the mono face of `weight` fits
    // `available` on one line: the largest from the size's own down to
    // `minimumScale` of it, or that smallest one when none fits. Measured at
    // each size: glyph advances are whole pixels, so a line shrunk by the
    // ratio of widths may still be a pixel too wide.
    Q_INVOKABLE qreal monoFitSize(const QString &text, qreal size, qreal minimumScale, qreal available,
                                  int weight) const;

    Q_INVOKABLE QColor chipForeground(Tone tone, Scheme scheme) const;
    Q_INVOKABLE QColor chipFill(Tone tone, Scheme scheme) const;
    Q_INVOKABLE qreal chipHorizontalPadding(qreal size) const;
    Q_INVOKABLE qreal chipVerticalPadding(qreal size) const;
    // The dot's colour for an age in seconds; undefined or null is no age.
    Q_INVOKABLE QColor dataAgeColor(const QVariant &ageSeconds, Scheme scheme) const;
    Q_INVOKABLE QColor bannerAccent(Tone tone, Scheme scheme) const;
    // The segmented choice: its segments, chosen or not, and the well around them.
    Q_INVOKABLE QColor segmentFill(bool chosen, Scheme scheme) const;
    Q_INVOKABLE QColor segmentBorder(bool chosen, Scheme scheme) const;
    Q_INVOKABLE QColor segmentText(bool chosen, Scheme scheme) const;
    Q_INVOKABLE QColor segmentWell(Scheme scheme) const;
    Q_INVOKABLE QColor segmentWellBorder(Scheme scheme) const;
    Q_INVOKABLE QFont segmentFont() const;
    // The keyboard's focus: its outline's colour, and whether a control
    // with `activeFocus` gained for `reason` (Qt.TabFocusReason, ...) shows it.
    Q_INVOKABLE QColor focusRingColor(Scheme scheme) const;
    Q_INVOKABLE bool focusRingShown(bool activeFocus, int reason) const;

    static qreal cardRadius();
    static qreal controlRadius();
    static qreal cardPadding();
    static qreal buttonPadding();
    static qreal buttonMinHeight();
    static qreal disabledOpacity();
    static qreal bannerPadding();
    static qreal bannerSpacing();
    static qreal strokeWidth();
    static qreal unitRatio();
    static qreal segmentHeight();
    static qreal segmentPadding();
    static qreal segmentInset();
    static qreal focusRingWidth();
    static qreal focusRingOutset();

signals:
    void schemeChanged();

private:
    Scheme scheme_;
};

} // namespace taldo::app
