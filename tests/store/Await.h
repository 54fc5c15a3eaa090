#pragma once

#include "runtime/Tasks.h"

#include <QCoro/QCoroTask>

namespace taldo::store::testing {

// Runs a store task to its end on this thread's event loop and gives its
// result or rethrows its error.
template <class T>
T await(QCoro::Task<T> &&task)
{
    return runtime::syncWait(std::move(task));
}

} // namespace taldo::store::testing
