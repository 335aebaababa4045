// How soon an apply starts when the user clicks while the worker sleeps in
// its idle wait: the in-process virtual mouse answers each report after 1 ms,
// the worker runs on its own thread with the real clock, and task 6 is queued
// at a random moment up to a second after the last task. Reported: the time from queueing to the first
// command report the mouse gets, and to the task's completion, against the
// floor of one worker step plus the apply's own reports at 1 ms each.
#include "bench_mouse.h"
#include "platform/clock.h"
#include "platform/text_output.h"
#include "store/settings_store.h"
#include "worker/device_worker.h"
#include "worker/task_codes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {

constexpr uint32_t kLatencyMs = 1;

// Counts finished tasks; the bench waits on it.
class FinishCounter : public WorkerObserver {
public:
    void DeviceLookChanged(const DeviceLook&) override {}
    void ReloadPages(int) override {}
    void ShowVersionTexts(const std::string&, const std::string&) override {}
    void ShowBattery(int, int) override {}
    void ShowDpiStage(int) override {}
    void ShowReportRate(int) override {}
    void ShowLightMode(int) override {}
    void RestorePointerDefaults() override {}
    void FactoryRestoreDone() override {}
    void TaskFinished(int task_id, int, TaskResult result) override
    {
        std::lock_guard lock(mutex_);
        finished_[task_id] = {SystemClock().NowMs(), result};
        changed_.notify_all();
    }

    // The tick at which the task ended, once it has.
    std::pair<uint32_t, TaskResult> WaitFor(int task_id)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return finished_.count(task_id) > 0; });
        return finished_[task_id];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, std::pair<uint32_t, TaskResult>> finished_;
};

// A private folder for the bench's database, removed at the end.
class BenchFolder {
public:
    BenchFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "qx-worker-bench-XXXXXX").string();
        if (mkdtemp(name.data()))
            path_ = name;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class NoTyping : public TextOutput {
public:
    void TypeUnit(char16_t) override {}
};

double Percentile(std::vector<double> samples, double p)
{
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * (samples.size() - 1) + 0.5));
    return samples[at];
}

void BM_ApplyQueuedDuringThePoll(benchmark::State& state)
{
    BenchMouse mouse(kLatencyMs);
    BenchFolder folder;
    std::error_code ec;
    std::filesystem::create_directories(folder.path() / "db", ec);
    SettingsStore store;
    std::vector<ProfileData> profiles;
    if (!store.OpenForDevice(folder.path(), "bench") || store.LoadProfiles(profiles) < 1) {
        state.SkipWithError("the store cannot be made");
        return;
    }
    FinishCounter finished;
    NoTyping typing;
    DeviceWorker worker(SystemClock(), *mouse.manager, store, BenchModes(), finished, typing);
    worker.ScanDevices();
    worker.Start(kWorkerIntervalMs);
    finished.WaitFor(worker.QueueTask(kTaskInitialRead));

    std::mt19937 random(12345);
    std::uniform_int_distribution<uint32_t> moment(0, kNotificationWaitMs);
    std::vector<double> to_first_report;
    std::vector<double> to_completion;
    size_t reports_per_apply = 0;
    for (auto _ : state) {
        // Past the pause after the last task: the worker is polling again.
        std::this_thread::sleep_for(std::chrono::milliseconds(kAfterTaskMs + 50 + moment(random)));
        const size_t before = mouse.Written();
        const uint32_t queued = SystemClock().NowMs();
        const auto [ended, result] = finished.WaitFor(worker.QueueTask(kTaskApply));
        if (result != TaskResult::Succeeded) {
            state.SkipWithError("the apply failed");
            break;
        }
        const std::vector<VirtualRequest> requests = mouse.backend->Requests(mouse.path);
        if (requests.size() <= before) {
            state.SkipWithError("the apply sent nothing");
            break;
        }
        reports_per_apply = requests.size() - before;
        to_first_report.push_back(requests[before].at_ms - queued);
        to_completion.push_back(ended - queued);
        state.SetIterationTime((ended - queued) / 1000.0);
    }
    worker.Stop();
    if (to_first_report.empty())
        return;
    state.counters["first_report_p50_ms"] = Percentile(to_first_report, 0.50);
    state.counters["first_report_p95_ms"] = Percentile(to_first_report, 0.95);
    state.counters["completion_p50_ms"] = Percentile(to_completion, 0.50);
    state.counters["completion_p95_ms"] = Percentile(to_completion, 0.95);
    state.counters["floor_ms"] = kWorkerIntervalMs + double(reports_per_apply * kLatencyMs);
}

BENCHMARK(BM_ApplyQueuedDuringThePoll)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
