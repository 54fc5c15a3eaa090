/*
 * Maps stored text to a route, with home covering both absent and unknown names.
 */
#include "app/support/Route.h"

#include "core/support/Record.h"

namespace taldo::app {

Route startRoute(std::optional<std::string_view> stored)
{
    if (!stored)
        return Route::home;
    return core::parseEnum<Route>(*stored).value_or(Route::home);
}

} // namespace taldo::app
