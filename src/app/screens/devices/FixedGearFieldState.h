#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "core/blecodec/FixedGear.h"

#include <optional>

namespace taldo::app {

// The editing state of the fixed-gear field. It takes the gear it is given
// once, when the field is built; edits mark it dirty and commits (Return,
// loss of focus, a preset, a cog, the remove button, the field leaving the
// screen) parse the chainring and, when the gear differs from the one last
// saved, emit save(). Typing alone never commits. Main thread.
class FixedGearFieldState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    // The gear at construction: { chainring, cog } or undefined; read once.
    Q_PROPERTY(QVariant gear READ gear WRITE setGear NOTIFY gearChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(int cog READ cog NOTIFY cogChanged)
    Q_PROPERTY(bool invalid READ invalid NOTIFY invalidChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY storedChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(QVariantList cogs READ cogs CONSTANT)
    // The field's words: title, chainring, chainringAccessible, presets,
    // presetsAccessible, cog, remove, removeAccessible, invalid.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit FixedGearFieldState(QObject *parent = nullptr);
    ~FixedGearFieldState() override;

    QVariant gear() const { return m_gear; }
    void setGear(const QVariant &gear);
    QString text() const { return m_text; }
    int cog() const { return static_cast<int>(m_cog); }
    bool invalid() const { return m_invalid; }
    bool canRemove() const { return m_stored.has_value(); }
    QVariantList presets() const;
    QVariantList cogs() const;
    static QVariantMap texts();
    const std::optional<core::blecodec::FixedGear> &stored() const { return m_stored; }

    // Sets up the state from a gear; the QML field does it once, when built.
    void start(std::optional<core::blecodec::FixedGear> gear);

    Q_INVOKABLE void edit(const QString &text);
    Q_INVOKABLE void returnPressed() { commit(); }
    Q_INVOKABLE void focusChanged(bool focused);
    Q_INVOKABLE void choosePreset(int chainring);
    Q_INVOKABLE void chooseCog(int cog);
    Q_INVOKABLE void remove();
    // The field leaves the screen: commits, and goes back to the saved gear
    // when the text still does not parse.
    Q_INVOKABLE void leave();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void gearChanged();
    void textChanged();
    void cogChanged();
    void invalidChanged();
    void storedChanged();
    // A new gear to keep: { chainring, cog }, or undefined to remove it.
    void save(const QVariant &gear);

private:
    void commit();
    void revert();
    void setText(QString text);
    void setCog(std::int64_t cog);
    void setInvalid(bool invalid);

    QVariant m_gear;
    bool m_started = false;
    std::optional<core::blecodec::FixedGear> m_stored;
    QString m_text;
    std::int64_t m_cog = 14;
    bool m_invalid = false;
    bool m_dirty = false;
    bool m_left = false;
};

} // namespace taldo::app
