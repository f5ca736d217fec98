// Round trip of one game message between a host and a guest over 127.0.0.1: the host posts,
// the guest's handler answers at once, the host receives the answer. Goal: under 5 ms.
#include "engine/core/xcNet.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

struct Session {
    xcNet host, guest;
    int answers = 0;
    bool ready = false;

    Session() {
        xNetSetLog(nullptr);
        host.xInit("", [this](const gameMsg& msg, int) { answers += msg.type == 11; }, nullptr);
        guest.xInit("", [this](const gameMsg& msg, int length) {
            if (msg.type == 10 && msg.sender == 0) guest.xPost(11, msg.payload, length);
        }, nullptr);
        if (host.xHostSession("127.0.0.1", 0, "host") != 0) return;
        int16_t joined = -1;
        std::thread joiner([&] { joined = guest.xJoinSession("127.0.0.1", host.xListenPort(), "guest", 5000); });
        for (int i = 0; i < 5000 && host.xPlayerCount() < 2; ++i) {
            host.xWaitForActivity(1);
            host.xReceive();
        }
        joiner.join();
        if (joined != 0 || host.xStartSession() != 0) return;
        for (int i = 0; i < 5000 && !guest.startListReceived(); ++i) {
            guest.xWaitForActivity(1);
            guest.xReceive();
        }
        ready = guest.startListReceived();
    }

    bool roundTrip(const uint8_t* payload, int length) {
        const int before = answers;
        host.xPost(10, payload, length);
        for (int i = 0; i < 1000 && answers == before; ++i) {
            if (guest.xWaitForActivity(5)) guest.xPoll();
            if (host.xWaitForActivity(0)) host.xPoll();
        }
        return answers != before;
    }
};

void BM_NetRoundTrip(benchmark::State& state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("no session on 127.0.0.1");
        return;
    }
    uint8_t payload[xk_NET_PAYLOAD_MAX] = {};
    const int length = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!session.roundTrip(payload, length)) {
            state.SkipWithError("the answer did not come");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NetRoundTrip)->Arg(2)->Arg(148)->Arg(xk_NET_PAYLOAD_MAX)->Unit(benchmark::kMicrosecond);

} // namespace
