// Asking the user for a file to read or write: one small
// interface the window and its pages call, with Qt's dialogs behind it
// (the desktop's own where Qt has them). Tests hand in their answers.
#pragma once

#include <filesystem>
#include <string>

namespace ORMUI {

class MWindow;

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // A file to write, with one filter such as "Profile (*.xml)"; asks before
    // a file that exists is replaced. A name typed without an extension gets
    // the filter's. `start` is a folder, or a file name to propose in one.
    // Empty when cancelled.
    virtual std::filesystem::path AskSaveFile(MWindow* owner, const std::string& filter,
                                              const std::filesystem::path& start) = 0;
    // An existing file to read, with one filter; empty when cancelled.
    virtual std::filesystem::path AskOpenFile(MWindow* owner, const std::string& filter,
                                              const std::filesystem::path& start) = 0;
};

// Qt's file dialogs, modal over `owner`.
class QtFileDialogs : public FileDialogs {
public:
    std::filesystem::path AskSaveFile(MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override;
    std::filesystem::path AskOpenFile(MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override;
};

}  // namespace ORMUI
