#pragma once

#include "core/support/Record.h"

#include <string>

namespace taldo::app {

// The form of the JSON files a person reads in a diagnostics folder: two
// blanks of indent per level, one member or element per line, `"key" : value`,
// keys in ascending byte order (code point order for UTF-8), "/" written
// "\/", text outside ASCII left as UTF-8, empty containers as "[]" and "{}",
// no final line feed. Numbers are written as the value holds them.
std::string prettyJson(const core::json::Json &value);

} // namespace taldo::app
