/*
 * Gives tests a private temporary folder, environment variables set for one scope, and a temporary
 * home built from both, plus whole-file reads and writes. TempHome's members are built in the
 * order they are declared, so the folder exists before HOME and XDG_CONFIG_HOME point into it.
 * They end in reverse order, so both variables are restored before the folder is removed.
 */
#include "support/temp_folder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qxtest {

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "qx-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder. No test can run without it, so
    // a failure aborts.
    if (!::mkdtemp(pattern.data()))
        std::abort();
    path_ = pattern;
    // Tests that act as another user must be able to reach their files.
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Tests take write permission away; give it back so that it can go.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

std::vector<std::string> TempFolder::Files() const
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    return names;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name)
{
    // A variable that was set, even to an empty value, is kept and restored at the end. One that
    // was unset is unset again.
    if (const char* old = std::getenv(name))
        old_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

TempHome::TempHome()
    : home_("HOME", folder_.path().c_str()), config_("XDG_CONFIG_HOME", (folder_.path() / ".config").c_str())
{
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::error_code ec;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qxtest
