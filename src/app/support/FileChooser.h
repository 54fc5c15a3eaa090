#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The system's panels for opening and saving one file. Main thread; each
// call returns when the athlete has closed the panel. Tests use a fake.
class FileChooser {
public:
    struct Filter {
        std::string name;
        // File-name extensions without the dot, matched in any letter case.
        std::vector<std::string> extensions;
    };
    struct Open {
        std::string title;
        std::string acceptLabel;
        Filter filter;
    };
    struct Save {
        std::string title;
        std::string acceptLabel;
        std::string suggestedName;
        Filter filter;
    };
    // The chosen file, nothing when the panel was cancelled, or why no
    // panel could be shown.
    struct Choice {
        std::optional<std::filesystem::path> path;
        std::optional<std::string> error;
    };

    virtual ~FileChooser() = default;
    // One existing file; folders cannot be chosen.
    virtual QCoro::Task<Choice> open(Open request) = 0;
    virtual QCoro::Task<Choice> save(Save request) = 0;
};

} // namespace taldo::app
