/*
 * Edits the room temperature and hands the typed text to a committer that answers later. A commit
 * runs as a detached coroutine on a copy of the text, then sets the invalid flag from the answer
 * and rewrites an accepted number in its standard form. The stored value itself arrives only
 * through setValue().
 */
#include "app/screens/devices/RoomTempFieldState.h"

#include "app/screens/devices/RoomTempCommitter.h"
#include "app/screens/devices/RoomTempField.h"
#include "runtime/LogCategories.h"
#include "runtime/Tasks.h"
#include "session/DevicePanel.h"

namespace taldo::app {

namespace {

std::optional<double> celsiusOf(const QVariant &value)
{
    bool ok = false;
    const double c = value.toDouble(&ok);
    return value.isValid() && !value.isNull() && ok ? std::optional<double>(c) : std::nullopt;
}

} // namespace

RoomTempFieldState::RoomTempFieldState(QObject *parent) : QObject(parent) {}

RoomTempFieldState::~RoomTempFieldState() = default;

QVariantMap RoomTempFieldState::texts()
{
    const auto qs = [](std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); };
    return {{QStringLiteral("label"), qs(RoomTempField::label)},
            {QStringLiteral("accessible"), qs(RoomTempField::accessibleLabel)},
            {QStringLiteral("invalid"), qs(RoomTempField::invalidMessage)}};
}

void RoomTempFieldState::setValue(const QVariant &value)
{
    // Values are compared as numbers, so 21 and 21.0 are the same; the validity check still tells
    // undefined from null.
    if (celsiusOf(value) == celsiusOf(m_value) && value.isValid() == m_value.isValid())
        return;
    m_value = value;
    emit valueChanged();
    // A new value arriving while the user types must not overwrite the text.
    if (!m_focused)
        show();
}

void RoomTempFieldState::setCommitter(QObject *committer)
{
    if (committer == m_committer)
        return;
    m_committer = committer;
    emit committerChanged();
}

void RoomTempFieldState::show() { setText(QString::fromStdString(RoomTempField::shown(celsiusOf(m_value)))); }

void RoomTempFieldState::setText(QString text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    emit textChanged();
}

void RoomTempFieldState::setInvalid(bool invalid)
{
    if (invalid == m_invalid)
        return;
    m_invalid = invalid;
    emit invalidChanged();
}

void RoomTempFieldState::edit(const QString &text)
{
    if (text == m_text)
        return;
    setText(text);
    m_dirty = true;
}

void RoomTempFieldState::focusChanged(bool focused)
{
    m_focused = focused;
    if (!focused)
        commit();
}

void RoomTempFieldState::commit()
{
    if (!m_dirty)
        return;
    // Cleared before the coroutine starts, so Return, loss of focus and leave() in a row send one
    // edit once.
    m_dirty = false;
    auto *committer = dynamic_cast<RoomTempCommitter *>(m_committer.data());
    if (!committer)
        return;
    // The QPointers turn null if the field or the committer is destroyed, and the copied text
    // stays the one committed whatever is typed meanwhile.
    runtime::detach(
        [self = QPointer(this), committer = QPointer(m_committer), text = m_text.toStdString()]() -> QCoro::Task<void> {
            auto *target = dynamic_cast<RoomTempCommitter *>(committer.data());
            if (!target)
                co_return;
            const bool accepted = co_await target->commitRoomTemp(text);
            // The field can be destroyed during the wait, so it is checked again before use.
            if (!self)
                co_return;
            self->setInvalid(!accepted);
            const auto parsed = session::DevicePanel::parseRoomTemp(text);
            // The committer answers only yes or no, so the text is parsed again here to get the
            // number to format.
            if (accepted && parsed.kind == session::DevicePanel::RoomTempInput::Kind::value)
                self->setText(QString::fromStdString(RoomTempField::shown(parsed.celsius)));
        },
        "room temperature commit");
}

} // namespace taldo::app
