#pragma once

#include "api/Problem.h"

#include <string>

namespace taldo::app {

// The text a screen shows for a failed server call: the no-answer text when
// nothing came back (whatever detail the problem carries), else the server's
// detail, or its title without one.
inline std::string problemText(const api::Problem &problem)
{
    if (problem.status == 0)
        return "Sin conexión. Inténtalo de nuevo.";
    return problem.detail.value_or(problem.title);
}

} // namespace taldo::app
