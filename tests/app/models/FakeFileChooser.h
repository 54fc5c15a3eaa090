#pragma once

#include "app/support/FileChooser.h"

#include <deque>
#include <vector>

namespace taldo::app::test {

// Answers the panels as the test tells it: the next path, a cancel when none
// is left, or the failure when one is set.
class FakeFileChooser final : public FileChooser {
public:
    QCoro::Task<Choice> open(OpenPanel panel) override
    {
        opened.push_back(std::move(panel));
        co_return next();
    }
    QCoro::Task<Choice> save(SavePanel panel) override
    {
        saved.push_back(std::move(panel));
        co_return next();
    }
    // The environment's panels, answered by this chooser.
    ChooseFile chooseFile()
    {
        return [this](SavePanel panel) { return save(std::move(panel)); };
    }
    OpenFile openFile()
    {
        return [this](OpenPanel panel) { return open(std::move(panel)); };
    }

    std::deque<std::filesystem::path> answers;
    std::optional<std::string> failure;
    std::vector<OpenPanel> opened;
    std::vector<SavePanel> saved;

private:
    Choice next()
    {
        if (failure)
            return {std::nullopt, failure};
        if (answers.empty())
            return {};
        auto path = answers.front();
        answers.pop_front();
        return {path, std::nullopt};
    }
};

} // namespace taldo::app::test
