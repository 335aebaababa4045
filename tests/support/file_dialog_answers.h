// Answers for the program's file dialogs in tests: each question gets the
// next answer given (an empty path is a cancel), and what was asked is kept.
#pragma once

#include "ui/file_dialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace qxtest {

struct AskedDialog {
    std::string kind;  // "save" or "open"
    std::string text;  // the filter
    ORMUI::MWindow* owner = nullptr;
    std::filesystem::path start;
};

class FileDialogAnswers : public ORMUI::FileDialogs {
public:
    // The answer to the next question; without one, the question is cancelled.
    void Answer(std::filesystem::path path) { answers_.push_back(std::move(path)); }
    const std::vector<AskedDialog>& Asked() const { return asked_; }

    std::filesystem::path AskSaveFile(ORMUI::MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override
    {
        return Next({"save", filter, owner, start});
    }
    std::filesystem::path AskOpenFile(ORMUI::MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override
    {
        return Next({"open", filter, owner, start});
    }

private:
    std::filesystem::path Next(AskedDialog asked)
    {
        asked_.push_back(std::move(asked));
        if (answers_.empty())
            return {};
        std::filesystem::path path = std::move(answers_.front());
        answers_.pop_front();
        return path;
    }

    std::deque<std::filesystem::path> answers_;
    std::vector<AskedDialog> asked_;
};

}  // namespace qxtest
