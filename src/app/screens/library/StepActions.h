#pragma once

#include <functional>
#include <optional>

namespace taldo::app {

// The row operations a step form offers. An absent one is not offered for
// that row at that moment and its button is disabled. Callbacks run on the
// main thread.
struct StepActions {
    using Action = std::function<void()>;

    std::optional<Action> moveUp;
    std::optional<Action> moveDown;
    std::optional<Action> duplicate;
    std::optional<Action> delete_;
};

} // namespace taldo::app
