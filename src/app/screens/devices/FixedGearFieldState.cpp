/*
 * Carries a fixed gear from typed text to saved value. The gear given as a property is read once
 * by start(), which fills the text, the cog and the last saved gear. Edits and choices then change
 * the text or the cog and raise a dirty flag, and commit() parses the two together. A result that
 * differs from the last saved gear replaces it and goes out through save(). A text that does not
 * parse only raises the invalid flag, and leave() then puts the saved gear back.
 */
#include "app/screens/devices/FixedGearFieldState.h"

#include "app/screens/devices/FixedGearField.h"
#include "session/DevicePanel.h"

#include <QVariantMap>

namespace taldo::app {

namespace {

// An undefined value converts to an empty map and so means no gear; a missing key reaches make()
// as 0.
std::optional<core::blecodec::FixedGear> gearOf(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return std::nullopt;
    return core::blecodec::FixedGear::make(map.value(QStringLiteral("chainring")).toLongLong(),
                                           map.value(QStringLiteral("cog")).toLongLong());
}

QVariant variantOf(const std::optional<core::blecodec::FixedGear> &gear)
{
    // An invalid QVariant reads as undefined in QML, the form that means no gear.
    if (!gear)
        return {};
    return QVariantMap{{QStringLiteral("chainring"), QVariant::fromValue<qint64>(gear->chainring())},
                       {QStringLiteral("cog"), QVariant::fromValue<qint64>(gear->cog())}};
}

} // namespace

FixedGearFieldState::FixedGearFieldState(QObject *parent) : QObject(parent) {}

FixedGearFieldState::~FixedGearFieldState() = default;

void FixedGearFieldState::setGear(const QVariant &gear)
{
    if (gear == m_gear)
        return;
    m_gear = gear;
    emit gearChanged();
}

QVariantList FixedGearFieldState::presets() const
{
    QVariantList out;
    for (const auto teeth : session::DevicePanel::gearPresets)
        out.append(QVariant::fromValue<qint64>(teeth));
    return out;
}

QVariantList FixedGearFieldState::cogs() const
{
    QVariantList out;
    for (const auto teeth : session::DevicePanel::gearCogs)
        out.append(QVariant::fromValue<qint64>(teeth));
    return out;
}

QVariantMap FixedGearFieldState::texts()
{
    const auto qs = [](std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); };
    return {{QStringLiteral("title"), qs(FixedGearField::title)},
            {QStringLiteral("chainring"), qs(FixedGearField::chainringLabel)},
            {QStringLiteral("chainringAccessible"), qs(FixedGearField::chainringAccessible)},
            {QStringLiteral("presets"), qs(FixedGearField::presetsTitle)},
            {QStringLiteral("presetsAccessible"), qs(FixedGearField::presetsAccessible)},
            {QStringLiteral("cog"), qs(FixedGearField::cogLabel)},
            {QStringLiteral("remove"), qs(FixedGearField::removeTitle)},
            {QStringLiteral("removeAccessible"), qs(FixedGearField::removeAccessible)},
            {QStringLiteral("invalid"), qs(FixedGearField::invalidMessage)}};
}

// QML calls this after setting the initial properties, so m_gear is already in place.
void FixedGearFieldState::componentComplete() { start(gearOf(m_gear)); }

void FixedGearFieldState::start(std::optional<core::blecodec::FixedGear> gear)
{
    if (m_started)
        return;
    m_started = true;
    m_stored = gear;
    setText(QString::fromStdString(FixedGearField::chainringText(gear)));
    setCog(FixedGearField::cogOf(gear));
    emit storedChanged();
}

void FixedGearFieldState::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit textChanged();
}

void FixedGearFieldState::setCog(std::int64_t cog)
{
    if (cog == m_cog)
        return;
    m_cog = cog;
    emit cogChanged();
}

void FixedGearFieldState::setInvalid(bool invalid)
{
    if (invalid == m_invalid)
        return;
    m_invalid = invalid;
    emit invalidChanged();
}

void FixedGearFieldState::edit(const QString &text)
{
    if (text == m_text)
        return;
    setText(text);
    m_dirty = true;
}

void FixedGearFieldState::focusChanged(bool focused)
{
    if (!focused)
        commit();
}

void FixedGearFieldState::choosePreset(int chainring)
{
    setText(QString::number(chainring));
    // Set even when the preset matches the current text, so that commit() parses the choice.
    m_dirty = true;
    commit();
}

void FixedGearFieldState::chooseCog(int cog)
{
    setCog(cog);
    m_dirty = true;
    commit();
}

void FixedGearFieldState::remove()
{
    setText(QString());
    m_dirty = true;
    commit();
}

void FixedGearFieldState::leave()
{
    if (m_left)
        return;
    m_left = true;
    commit();
    // The flag may also date from an earlier commit that left nothing dirty; the text goes back to
    // the saved gear then too.
    if (m_invalid)
        revert();
}

void FixedGearFieldState::commit()
{
    if (!m_dirty)
        return;
    // Cleared before parsing, so Return followed by loss of focus commits an edit once, even an
    // invalid one.
    m_dirty = false;
    const auto input = session::DevicePanel::parseGear(m_text.toStdString(), m_cog);
    if (input.kind == session::DevicePanel::GearInput::Kind::invalid) {
        setInvalid(true);
        return;
    }
    // Comes before the comparison, so that retyping the saved gear after an invalid text clears
    // the message.
    setInvalid(false);
    if (input.gear == m_stored)
        return;
    // Updated before the signals, so handlers read the new gear and a repeated commit finds no
    // difference.
    m_stored = input.gear;
    emit storedChanged();
    emit save(variantOf(m_stored));
}

void FixedGearFieldState::revert()
{
    setText(QString::fromStdString(FixedGearField::chainringText(m_stored)));
    setCog(FixedGearField::cogOf(m_stored));
    setInvalid(false);
    m_dirty = false;
}

} // namespace taldo::app
