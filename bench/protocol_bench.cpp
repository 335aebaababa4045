// ReadAll and ApplyAll (five profiles, 32 macros) against the virtual mouse:
// our own cost with a mouse that answers at once, and how close the whole
// sequence comes to its floor when every report takes 1 ms, the floor being
// the number of reports sent and answered times 1 ms.
#include "bench_mouse.h"
#include "macros/macro_model.h"
#include "platform/timer_resolution.h"
#include "protocol/device_commands.h"
#include "store/settings_store.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int kMacros = 32;
constexpr int kProfile = 1;

// A store of its own in the temp folder, with the five default profiles and
// 32 macros of every kind of step.
class BenchStore {
public:
    BenchStore() : folder_(fs::temp_directory_path() / ("qx-protocol-bench-" + std::to_string(getpid())))
    {
        fs::remove_all(folder_);
        std::vector<ProfileData> profiles;
        if (!store.EnsureFolder(folder_ / "db") || !store.OpenForDevice(folder_, "QX-V9")
            || store.LoadProfiles(profiles) == 0)
            std::abort();
        for (int n = 0; n < kMacros; ++n) {
            if (!store.ReplaceMacroRecords(store.AddMacro("macro " + std::to_string(n)), Steps(n)))
                std::abort();
        }
    }
    ~BenchStore()
    {
        store.Close();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    SettingsStore store;

private:
    static std::vector<MacroRecord> Steps(int n)
    {
        using T = MacroEventType;
        const std::pair<T, int> steps[] = {
            {T::KeyDown, 0x41 + n % 26}, {T::Pause, 20}, {T::KeyUp, 0x41 + n % 26}, {T::KeyDown, 0xA0},
            {T::MouseDown, 1},           {T::Pause, 5},  {T::MouseUp, 1},           {T::WheelUp, 0},
            {T::MoveBy, 0x0303},         {T::KeyUp, 0xA0},
        };
        std::vector<MacroRecord> records;
        for (const auto& [type, value] : steps) {
            MacroRecord& record = records.emplace_back();
            record.type = static_cast<int>(type);
            record.value = value;
        }
        return records;
    }

    fs::path folder_;
};

struct Rig : BenchMouse {
    explicit Rig(uint32_t latency_ms) : BenchMouse(latency_ms) {}

    BenchStore data;
};

bool RunReadAll(Rig& rig)
{
    CommandContext context{*rig.manager, rig.data.store, kProfile, {}, {}};
    DeviceReading reading;
    return ReadAll(context, reading);
}

bool RunApplyAll(Rig& rig)
{
    CommandContext context{*rig.manager, rig.data.store, kProfile, {}, {}};
    return ApplyAll(context) == SequenceResult::Done;
}

// Runs `sequence` once per iteration, with the fine timer a worker step
// holds: time per sequence and per exchange, the reports it sends and gets
// back, and with a latency the ratio to the floor.
template <bool (*Sequence)(Rig&)>
void BM_Sequence(benchmark::State& state)
{
    const FineTimerScope fine_timer;
    const auto latency = static_cast<uint32_t>(state.range(0));
    Rig rig(latency);
    const size_t before = rig.Written();
    if (!Sequence(rig))
        state.SkipWithError("the sequence failed");
    const size_t exchanges = rig.Written() - before;
    const double reports = 2.0 * static_cast<double>(exchanges);
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!Sequence(rig))
            state.SkipWithError("the sequence failed");
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        total_ms += elapsed.count();
    }
    const double per_run_ms = total_ms / static_cast<double>(state.iterations());
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["reports"] = reports;
    state.counters["us_per_exchange"] = per_run_ms * 1000.0 / static_cast<double>(exchanges);
    if (latency > 0) {
        const double floor_ms = reports * latency;
        state.counters["floor_ms"] = floor_ms;
        state.counters["x_floor"] = per_run_ms / floor_ms;
    }
}

BENCHMARK(BM_Sequence<RunReadAll>)->Name("ReadAll")->ArgName("latency_ms")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sequence<RunReadAll>)->Name("ReadAll")->ArgName("latency_ms")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Sequence<RunApplyAll>)->Name("ApplyAll")->ArgName("latency_ms")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sequence<RunApplyAll>)->Name("ApplyAll")->ArgName("latency_ms")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
