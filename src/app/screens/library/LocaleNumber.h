#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace taldo::app {

// Number fields show and read numbers in the current locale's format
// (QLocale(), which tests set). Only finite numbers are read: a field keeps
// its value when its text is refused.
class LocaleNumber {
public:
    static QString text(double value);
    static std::optional<double> read(const QString &text);
    static QString wholeText(std::int64_t value);
    static std::optional<std::int64_t> readWhole(const QString &text);
};

} // namespace taldo::app
