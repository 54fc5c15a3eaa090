#pragma once

#include "runtime/Tasks.h"

#include <gtest/gtest.h>

#include <exception>
#include <utility>

namespace taldo::test {

// Awaits `task` and returns the Error it ended with; fails the test when it
// ends otherwise (with a value, or another error).
template <class Error, class Task>
Error failureOf(Task &&task)
{
    try {
        runtime::syncWait(std::forward<Task>(task));
    } catch (const Error &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "another error: " << e.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}

} // namespace taldo::test
