// Test helpers for files and the environment: a private temporary folder, a
// private home folder, and environment variables set for a scope. Each puts
// everything back when it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qxtest {

// A fresh folder of its own under the system temp folder, removed afterwards
// (also when a test took write permission away inside it).
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // The names of the files in the folder, to catch leftovers.
    std::vector<std::string> Files() const;

private:
    std::filesystem::path path_;
};

class ScopedEnv {
public:
    // Sets `name` to `value`, or unsets it when `value` is null.
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// HOME and XDG_CONFIG_HOME pointing into a private, empty folder.
class TempHome {
public:
    TempHome();
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path config() const { return folder_.path() / ".config"; }

private:
    TempFolder folder_;
    ScopedEnv home_;
    ScopedEnv config_;
};

std::string ReadBytes(const std::filesystem::path& file);
// Creates the parent folders when needed.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace qxtest
