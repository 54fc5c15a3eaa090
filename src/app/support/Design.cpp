/*
 * Translates between QML's types and those of the design library. Calls from QML come in with QML
 * enums, plain numbers and QVariants; the helpers at the top turn these into the library's enums
 * and optionals, and the library's colours, fonts and measures go back out. The only state is the
 * current scheme, which the colour methods do not consult: each takes its scheme as an argument,
 * so a component can draw in another one.
 */
#include "app/support/Design.h"

#include "core/support/Record.h"
#include "design/Banner.h"
#include "design/Chip.h"
#include "design/Components.h"
#include "design/DataAgeDot.h"
#include "design/FocusRing.h"
#include "design/Fonts.h"
#include "design/Segment.h"
#include "design/Theme.h"
#include "design/Tokens.h"

#include <QFontMetricsF>

#include <algorithm>
#include <limits>
#include <optional>

namespace taldo::app {

namespace {

using design::ColorScheme;
using design::Components;
using design::FontWeight;
using design::Fonts;

ColorScheme toScheme(Design::Scheme scheme)
{
    return scheme == Design::Dark ? ColorScheme::dark : ColorScheme::light;
}

Design::Scheme fromScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? Design::Dark : Design::Light;
}

design::ChipTone toTone(Design::Tone tone)
{
    switch (tone) {
    case Design::Accent:
        return design::ChipTone::accent;
    case Design::Good:
        return design::ChipTone::good;
    case Design::Warn:
        return design::ChipTone::warn;
    case Design::Bad:
        return design::ChipTone::bad;
    case Design::Neutral:
        break;
    }
    // Reached for Neutral and for a number outside the enum.
    return design::ChipTone::neutral;
}

// QML's Font.Weight values are the weight axis values 100 to 900.
FontWeight toWeight(int weight)
{
    // Only exact values match: 600 gives semibold, while 650 falls to regular like 400 does.
    switch (weight) {
    case QFont::Thin:
        return FontWeight::thin;
    case QFont::ExtraLight:
        return FontWeight::ultraLight;
    case QFont::Light:
        return FontWeight::light;
    case QFont::Medium:
        return FontWeight::medium;
    case QFont::DemiBold:
        return FontWeight::semibold;
    case QFont::Bold:
        return FontWeight::bold;
    case QFont::ExtraBold:
        return FontWeight::heavy;
    case QFont::Black:
        return FontWeight::black;
    default:
        return FontWeight::regular;
    }
}

// Absolute spacing is a length, not a share of the size, so the callers multiply their tracking by
// the size first: a tracking of 0.1 at size 20 adds 2 to each advance.
QFont tracked(QFont font, qreal tracking)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// QML's undefined arrives as an invalid QVariant and its null as a valid one that holds a null
// pointer, so both tests are needed.
bool isNone(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

} // namespace

// The desktop's scheme is read once here; a later change of it reaches scheme_ only through
// setScheme.
Design::Design(QObject *parent)
    : QObject(parent)
    , scheme_(fromScheme(design::systemColorScheme()))
{
}

void Design::setScheme(Scheme scheme)
{
    // Without this return, setting the same scheme again would re-evaluate every binding on it.
    if (scheme == scheme_)
        return;
    scheme_ = scheme;
    emit schemeChanged();
}

QVariant Design::color(const QString &token, Scheme scheme) const
{
    const auto found = design::Tokens::named(token.toStdString());
    return found ? QVariant(found->color(toScheme(scheme))) : QVariant();
}

Design::Scheme Design::resolvedScheme(const QString &theme) const
{
    // The desktop is asked on each call, but no notify signal goes with the result: a QML binding
    // runs this again only when something else it reads changes.
    const auto parsed = core::parseEnum<design::Theme>(theme.toStdString());
    return fromScheme(design::resolvedScheme(parsed.value_or(design::Theme::system), design::systemColorScheme()));
}

Design::Scheme Design::systemColorScheme() const
{
    return fromScheme(design::systemColorScheme());
}

QFont Design::display(qreal size, int weight) const { return Fonts::display(size, toWeight(weight)); }
QFont Design::text(qreal size, int weight) const { return Fonts::text(size, toWeight(weight)); }
QFont Design::mono(qreal size, int weight) const { return Fonts::mono(size, toWeight(weight)); }
QFont Design::serif(qreal size, bool italic) const { return Fonts::serif(size, italic); }

QFont Design::headingFont(qreal size) const
{
    return tracked(Fonts::display(size, FontWeight::semibold), Components::headingTracking * size);
}

QFont Design::labelFont(qreal size) const
{
    return tracked(Fonts::mono(size, FontWeight::regular), Components::labelTracking * size);
}

QFont Design::chipFont(qreal size) const
{
    return tracked(Fonts::mono(size, FontWeight::regular), Components::chipTracking * size);
}

QFont Design::figureFont(qreal size, qreal scale) const
{
    // The figure, its unit and the gap between them all go through scaledSize, so callers should
    // pass the same scale to the three methods to keep the row in proportion.
    return Fonts::mono(Components::scaledSize(size, scale), FontWeight::medium);
}

QFont Design::unitFont(qreal size, qreal unitRatio, qreal scale) const
{
    // The ratio applies before the scaling: a figure of 40 with a ratio of 0.5 has a unit of 20,
    // which is then scaled.
    return Fonts::mono(Components::scaledSize(size * unitRatio, scale), FontWeight::regular);
}

QFont Design::buttonFont() const
{
    return tracked(Fonts::mono(Components::buttonTextSize, FontWeight::medium),
                   Components::buttonTracking * Components::buttonTextSize);
}

QFont Design::bannerFont(qreal size) const
{
    return Fonts::text(size, FontWeight::regular);
}

QString Design::upper(const QString &text) const
{
    return text.toUpper();
}

QString Design::figureText(const QVariant &value) const
{
    // Only undefined and null show the dash; a value of 0 is a figure and shows as "0".
    return isNone(value) ? QStringLiteral("—") : value.toString();
}

QColor Design::figureColor(const QVariant &color, Scheme scheme) const
{
    if (!isNone(color)) {
        const QColor given = color.value<QColor>();
        // A value that does not convert to a colour, such as a string that names none, ends up
        // with the default ink as well.
        if (given.isValid())
            return given;
    }
    return design::Tokens::ink000().color(toScheme(scheme));
}

qreal Design::figureSpacing(qreal size, qreal scale) const
{
    return Components::monoValueSpacing * Components::scaledSize(size, scale);
}

qreal Design::fitScale(qreal natural, qreal available) const
{
    return Components::fitScale(natural, available);
}

qreal Design::monoFitSize(const QString &text, qreal size, qreal minimumScale, qreal available, int weight) const
{
    // Both bounds are read back from the fonts, so they are the whole pixel sizes that mono()
    // really gives. The min covers a minimumScale above 1, where the loop does not run and the
    // largest size is returned.
    const int largest = mono(size, weight).pixelSize();
    const int smallest = std::min(largest, mono(size * minimumScale, weight).pixelSize());
    // Goes down from the top, so the first fit is the largest. With bounds 20 and 14 it measures
    // 20 to 15; if none fits, 14 is returned without being measured and the text may still be too
    // wide.
    for (int pixels = largest; pixels > smallest; --pixels)
        if (QFontMetricsF(mono(pixels, weight)).horizontalAdvance(text) <= available)
            return pixels;
    return smallest;
}

QColor Design::chipForeground(Tone tone, Scheme scheme) const
{
    return design::Chip::foreground(toTone(tone), toScheme(scheme));
}

QColor Design::chipFill(Tone tone, Scheme scheme) const
{
    return design::Chip::fill(toTone(tone), toScheme(scheme));
}

qreal Design::chipHorizontalPadding(qreal size) const
{
    return design::Chip::padding(size).horizontal;
}

qreal Design::chipVerticalPadding(qreal size) const
{
    return design::Chip::padding(size).vertical;
}

QColor Design::dataAgeColor(const QVariant &ageSeconds, Scheme scheme) const
{
    std::optional<double> age;
    if (!isNone(ageSeconds)) {
        bool ok = false;
        const double value = ageSeconds.toDouble(&ok);
        // An age that is present but not a number becomes NaN, which keeps it distinct from the
        // empty optional of no age: the string "12" gives 12, "abc" gives NaN.
        age = ok ? value : std::numeric_limits<double>::quiet_NaN();
    }
    return design::DataAgeDot::color(age, toScheme(scheme));
}

QColor Design::bannerAccent(Tone tone, Scheme scheme) const
{
    return design::Banner::accent(toTone(tone), toScheme(scheme));
}

QColor Design::segmentFill(bool chosen, Scheme scheme) const
{
    return design::Segment::fill(chosen, toScheme(scheme));
}

QColor Design::segmentBorder(bool chosen, Scheme scheme) const
{
    return design::Segment::border(chosen, toScheme(scheme));
}

QColor Design::segmentText(bool chosen, Scheme scheme) const
{
    return design::Segment::text(chosen, toScheme(scheme));
}

QColor Design::segmentWell(Scheme scheme) const { return design::Segment::well(toScheme(scheme)); }
QColor Design::segmentWellBorder(Scheme scheme) const { return design::Segment::wellBorder(toScheme(scheme)); }
QFont Design::segmentFont() const { return Fonts::text(design::Segment::textSize, FontWeight::medium); }

QColor Design::focusRingColor(Scheme scheme) const { return design::FocusRing::color(toScheme(scheme)); }

bool Design::focusRingShown(bool activeFocus, int reason) const
{
    // QML passes the focus reason as a plain number; the cast does not check its range.
    return design::FocusRing::shown(activeFocus, static_cast<Qt::FocusReason>(reason));
}

// These measures back CONSTANT properties, which have no change signal, so a value that varied
// while the application runs would leave QML bindings stale.
qreal Design::cardRadius() { return Components::cardRadius(); }
qreal Design::controlRadius() { return Components::controlRadius(); }
qreal Design::cardPadding() { return Components::cardPadding; }
qreal Design::buttonPadding() { return Components::buttonPadding; }
qreal Design::buttonMinHeight() { return Components::buttonMinHeight; }
qreal Design::disabledOpacity() { return Components::disabledOpacity; }
qreal Design::bannerPadding() { return Components::bannerPadding; }
qreal Design::bannerSpacing() { return Components::bannerSpacing; }
qreal Design::strokeWidth() { return Components::strokeWidth; }
qreal Design::unitRatio() { return Components::unitRatio; }
qreal Design::segmentHeight() { return design::Segment::height; }
qreal Design::segmentPadding() { return design::Segment::padding; }
qreal Design::segmentInset() { return design::Segment::inset; }
qreal Design::focusRingWidth() { return design::FocusRing::width; }
qreal Design::focusRingOutset() { return design::FocusRing::outset; }

} // namespace taldo::app
