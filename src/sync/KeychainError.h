#pragma once

#include <stdexcept>
#include <string>

namespace taldo::sync {

// A failure of the system keychain. `status` is the keychain library's error
// code; `text` its message, or "unknown". Two errors are equal when their
// statuses are. The text form is "KeychainError(<status>: <text>)".
class KeychainError : public std::runtime_error {
public:
    KeychainError(int status, std::string text);

    int status() const { return m_status; }
    const std::string &text() const { return m_text; }

    friend bool operator==(const KeychainError &a, const KeychainError &b) { return a.m_status == b.m_status; }

private:
    int m_status;
    std::string m_text;
};

} // namespace taldo::sync
