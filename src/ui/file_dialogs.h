// Asking the user for a file to read or write, or for a folder: one small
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
    // a file that exists is replaced. Empty when cancelled. The path is the
    // one chosen: no extension is added.
    virtual std::filesystem::path AskSaveFile(MWindow* owner, const std::string& filter,
                                              const std::filesystem::path& start) = 0;
    // An existing file to read, with one filter; empty when cancelled.
    virtual std::filesystem::path AskOpenFile(MWindow* owner, const std::string& filter,
                                              const std::filesystem::path& start) = 0;
    // A folder, the dialog titled `title`; empty when cancelled.
    virtual std::filesystem::path AskFolder(MWindow* owner, const std::string& title,
                                            const std::filesystem::path& start) = 0;
};

// Qt's file dialogs, modal over `owner`.
class QtFileDialogs : public FileDialogs {
public:
    std::filesystem::path AskSaveFile(MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override;
    std::filesystem::path AskOpenFile(MWindow* owner, const std::string& filter,
                                      const std::filesystem::path& start) override;
    std::filesystem::path AskFolder(MWindow* owner, const std::string& title,
                                    const std::filesystem::path& start) override;
};

}  // namespace ORMUI
