// Feeds random game-message records to the dispatcher of a small loaded game. Handlers that
// index every table with the fields the dispatcher let through stand in for the rules, so a
// field that slips past the checks shows up as an out-of-range access. A refused message
// must leave the shared state exactly as it was.
//
// Input: one byte choosing the play mode and the side to move, then records, each a 16-bit
// little-endian length followed by that many bytes of header and payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/fixtureModel.h"
#include "game/model/messages/stateHash.h"

using namespace tavik;

namespace {

void touchUnit(GameModel& m, int slot) {
    unitRecord& u = m.unit(slot);
    u.setFlag(unitMoved, !u.hasFlag(unitMoved));
    if (u.hexX != 0) m.cell(u.hexX, u.hexY).setFlag(cellRedraw, true);
}

void installIndexingHandlers(GameDispatcher& d) {
    d.setHandler(GameHandler::setup, [](GameDispatcher& disp, const gameMsg& msg, int) {
        if (msg.type == gmTimeLimit) disp.model().state.timeLimit = payloadWord(msg, 0);
    });
    auto moveLike = [](GameDispatcher& disp, const gameMsg& msg, int) {
        GameModel& m = disp.model();
        moveOrder o;
        std::memcpy(&o, msg.payload, sizeof(o));
        for (int i = 0; i < 3; ++i) {
            touchUnit(m, o.units[i]);
            touchUnit(m, o.moving[i]);
        }
        int x = o.hexX, y = o.hexY;
        m.cell(x, y).setOverlayMarker(1);
        for (int s = 0; s < o.pathLength && o.path[s] != 0; ++s) {
            const int d = o.path[s] - 1;
            const int nx = x + (d == 1 || d == 2 ? 1 : (d == 4 || d == 5 ? -1 : 0));
            if (nx < playMinX || nx > playMaxX) break;
            x = nx;
            m.cell(x, y).setOwner(sideContested);
        }
        if (o.destX != 0) m.cell(o.destX, o.destY).setFlag(cellAssaultTarget, true);
    };
    d.setHandler(GameHandler::move, moveLike);
    d.setHandler(GameHandler::undo, [moveLike](GameDispatcher& disp, const gameMsg& msg, int length) {
        if (msg.type == gmMoveUndo) moveLike(disp, msg, length);
    });
    d.setHandler(GameHandler::bridge, [](GameDispatcher& disp, const gameMsg& msg, int) {
        GameModel& m = disp.model();
        bridgeOrder b;
        std::memcpy(&b, msg.payload, sizeof(b));
        m.cell(b.stackX, b.stackY).setFlag(cellBlownBridgeEnd, true);
        m.cell(b.targetX, b.targetY).setFlag(cellBlownBridgeEnd, true);
        for (int16_t unit : b.units) touchUnit(m, unit);
    });
    d.setHandler(GameHandler::assault, [](GameDispatcher& disp, const gameMsg& msg, int) {
        disp.model().cell(payloadLong(msg, 0), payloadLong(msg, 4)).setFlag(cellAssaultTarget, msg.type == gmAssaultOpen);
    });
    d.setHandler(GameHandler::combat, [](GameDispatcher& disp, const gameMsg& msg, int) {
        GameModel& m = disp.model();
        combatResult c;
        std::memcpy(&c, msg.payload, sizeof(c));
        m.cell(c.targetX, c.targetY).setFlag(cellHeavyCombat, true);
        for (int16_t unit : c.defenders) touchUnit(m, unit);
        for (int16_t unit : c.attackers) touchUnit(m, unit);
        for (int16_t unit : c.supporters) touchUnit(m, unit);
    });
    d.setHandler(GameHandler::specialPhase, [](GameDispatcher& disp, const gameMsg& msg, int) {
        GameModel& m = disp.model();
        if (msg.type == gmGreifRemove) {
            m.state.greifSlots[payloadWord(msg, 0)] = slotAvailable;
            return;
        }
        if (msg.type == gmAirRemove) {
            m.state.airSlots[payloadWord(msg, 0)] = slotAvailable;
            return;
        }
        phaseAction a;
        std::memcpy(&a, msg.payload, sizeof(a));
        m.cell(a.hexX, a.hexY).setFlag(cellGreifMarker, true);
        touchUnit(m, a.unit);
        if (msg.type == gmGreifMarker) m.state.greifHexes[a.markerSlot] = hexPoint32{a.hexX, a.hexY};
        if (msg.type == gmAirMarker) m.state.airHexes[a.markerSlot] = hexPoint32{a.hexX, a.hexY};
    });
    d.setHandler(GameHandler::chatLog, [](GameDispatcher& disp, const gameMsg& msg, int) {
        disp.model().state.combatAircraft[msg.payload[chatTextSize]] += 0;
    });
    d.setHandler(GameHandler::turn, [](GameDispatcher& disp, const gameMsg& msg, int) {
        disp.model().machine.loadedFlags[payloadWord(msg, 0)] = true;
    });
    d.setHandler(GameHandler::playerQuit, [](GameDispatcher& disp, const gameMsg& msg, int) {
        disp.model().machine.loadedFlags[payloadWord(msg, 0)] = false;
    });
    d.hooks().networkFileExists = [](const char* name) { return name[0] != 'x'; };
}

struct World {
    std::unique_ptr<GameModel> model = std::make_unique<GameModel>();
    std::unique_ptr<GameModel> before = std::make_unique<GameModel>();
    std::unique_ptr<GameDispatcher> dispatcher = std::make_unique<GameDispatcher>(*model);
    World() { installIndexingHandlers(*dispatcher); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size < 1) return 0;
    GameModel& model = *world.model;
    GameDispatcher& dispatcher = *world.dispatcher;
    buildFixtureModel(model);
    const uint8_t mode = data[0];
    model.machine.networkGame = (mode & 3) != 0;
    model.machine.localPlayer = (mode & 3) == 2 ? 1 : 0;
    if ((mode & 4) != 0) {
        model.state.sideToMove = sideAllied;
        model.state.forceToMove = forceUS;
    }
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = static_cast<size_t>(data[at] | (data[at + 1] << 8)) % 400;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        std::memcpy(static_cast<void*>(world.before.get()), static_cast<const void*>(&model), sizeof(model));
        const uint32_t refused = dispatcher.refusedCount();
        const uint32_t handled = dispatcher.handledCount();
        dispatcher.dispatchRecord(data + at, take);
        at += take;
        // A refused message changes nothing at all, so in particular not the shared state.
        if (dispatcher.refusedCount() != refused && dispatcher.handledCount() == handled &&
            std::memcmp(static_cast<const void*>(world.before.get()), static_cast<const void*>(&model), sizeof(model)) != 0) {
            if (sharedStateHash(*world.before) != sharedStateHash(model)) std::abort();   // the shared state changed
            std::abort();   // this machine's own state changed
        }
        if (dispatcher.busy() || dispatcher.queued() != 0) std::abort();
    }
    return 0;
}
