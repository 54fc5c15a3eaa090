#pragma once

// The models' values as the Qt values a view binds to.

#include "app/support/ChipText.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app {

// A UTF-8 text of the models as the QString a view shows.
inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A text that may be absent: null for the view when it is.
inline QVariant optionalText(const std::optional<std::string> &text) { return text ? QVariant(qs(*text)) : QVariant(); }

inline QStringList texts(const std::vector<std::string> &list)
{
    QStringList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const auto &text : list)
        out.push_back(qs(text));
    return out;
}

// A chip as the shared chip component takes it: {text, tone}.
inline QVariantMap chip(const ChipText &chip) { return {{"text", qs(chip.text)}, {"tone", static_cast<int>(chip.tone)}}; }

inline QVariantList chips(const std::vector<ChipText> &list)
{
    QVariantList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const auto &c : list)
        out.push_back(chip(c));
    return out;
}

} // namespace taldo::app
