#pragma once

// Qt first: moc reads the C++20 standard headers correctly only after Qt's.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace taldo::app {

class RoomTempCommitter;

// The editing state of the room-temperature field. The text follows `value`
// while the field has no focus; typing marks it dirty, and Return, the loss
// of focus or the field leaving the screen commit the typed text once to
// the committer (a QObject that is a RoomTempCommitter). A refusal shows the
// message; an accepted value comes back formatted. Main thread.
class RoomTempFieldState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored temperature in °C, or undefined.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QObject *committer READ committer WRITE setCommitter NOTIFY committerChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool invalid READ invalid NOTIFY invalidChanged)
    // The field's words: label, accessible, invalid.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit RoomTempFieldState(QObject *parent = nullptr);
    ~RoomTempFieldState() override;

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QObject *committer() const { return m_committer; }
    void setCommitter(QObject *committer);
    QString text() const { return m_text; }
    bool invalid() const { return m_invalid; }
    static QVariantMap texts();

    Q_INVOKABLE void edit(const QString &text);
    Q_INVOKABLE void returnPressed() { commit(); }
    Q_INVOKABLE void focusChanged(bool focused);
    Q_INVOKABLE void leave() { commit(); }

signals:
    void valueChanged();
    void committerChanged();
    void textChanged();
    void invalidChanged();

private:
    void commit();
    void setText(QString text);
    void setInvalid(bool invalid);
    void show();

    QVariant m_value;
    QPointer<QObject> m_committer;
    QString m_text;
    bool m_invalid = false;
    bool m_dirty = false;
    bool m_focused = false;
};

} // namespace taldo::app
