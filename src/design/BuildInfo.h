#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace taldo::design {

// What the running program is: version, build number, source commit and the
// fingerprint of the API contract it was built against. Each value is
// computed once, on first use from any thread, and never changes.
class BuildInfo {
public:
    BuildInfo() = delete;

    static const std::string &version();       // the project's version, else "dev"
    static const std::string &build();         // the build number, else "0"
    static const std::string &commit();        // the short commit, else see commitFrom
    static const std::string &contractHash();  // SHA-256 hex of the contract file, else ""

    struct Values {
        std::string version;
        std::string build;
        std::string commit;
        bool operator==(const Values &) const = default;
    };

    // The three texts from what the build recorded (empty when it recorded
    // nothing). The commit is the recorded one when not empty, else what
    // follows the first "+" of the version when not empty, else "unknown".
    static Values fromRecorded(std::string_view version, std::string_view build, std::string_view commit);

    // Where the contract file is looked for: the embedded ":/openapi.json",
    // then "upstream/schema/openapi.json" of the source tree when it is found.
    static std::vector<QString> contractCandidates();

    // Lower-case hex SHA-256 of the first candidate that can be read, or ""
    // when none can.
    static std::string contractHashOf(const std::vector<QString> &candidates);
};

} // namespace taldo::design
