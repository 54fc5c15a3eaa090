#pragma once

#include <QString>

#include <string_view>

namespace taldo::app {

// A UTF-8 text of the models as the QString a view shows.
inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace taldo::app
