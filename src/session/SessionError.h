#pragma once

#include <stdexcept>
#include <string>

namespace taldo::session {

// The ride session's own failures. what() is the plain form the session
// shows as its storage error, for example `storage("disk full")` or
// `fitVerificationFailed(path: "/x/R.fit")`; the ride screen words it.
class SessionError : public std::runtime_error {
public:
    enum class Kind { fitVerificationFailed, storage, notActive };

    static SessionError fitVerificationFailed(const std::string &path)
    {
        return {Kind::fitVerificationFailed, "fitVerificationFailed(path: \"" + path + "\")", path};
    }
    static SessionError storage(const std::string &text) { return {Kind::storage, "storage(\"" + text + "\")", text}; }
    static SessionError notActive() { return {Kind::notActive, "notActive", {}}; }

    Kind kind() const { return m_kind; }
    // The path of fitVerificationFailed, the text of storage.
    const std::string &argument() const { return m_argument; }

    friend bool operator==(const SessionError &a, const SessionError &b)
    {
        return a.m_kind == b.m_kind && a.m_argument == b.m_argument;
    }

private:
    SessionError(Kind kind, const std::string &text, std::string argument)
        : std::runtime_error(text), m_kind(kind), m_argument(std::move(argument))
    {
    }
    Kind m_kind;
    std::string m_argument;
};

} // namespace taldo::session
