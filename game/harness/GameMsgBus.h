#pragma once
// Two machines in one process: two dispatchers, each with its own model and local player,
// joined by a bus that plays the session layer. A post on one machine is sent to the other
// and applied locally; the other applies it when it polls. Used by tests and by the fuzzer;
// the program uses the session layer instead.
#include <cstdint>
#include <deque>
#include <functional>

#include "game/model/messages/GameDispatcher.h"

namespace tavik {

class GameMsgBus {
public:
    // Joins the two dispatchers as network players 0 (the host) and 1 (the guest): sets each
    // model's network flag and local player and installs the ports.
    GameMsgBus(GameDispatcher& host, GameDispatcher& guest);
    ~GameMsgBus();
    GameMsgBus(const GameMsgBus&) = delete;
    GameMsgBus& operator=(const GameMsgBus&) = delete;

    GameDispatcher& machine(int player) { return player == 0 ? host_ : guest_; }
    // Records sent to `player` and not yet delivered.
    size_t pending(int player) const { return endpoints_[player == 0 ? 0 : 1].inbox.size(); }
    // Delivers everything waiting for both machines, until nothing is left.
    void deliverAll();
    // Milliseconds a machine has waited in pauses so far (virtual: nothing sleeps).
    int64_t pausedMilliseconds(int player) const { return endpoints_[player == 0 ? 0 : 1].paused; }
    // Called on each pause of `player`: lets a test make the other machine progress.
    void onPause(int player, std::function<void()> fn) { endpoints_[player == 0 ? 0 : 1].pauseHook = std::move(fn); }

private:
    struct Record {
        gameMsg msg;
        int length;
    };
    class Endpoint : public GameMsgPort {
    public:
        void send(const gameMsg& msg, int payloadLength) override;
        void poll() override;
        void pause(int milliseconds) override;

        GameDispatcher* self = nullptr;
        Endpoint* peer = nullptr;
        std::deque<Record> inbox;
        int64_t paused = 0;
        std::function<void()> pauseHook;
    };

    GameDispatcher& host_;
    GameDispatcher& guest_;
    Endpoint endpoints_[2];
};

// A port for solo play: nothing to send to, nothing to receive, waits end at once.
class SoloMsgPort : public GameMsgPort {
public:
    void send(const gameMsg&, int) override {}
    void poll() override {}
    void pause(int) override {}
};

} // namespace tavik
