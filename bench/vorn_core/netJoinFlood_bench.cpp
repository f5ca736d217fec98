// How long a guest takes to join a host (from its first knock until the host has taken it)
// while silent strangers open and close connections to the same host in a loop. Goal: under
// 2 s with 100 strangers; the run without strangers is the baseline beside it.
#include "engine/core/xcNet.h"
#include "tools/netpeer/connectionFlood.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A host polled on a thread of its own, as the program's UI thread polls it.
struct PolledHost {
    xcNet net;
    std::atomic<bool> joined{false};
    std::atomic<bool> stop{false};
    std::thread thread;

    bool open() {
        xNetSetLog(nullptr);
        net.xInit("", [](const gameMsg&, int) {}, nullptr);
        net.xSetNoticeCallback(&notice, reinterpret_cast<intptr_t>(this));
        if (net.xHostSession("127.0.0.1", 0, "host") != 0) return false;
        thread = std::thread([this] {
            while (!stop) {
                net.xWaitForActivity(5);
                net.xPoll();
            }
        });
        return true;
    }
    ~PolledHost() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    static void notice(intptr_t context, int code, const char*, uint32_t) {
        if (code == 1) reinterpret_cast<PolledHost*>(context)->joined = true;
    }
};

void BM_GuestJoinAmongStrangers(benchmark::State& state) {
    const int strangers = static_cast<int>(state.range(0));
    double worst = 0;
    for (auto _ : state) {
        PolledHost host;
        if (!host.open()) {
            state.SkipWithError("cannot host on 127.0.0.1");
            return;
        }
        // Strangers open and close about once a second each, as a loop of 100 did when the
        // guest could not get in.
        vorn::ConnectionFlood flood("127.0.0.1", host.net.xListenPort(), strangers > 0 ? strangers : 1, 1000);
        if (strangers > 0) {
            flood.start();
            const auto settle = Clock::now() + std::chrono::seconds(5);
            while (flood.connected() < 2 * strangers && Clock::now() < settle)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        xcNet guest;
        guest.xInit("", [](const gameMsg&, int) {}, nullptr);
        const auto begin = Clock::now();
        const int16_t rc = guest.xJoinSession("127.0.0.1", host.net.xListenPort(), "guest", 10000);
        while (rc == 0 && !host.joined && Clock::now() - begin < std::chrono::seconds(10))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        flood.stop();
        if (rc != 0 || !host.joined) {
            state.SkipWithError("the guest did not get in");
            return;
        }
        state.SetIterationTime(seconds);
        if (seconds > worst) worst = seconds;
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_GuestJoinAmongStrangers)
    ->Arg(0)
    ->Arg(100)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

} // namespace
