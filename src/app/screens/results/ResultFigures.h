#pragma once

// The figures of the results and tests cards. A value that is absent or not
// finite gives no text, which the cards show as "—".

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taldo::app::figures {

// Rounded to a whole number, halves away from zero, without grouping;
// beyond the 64-bit range the value saturates.
std::optional<std::string> whole(std::optional<double> value);

// printf "%.<decimals>f" with a decimal point.
std::optional<std::string> fixed(std::optional<double> value, int decimals);

// `text` or "—".
std::string orDash(const std::optional<std::string> &text);

// The failure texts stored under `keys`, in the order of the keys.
std::vector<std::string> problems(const std::map<std::string, std::string> &byKey,
                                  std::initializer_list<std::string_view> keys);

} // namespace taldo::app::figures
