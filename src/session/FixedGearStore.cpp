/*
 * Keeps a map from device id to fixed gear as JSON bytes under one settings key. Nothing is
 * cached: each read parses the stored bytes again, and each write reads the whole map, changes one
 * entry and stores it all.
 */
#include "session/FixedGearStore.h"

#include "core/support/Record.h"
#include "core/support/RecordCoding.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace taldo::session {

namespace json = core::json;
using core::blecodec::FixedGear;

namespace {

QString settingsKey() { return QString::fromUtf8(FixedGearStore::key.data(), static_cast<qsizetype>(FixedGearStore::key.size())); }

} // namespace

std::map<std::string, FixedGear> FixedGearStore::all() const
{
    std::map<std::string, FixedGear> out;
    const auto stored = m_defaults.value(settingsKey());
    // A missing key or a value of another type reads as no gears.
    if (stored.typeId() != QMetaType::QByteArray)
        return out;
    const auto bytes = stored.toByteArray();
    json::Json object;
    try {
        object = json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    } catch (const json::DecodeError &) {
        return out;
    }
    if (!object.is_object())
        return out;
    for (const auto &[id, value] : object.items()) {
        try {
            // decode throws before anything is inserted, so one bad member leaves the others in
            // place.
            out.insert_or_assign(id, json::decode<FixedGear>(value));
        } catch (const json::DecodeError &) {
            // A member that is no valid gear is left out on its own.
        }
    }
    return out;
}

std::optional<FixedGear> FixedGearStore::gear(const std::string &deviceId) const
{
    const auto gears = all();
    const auto it = gears.find(deviceId);
    if (it == gears.end())
        return std::nullopt;
    return it->second;
}

void FixedGearStore::set(const std::optional<FixedGear> &gear, const std::string &deviceId)
{
    auto gears = all();
    if (gear)
        gears.insert_or_assign(deviceId, *gear);
    else
        gears.erase(deviceId);
    std::string text;
    try {
        text = json::encodeText(gears);
    } catch (const std::exception &) {
        // When encoding fails, the stored value stays as it was.
        return;
    }
    // The value must be stored as a QByteArray, the one type all() accepts.
    m_defaults.setValue(settingsKey(), QByteArray::fromStdString(text));
}

} // namespace taldo::session
