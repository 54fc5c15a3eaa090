#pragma once

#include <memory>

namespace taldo::app {

// Counts the operations a screen started that are still running. Copies
// share the count, and it outlives the screen, so whoever closes the
// application (or a test) can let them end first. Main thread.
class OperationCounter {
public:
    // One running operation, for as long as it lives.
    class Operation {
    public:
        explicit Operation(std::shared_ptr<int> count) : m_count(std::move(count)) { ++*m_count; }
        Operation(Operation &&other) noexcept : m_count(std::move(other.m_count)) {}
        Operation &operator=(Operation &&) = delete;
        ~Operation()
        {
            if (m_count)
                --*m_count;
        }

    private:
        std::shared_ptr<int> m_count;
    };

    Operation start() const { return Operation(m_count); }
    std::shared_ptr<const int> count() const { return m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

} // namespace taldo::app
