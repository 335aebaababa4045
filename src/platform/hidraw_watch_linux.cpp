#include "platform/hidraw_watch.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The largest report hidraw hands out; a shorter read would cut it.
constexpr size_t kMaxReport = 4096;
// Reads per Clear at most: the kernel keeps at most 64 reports per descriptor.
constexpr int kMaxDropped = 64;

}  // namespace

HidrawWatch::HidrawWatch(const std::string& node) : fd_(::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}

HidrawWatch::~HidrawWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void HidrawWatch::Clear()
{
    std::array<unsigned char, kMaxReport> sink;
    for (int i = 0; i < kMaxDropped && fd_ >= 0; ++i) {
        if (::read(fd_, sink.data(), sink.size()) <= 0)
            return;
    }
}
