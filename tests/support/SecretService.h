#pragma once

#include <QByteArray>

#include <optional>
#include <string>
#include <sys/types.h>

namespace taldo::test {

// A Secret Service of the test's own: a private session bus and
// gnome-keyring on it with an unlocked login collection, in a temporary home.
// Started once per process on first use, before anything else touches the
// session bus (the keychain libraries keep their first bus connection), and
// ended at exit by ending the bus, which the keyring daemon follows.
//
//   auto &service = test::SecretService::shared();
//   ASSERT_TRUE(service.ok()) << service.error();
class SecretService {
public:
    static SecretService &shared();

    bool ok() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }

    // `secret-tool lookup server <service> user <key>`: what it prints, or
    // nothing when no item matches. The keychain library stores bytes in
    // base64 (attribute type = base64).
    std::optional<QByteArray> lookup(const std::string &service, const std::string &key) const;
    // The attributes of the items, as `secret-tool search --all` prints them.
    QByteArray search(const std::string &service, const std::string &key) const;

    ~SecretService();
    SecretService(const SecretService &) = delete;
    SecretService &operator=(const SecretService &) = delete;

private:
    SecretService();
    void start();

    std::string m_dir;
    pid_t m_bus = -1;
    std::string m_error;
};

} // namespace taldo::test
