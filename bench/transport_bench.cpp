// The report transport against the virtual mouse: what our own framing,
// copying and locking cost per exchange, and how close a run of exchanges
// with a 1 ms report latency comes to its floor.
#include "bench_mouse.h"
#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "device/socket_hid_backend.h"
#include "device/virtual_hid_backend.h"
#include "device/virtual_mouse_server.h"
#include "platform/clock.h"
#include "platform/user_folders.h"

#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

WiredReport ReadConfigCommand()
{
    WiredReport report{};
    report[1] = kRequestMark;
    report[2] = 0x0E;
    report[3] = 0xA5;
    report[5] = 0x2E;
    return report;
}

// One exchange with a mouse that answers at once: the transport's own cost.
void BM_ExchangeZeroLatency(benchmark::State& state)
{
    BenchMouse mouse(0);
    HidDeviceManager* manager = mouse.manager.get();
    for (auto _ : state) {
        WiredReport report = ReadConfigCommand();
        if (!SendWiredCommand(*manager, report))
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ExchangeZeroLatency);

// 100 exchanges where the write and the answer each take 1 ms, on the real
// clock: the floor is 100 x 2 x 1 ms = 200 ms. With argument 1 the thread's
// timer slack is cut to 1 us, the Linux counterpart of the 1 ms timer
// resolution the worker asks for while it runs a step.
void BM_HundredExchangesAt1ms(benchmark::State& state)
{
    constexpr int kExchanges = 100;
    constexpr double kFloorMs = kExchanges * 2 * 1.0;
    const int old_slack = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (state.range(0) == 1)
        ::prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
    BenchMouse mouse(1);
    HidDeviceManager* manager = mouse.manager.get();
    double total_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kExchanges; ++i) {
            WiredReport report = ReadConfigCommand();
            if (!SendWiredCommand(*manager, report))
                state.SkipWithError("no answer");
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total_ms += elapsed.count() * 1000;
    }
    ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(old_slack), 0, 0, 0);
    state.counters["floor_ms"] = kFloorMs;
    state.counters["x_floor"] = total_ms / static_cast<double>(state.iterations()) / kFloorMs;
}
BENCHMARK(BM_HundredExchangesAt1ms)
    ->ArgName("fine_timer")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The same exchange with the mouse in another thread behind its socket, as
// the program meets qxv9-virtual-mouse.
void BM_ExchangeOverSocket(benchmark::State& state)
{
    const std::filesystem::path folder = RuntimeFolder() / "qx-v9" / "bench";
    auto server = std::make_unique<VirtualMouseServer>(CableMouse(0), folder / "bench.sock");
    std::thread serving([&] { server->Run(); });
    HidDeviceManager manager(std::make_unique<SocketHidBackend>(folder), SystemClock());
    manager.SetCurrentDeviceType(kServedDeviceType);
    manager.Rescan(BenchModes());
    for (auto _ : state) {
        WiredReport report = ReadConfigCommand();
        if (!SendWiredCommand(manager, report))
            state.SkipWithError("no answer");
        benchmark::DoNotOptimize(report);
    }
    manager.CloseAll();
    server->Stop();
    serving.join();
}
BENCHMARK(BM_ExchangeOverSocket)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
