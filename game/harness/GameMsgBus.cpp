/*
 * Joins two dispatchers by queues in memory. A send puts a bounded copy of the message in the
 * peer's inbox, and it takes effect there only when that peer polls. Endpoints and dispatchers
 * hold raw pointers to each other, so both dispatchers must outlive the bus.
 */
#include "game/harness/GameMsgBus.h"

#include <cstring>

#include "game/model/records/deterministic.h"

namespace tavik {

GameMsgBus::GameMsgBus(GameDispatcher& host, GameDispatcher& guest) : host_(host), guest_(guest) {
    endpoints_[0].self = &host;
    endpoints_[0].peer = &endpoints_[1];
    endpoints_[1].self = &guest;
    endpoints_[1].peer = &endpoints_[0];
    host.model().machine.networkGame = true;
    host.model().machine.localPlayer = 0;
    guest.model().machine.networkGame = true;
    guest.model().machine.localPlayer = 1;
    host.setPort(&endpoints_[0]);
    guest.setPort(&endpoints_[1]);
}

GameMsgBus::~GameMsgBus() {
    // A port installed since then by someone else is left in place.
    if (host_.port() == &endpoints_[0]) host_.setPort(nullptr);
    if (guest_.port() == &endpoints_[1]) guest_.setPort(nullptr);
}

void GameMsgBus::deliverAll() {
    while (!endpoints_[0].inbox.empty() || !endpoints_[1].inbox.empty()) {
        endpoints_[0].poll();
        endpoints_[1].poll();
    }
}

void GameMsgBus::Endpoint::send(const gameMsg& msg, int payloadLength) {
    Record r{};
    r.msg.type = msg.type;
    r.msg.sender = msg.sender;
    // The length is clamped to 0..gameMsgMaxPayload, and payload bytes past it stay zero.
    const int length = payloadLength < 0 ? 0 : (payloadLength > gameMsgMaxPayload ? gameMsgMaxPayload : payloadLength);
    std::memcpy(r.msg.payload, msg.payload, static_cast<size_t>(length));
    r.length = length;
    peer->inbox.push_back(r);
}

void GameMsgBus::Endpoint::poll() {
    // Only what has arrived when the poll starts: records sent back during it wait for the
    // next poll, as they would on a real connection.
    size_t count = inbox.size();
    // A dispatch may poll again and drain the inbox, so the count alone is not enough.
    while (count-- > 0 && !inbox.empty()) {
        const Record r = inbox.front();
        inbox.pop_front();
        self->dispatch(r.msg, r.length);
    }
}

void GameMsgBus::Endpoint::pause(int milliseconds) {
    paused += milliseconds;
    if (pauseHook) pauseHook();
}

} // namespace tavik
