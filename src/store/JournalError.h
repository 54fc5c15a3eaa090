#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace taldo::store {

// The journal writer's own failures.
class JournalError : public std::runtime_error {
public:
    enum class Kind { cannotCreate, closed };

    static JournalError cannotCreate(std::string path)
    {
        return JournalError(Kind::cannotCreate, "No se puede crear el diario del recorrido: " + path, std::move(path));
    }
    static JournalError closed() { return JournalError(Kind::closed, "El diario del recorrido ya está cerrado", {}); }

    Kind kind() const { return m_kind; }
    // The journal's path, for cannotCreate.
    const std::string &path() const { return m_path; }

private:
    JournalError(Kind kind, const std::string &message, std::string path)
        : std::runtime_error(message), m_kind(kind), m_path(std::move(path))
    {
    }
    Kind m_kind;
    std::string m_path;
};

// A close whose last write or sync failed. The writer is closed all the same;
// the lines that never reached the file are handed back here so that the
// caller can report them instead of losing them unseen.
class JournalCloseError : public std::runtime_error {
public:
    JournalCloseError(std::exception_ptr cause, std::vector<std::string> unwrittenLines, const std::string &causeText)
        : std::runtime_error(describe(unwrittenLines.size(), causeText)), m_cause(std::move(cause)),
          m_unwrittenLines(std::move(unwrittenLines))
    {
    }
    // The write or sync error.
    const std::exception_ptr &cause() const { return m_cause; }
    // The complete lines (with their line feeds) that are not in the file; a
    // line of which only the end is missing counts as one.
    const std::vector<std::string> &unwrittenLines() const { return m_unwrittenLines; }

private:
    static std::string describe(std::size_t count, const std::string &causeText)
    {
        return "El diario del recorrido se cerró sin escribir " + std::to_string(count) + " línea(s): " + causeText;
    }
    std::exception_ptr m_cause;
    std::vector<std::string> m_unwrittenLines;
};

} // namespace taldo::store
