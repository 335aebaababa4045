// Helpers for the worker tests: a window stand-in that records what the worker
// tells it, a text output that records what would be typed, and a worker on
// a real store and a virtual mouse.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "worker/device_worker.h"
#include "platform/text_output.h"
#include "support/mouse_rig.h"
#include "support/test_store.h"

namespace worker_test {

struct Finished {
    int id = 0;
    int code = 0;
    TaskResult result = TaskResult::Succeeded;
};

// What the window would have been asked to show, in order. Any thread.
class RecordingObserver : public WorkerObserver {
public:
    explicit RecordingObserver(Clock& clock) : clock_(clock) {}

    void DeviceLookChanged(const DeviceLook& look) override
    {
        std::lock_guard lock(mutex_);
        looks_.push_back(look);
        look_times_.push_back(clock_.NowMs());
    }
    void ReloadPages(int profile) override { Add(reloads_, profile); }
    void ShowVersionTexts(const std::string& device, const std::string& receiver) override
    {
        std::lock_guard lock(mutex_);
        versions_.emplace_back(device, receiver);
    }
    void ShowBattery(int level, int state) override
    {
        std::lock_guard lock(mutex_);
        batteries_.emplace_back(level, state);
        battery_times_.push_back(clock_.NowMs());
    }
    void ShowDpiStage(int stage_index) override { Add(stages_, stage_index); }
    void ShowReportRate(int rate_code) override { Add(rates_, rate_code); }
    void ShowLightMode(int mode) override { Add(lights_, mode); }
    void RestorePointerDefaults() override { Add(pointer_defaults_, 1); }
    void FactoryRestoreDone() override { Add(factory_done_, 1); }
    void UnappliedKept(const std::vector<int>& profiles) override { Add(kept_, profiles); }
    void TaskFinished(int task_id, int code, TaskResult result) override
    {
        std::lock_guard lock(mutex_);
        finished_.push_back({task_id, code, result});
    }

    std::vector<DeviceLook> Looks() const { return Get(looks_); }
    std::vector<uint32_t> LookTimes() const { return Get(look_times_); }
    std::vector<int> Reloads() const { return Get(reloads_); }
    std::vector<std::pair<std::string, std::string>> Versions() const { return Get(versions_); }
    std::vector<std::pair<int, int>> Batteries() const { return Get(batteries_); }
    std::vector<uint32_t> BatteryTimes() const { return Get(battery_times_); }
    std::vector<int> Stages() const { return Get(stages_); }
    std::vector<int> Rates() const { return Get(rates_); }
    std::vector<int> Lights() const { return Get(lights_); }
    size_t PointerDefaults() const { return Get(pointer_defaults_).size(); }
    size_t FactoryDone() const { return Get(factory_done_).size(); }
    std::vector<std::vector<int>> Kept() const { return Get(kept_); }
    std::vector<Finished> AllFinished() const { return Get(finished_); }
    Finished LastFinished() const
    {
        std::lock_guard lock(mutex_);
        return finished_.empty() ? Finished{} : finished_.back();
    }

private:
    template <typename T>
    void Add(std::vector<T>& list, T value)
    {
        std::lock_guard lock(mutex_);
        list.push_back(value);
    }
    template <typename T>
    std::vector<T> Get(const std::vector<T>& list) const
    {
        std::lock_guard lock(mutex_);
        return list;
    }

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<DeviceLook> looks_;
    std::vector<uint32_t> look_times_;
    std::vector<int> reloads_;
    std::vector<std::pair<std::string, std::string>> versions_;
    std::vector<std::pair<int, int>> batteries_;
    std::vector<uint32_t> battery_times_;
    std::vector<int> stages_;
    std::vector<int> rates_;
    std::vector<int> lights_;
    std::vector<int> pointer_defaults_;
    std::vector<int> factory_done_;
    std::vector<std::vector<int>> kept_;
    std::vector<Finished> finished_;
};

class RecordingOutput : public TextOutput {
public:
    void TypeUnit(char16_t unit) override
    {
        std::lock_guard lock(mutex_);
        units_.push_back(unit);
    }
    std::u16string Typed() const
    {
        std::lock_guard lock(mutex_);
        return units_;
    }

private:
    mutable std::mutex mutex_;
    std::u16string units_;
};

// A worker run on a page test's own thread, standing in for the window: when
// the worker reloads the pages the page is refilled; the rest of its news has
// no page to go to here.
class PageWorker : private WorkerObserver {
public:
    PageWorker(Clock& clock, HidDeviceManager& manager, SettingsStore& store, std::function<void()> refill)
        : refill_(std::move(refill)), worker_(clock, manager, store, qxtest::TestModes(), *this, output_)
    {
        worker_.ScanDevices();
    }

    // Queues `code` and steps until nothing is queued; the last task's result.
    TaskResult Run(int code)
    {
        worker_.QueueTask(code);
        while (worker_.PendingTasks() > 0)
            worker_.Step();
        return results_.back();
    }

private:
    void DeviceLookChanged(const DeviceLook&) override {}
    void ReloadPages(int) override { refill_(); }
    void ShowVersionTexts(const std::string&, const std::string&) override {}
    void ShowBattery(int, int) override {}
    void ShowDpiStage(int) override {}
    void ShowReportRate(int) override {}
    void ShowLightMode(int) override {}
    void RestorePointerDefaults() override {}
    void FactoryRestoreDone() override {}
    void TaskFinished(int, int, TaskResult result) override { results_.push_back(result); }

    std::function<void()> refill_;
    RecordingOutput output_;
    std::vector<TaskResult> results_;
    DeviceWorker worker_;
};

// A worker on a real store and one virtual mouse, scanned once.
struct WorkerRig {
    explicit WorkerRig(Clock& with_clock, VirtualKind kind = VirtualKind::Cable)
        : clock(with_clock), device(with_clock, kind), observer(with_clock),
          worker(with_clock, *device.manager, t.store, qxtest::TestModes(), observer, output)
    {
        worker.ScanDevices();
    }

    // Queues a task and runs one step; the task's completion.
    Finished Run(int code)
    {
        const int id = worker.QueueTask(code);
        worker.Step();
        const Finished finished = observer.LastFinished();
        EXPECT_EQ(finished.id, id);
        EXPECT_EQ(finished.code, code);
        return finished;
    }

    Clock& clock;
    qxtest::TestStore t;
    qxtest::TestDevice device;
    RecordingObserver observer;
    RecordingOutput output;
    DeviceWorker worker;
};

// Runs the idle worker as its thread would until `done` or `limit_ms` went by.
template <class Done>
void RunIdle(WorkerRig& rig, ManualClock& clock, uint32_t limit_ms, Done done)
{
    const uint32_t start = clock.NowMs();
    while (!done() && clock.NowMs() - start < limit_ms) {
        rig.worker.Step();
        clock.Advance(kWorkerIntervalMs);
    }
}

}  // namespace worker_test
