#pragma once

#include <stdexcept>
#include <string>

namespace taldo::ble {

// An error the Bluetooth stack reported, passed through unchanged: the
// stack's own name for it and its text.
class PlatformError : public std::runtime_error {
public:
    PlatformError(std::string name, std::string text)
        : std::runtime_error(name + ": " + text), m_name(std::move(name)), m_text(std::move(text))
    {
    }

    const std::string &name() const { return m_name; }
    const std::string &text() const { return m_text; }

    friend bool operator==(const PlatformError &a, const PlatformError &b)
    {
        return a.m_name == b.m_name && a.m_text == b.m_text;
    }

private:
    std::string m_name;
    std::string m_text;
};

} // namespace taldo::ble
