#pragma once

// The error of every workout reader, validator, compiler and importer: a
// Spanish message and, when it is about a line of workout text, that line.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace taldo::core {

class StructureError : public std::exception {
public:
    explicit StructureError(std::string message, std::optional<std::int64_t> line = std::nullopt)
        : m_message(std::move(message)), m_line(line)
    {
        refresh();
    }

    const std::string &message() const { return m_message; }
    std::optional<std::int64_t> line() const { return m_line; }
    void setLine(std::optional<std::int64_t> line)
    {
        m_line = line;
        refresh();
    }

    // "línea 12: <message>" with a line, the message alone without.
    const std::string &text() const { return m_text; }
    const char *what() const noexcept override { return m_text.c_str(); }

    friend bool operator==(const StructureError &a, const StructureError &b)
    {
        return a.m_message == b.m_message && a.m_line == b.m_line;
    }

private:
    void refresh() { m_text = m_line ? "línea " + std::to_string(*m_line) + ": " + m_message : m_message; }

    std::string m_message;
    std::optional<std::int64_t> m_line;
    std::string m_text;
};

} // namespace taldo::core
