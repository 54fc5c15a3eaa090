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

// A panel as the application's environment gives it: the chosen file, none
// when the athlete cancels.
using ChooseFile = std::function<QCoro::Task<std::optional<std::filesystem::path>>(SavePanel panel)>;
using OpenFile = std::function<QCoro::Task<std::optional<std::filesystem::path>>(OpenPanel panel)>;

// The panels for opening and saving one file. Main thread; each call
// returns when the athlete has closed the panel.
class FileChooser {
public:
    // The chosen file, nothing when the panel was cancelled, or why no
    // panel could be shown.
    struct Choice {
        std::optional<std::filesystem::path> path;
        std::optional<std::string> error;
    };

    virtual ~FileChooser() = default;
    virtual QCoro::Task<Choice> open(OpenPanel panel) = 0;
    virtual QCoro::Task<Choice> save(SavePanel panel) = 0;

    // The chosen file of a panel; a panel that could not be shown (already
    // logged) chooses nothing.
    static QCoro::Task<std::optional<std::filesystem::path>> pathOf(QCoro::Task<Choice> asking)
    {
        const Choice choice = co_await std::move(asking);
        co_return choice.path;
    }
};

} // namespace taldo::app
