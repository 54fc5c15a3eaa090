#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace taldo::app {

// The text with its first character upper-cased and the rest unchanged, for
// messages that start a sentence of their own ("el entrenamiento necesita
// un nombre" → "El entrenamiento necesita un nombre").
inline std::string sentenceStart(std::string_view text)
{
    const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (all.isEmpty())
        return {};
    const qsizetype first = all.at(0).isHighSurrogate() && all.size() > 1 ? 2 : 1;
    return (all.left(first).toUpper() + all.mid(first)).toStdString();
}

} // namespace taldo::app
