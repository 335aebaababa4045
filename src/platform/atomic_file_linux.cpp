#include "platform/atomic_file.h"
#include "platform/file_descriptor_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest file name of the usual Linux file systems, in bytes.
constexpr size_t kMaxFileName = 255;

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Makes the rename itself durable; a failure here loses nothing already written.
void SyncFolder(const std::filesystem::path& folder)
{
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

bool Failed(int* error, int number)
{
    if (error)
        *error = number;
    return false;
}

unsigned PermissionsOf(const std::filesystem::path& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0644;
    return info.st_mode & 07777;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& link, std::string_view contents, unsigned permissions,
                         int* error)
{
    // A file that is not there yet is no link; its status error says only that.
    std::error_code missing;
    const bool is_link = std::filesystem::is_symlink(std::filesystem::symlink_status(link, missing));
    std::error_code ec;
    const std::filesystem::path file = is_link ? std::filesystem::weakly_canonical(link, ec) : link;
    if (ec)
        return Failed(error, ec.value());
    // Only a file is replaced: a device node, a pipe or a socket in its
    // place would be destroyed by the rename.
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return Failed(error, S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
    if (permissions == kKeepPermissions)
        permissions = PermissionsOf(file);
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    // A leading dot and a random ending keep a left-over temporary file out of
    // the way of programs that scan the folder (*.desktop, for instance); the
    // name is cut so that the temporary one fits where the file's own fits.
    std::string base = file.filename().string();
    base.resize(std::min(base.size(), kMaxFileName - std::strlen("..XXXXXX")));
    std::string temp = (folder / ("." + base + ".XXXXXX")).string();
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return Failed(error, errno);
    const bool written = ::fchmod(fd.get(), permissions) == 0 && WriteAll(fd.get(), contents)
                         && ::fsync(fd.get()) == 0 && fd.Close()
                         && ::rename(temp.c_str(), file.c_str()) == 0;
    if (!written) {
        const int number = errno;
        ::unlink(temp.c_str());
        return Failed(error, number);
    }
    SyncFolder(folder);
    return true;
}

NewFileName GiveNewFileItsName(const std::filesystem::path& made, const std::filesystem::path& file)
{
    // A hard link never replaces what is there, unlike a rename.
    const int linked = ::link(made.c_str(), file.c_str());
    const int error = errno;
    ::unlink(made.c_str());
    if (linked == 0) {
        SyncFolder(file.parent_path());
        return NewFileName::Given;
    }
    return error == EEXIST ? NewFileName::Taken : NewFileName::Failed;
}
