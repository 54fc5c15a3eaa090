#pragma once

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace taldo::app {

// The files a panel lists; no extensions: every file.
struct FileFilter {
    std::string name;
    // File-name extensions without the dot, matched in any letter case.
    std::vector<std::string> extensions;

    // A glob per extension that matches it in any letter case, for panels
    // whose globs see case: "*.[zZ][wW][oO]".
    std::vector<std::string> anyCaseGlobs() const
    {
        std::vector<std::string> globs;
        for (const auto &extension : extensions) {
            std::string glob = "*.";
            for (const char c : extension) {
                const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                if (lower == upper)
                    glob += c;
                else
                    glob += std::string{'[', lower, upper, ']'};
            }
            globs.push_back(std::move(glob));
        }
        return globs;
    }
    friend bool operator==(const FileFilter &, const FileFilter &) = default;
};

// What a save panel asks: its title, its button, the name it proposes and
// the files it lists.
struct SavePanel {
    std::string title;
    std::string button;
    std::string proposedName;
    FileFilter filter{};
    friend bool operator==(const SavePanel &, const SavePanel &) = default;
};

// What an open panel asks: one existing file, never a folder.
struct OpenPanel {
    std::string title;
    std::string button;
    FileFilter filter{};
    friend bool operator==(const OpenPanel &, const OpenPanel &) = default;
};

// How a panel ended: the chosen file; neither a file nor an error when the
// athlete cancelled; or, when no panel could be shown, the complete Spanish
// text that says so.
struct FileChoice {
    std::optional<std::filesystem::path> path;
    std::optional<std::string> error;
    friend bool operator==(const FileChoice &, const FileChoice &) = default;
};

// A panel as the application's environment gives it.
using ChooseFile = std::function<QCoro::Task<FileChoice>(SavePanel panel)>;
using OpenFile = std::function<QCoro::Task<FileChoice>(OpenPanel panel)>;

// The panels for opening and saving one file. Main thread; each call
// returns when the athlete has closed the panel, or as soon as it is known
// that none can be shown.
class FileChooser {
public:
    using Choice = FileChoice;

    virtual ~FileChooser() = default;
    virtual QCoro::Task<Choice> open(OpenPanel panel) = 0;
    virtual QCoro::Task<Choice> save(SavePanel panel) = 0;
};

} // namespace taldo::app
