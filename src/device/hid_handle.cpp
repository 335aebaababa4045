/*
 * Up to kMaxKept notification reports are kept here in arrival order, and the oldest is dropped
 * when the queue is full. TakeNotification hands out the oldest one and returns false when none is
 * kept.
 */
#include "device/hid_handle.h"

HidHandle::HidHandle(std::unique_ptr<HidDevice> device, std::string path)
    : device_(std::move(device)), path_(std::move(path))
{
}

void HidHandle::KeepNotification(std::span<const uint8_t> report)
{
    if (kept_.size() == kMaxKept)
        kept_.pop_front();
    kept_.emplace_back(report.begin(), report.end());
}

bool HidHandle::TakeNotification(std::vector<uint8_t>& report)
{
    if (kept_.empty())
        return false;
    report = std::move(kept_.front());
    kept_.pop_front();
    return true;
}
