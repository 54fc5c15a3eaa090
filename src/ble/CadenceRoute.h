/*
 * Defines the possible sources of the trainer's cadence and a text name for each.
 */
#pragma once

#include "core/support/Record.h"

#include <array>
#include <string_view>
#include <utility>

namespace taldo::ble {

// Where the trainer slot's cadence comes from.
enum class CadenceRoute { ftms, cps, csc, undeclared, gear, none };

// The unnamed parameter only selects the overload by its type. A new enumerator needs a pair here
// as well; the compiler does not check that the table is complete.
constexpr auto enumNames(CadenceRoute)
{
    using R = CadenceRoute;
    return std::array{std::pair{R::ftms, std::string_view("ftms")},
                      std::pair{R::cps, std::string_view("cps")},
                      std::pair{R::csc, std::string_view("csc")},
                      std::pair{R::undeclared, std::string_view("undeclared")},
                      std::pair{R::gear, std::string_view("gear")},
                      std::pair{R::none, std::string_view("none")}};
}

} // namespace taldo::ble
