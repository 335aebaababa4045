#include "platform/small_file.h"
#include "platform/file_descriptor_linux.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

SmallFileRead Fail(SmallFileRead result, int number, int* error)
{
    if (error)
        *error = number;
    return result;
}

}  // namespace

SmallFileRead ReadSmallFile(const std::filesystem::path& file, size_t max_bytes, std::string& bytes, int* error)
{
    bytes.clear();
    // Non-blocking, so that a FIFO without a writer is refused at once
    // instead of holding the caller until someone writes.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int number = errno;
        if (number == ENOENT || number == ENOTDIR)
            return Fail(SmallFileRead::Missing, number, error);
        return Fail(SmallFileRead::Failed, number, error);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return Fail(SmallFileRead::Failed, errno, error);
    if (!S_ISREG(info.st_mode))
        return SmallFileRead::NotAFile;
    if (info.st_size < 0 || static_cast<uintmax_t>(info.st_size) > max_bytes)
        return SmallFileRead::TooLarge;
    // The size may change while reading: the bound holds for what is read,
    // and one byte more than the bound tells that it was passed.
    const size_t limit = max_bytes + 1;
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used == limit)
                break;
            bytes.resize(std::min(limit, std::max<size_t>(2 * used, 4096)));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int number = errno;
            bytes.clear();
            return Fail(SmallFileRead::Failed, number, error);
        }
        if (got == 0)
            break;
        used += static_cast<size_t>(got);
    }
    if (used > max_bytes) {
        bytes.clear();
        return SmallFileRead::TooLarge;
    }
    bytes.resize(used);
    return SmallFileRead::Read;
}
