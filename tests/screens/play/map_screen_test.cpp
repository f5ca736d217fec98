// The map screen in the real program, headless: Start opens it, the turn screen announces the
// force, a key starts the phase, the view shows the scenario, the display keys and the tile
// sets change the picture, and End Turn passes the game to its end. What the screen shows is
// read back from the screenshots Ctrl+S writes.
#include "tests/screens/gameDataFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/core/xDice.h"
#include "engine/display/xBmpFormat.h"
#include "game/model/records/GameModel.h"
#include "game/model/session/gameSession.h"
#include "game/harness/headlessPlay.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/rules/movement.h"
#include "game/model/rules/ruleHooks.h"
#include "game/model/messages/stateHash.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/screens/play/mapScreen.h"
#include "game/screens/play/startScreen.h"

namespace screentest {
namespace {

using vorn::platform::MessageKind;
using vorn::platform::WindowMessage;

// FNV-1a over the map view's part of a screenshot.
uint64_t viewHash(const xcIndexedImage& shot) {
    uint64_t h = 1469598103934665603ull;
    for (int32_t y = tavik::mapViewScreenY; y < tavik::mapViewScreenY + tavik::mapViewHeight; ++y)
        for (int32_t x = tavik::mapViewScreenX; x < tavik::mapViewScreenX + tavik::mapViewWidth; ++x) {
            h ^= shot.pixels[static_cast<size_t>(y * shot.width + x)];
            h *= 1099511628211ull;
        }
    return h;
}

class MapScreen : public GameDataTest {
protected:
    uint64_t at = 0;

    void clickAt(uint64_t t, int32_t x, int32_t y) {
        platform.nullEvents().pushAt(t, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        platform.nullEvents().pushAt(t + 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        platform.nullEvents().pushAt(t + 100, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
    }
    void charAt(uint64_t t, uint32_t c) { platform.nullEvents().pushAt(t, WindowMessage::keyMessage(MessageKind::Char, c)); }
    // The next step of the script, `gap` ms after the last.
    uint64_t next(uint64_t gap = 700) { return at += gap; }
    void shot() { charAt(next(), 19); }

    // Bastogne (row 0 of the list) with both sides played here, then Start.
    void startBastogne() {
        makeData();
        tavik::mapScreenState() = tavik::MapScreenState{};
        at = clock.nowMs64() + 30000; // the loading screen takes 22.5 s without input
        clickAt(at, tavik::startListX + 20, tavik::startListY + 5);
        clickAt(next(1000), 384 + 55, 440 + 11);
        next(1500);
    }

    xcIndexedImage screenshot(int n) {
        char name[16];
        std::snprintf(name, sizeof name, "SCR_%04d.BMP", n);
        std::ifstream in(roots.roots.userDir / name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        xcIndexedImage image;
        EXPECT_EQ(xDecodeBmp(bytes.data(), bytes.size(), image), 0) << name;
        // Pictures of the map for a person to look at, when a folder is named.
        if (const char* dir = std::getenv("TAVIK_MAP_SHOTS")) {
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return image;
    }
};

TEST_F(MapScreen, StartShowsTheTurnScreenThenTheAxisPhaseAndItsViews) {
    startBastogne();
    shot();                          // 0: the turn screen (hot seat: the map hidden behind it)
    charAt(next(), ' ');             // the Axis phase starts
    next(1000);
    shot();                          // 1: the opening view, detailed tiles
    charAt(next(), '1');
    charAt(next(), '2');
    shot();                          // 2: grid and labels
    charAt(next(), '1');
    charAt(next(), '2');
    charAt(next(), 'p');
    shot();                          // 3: zone numbers
    charAt(next(), 'p');
    charAt(next(), 's');
    shot();                          // 4: supply shading
    charAt(next(), 's');
    clickAt(next(), 116 + 9, 2 + 9); // map detail: the plain tiles
    next(1000);
    shot();                          // 5: plain tiles
    EXPECT_EQ(runFor(next(2000)), 0);

    const std::string text = log();
    EXPECT_NE(text.find("doMapScreen: start kind 0"), std::string::npos) << text;
    EXPECT_NE(text.find("turn screen: Axis Turn 1"), std::string::npos) << text;
    const tavik::gameState& s = tavik::gameModel().state;
    EXPECT_EQ(s.turn, 1);
    EXPECT_EQ(s.forceToMove, tavik::forceAxis);
    EXPECT_EQ(s.viewingForce, tavik::forceAxis);
    EXPECT_EQ(tavik::mapScreenState().commandsRun[tavik::mapCommandPhaseStart], 1);
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());

    std::string got;
    std::vector<uint64_t> hashes;
    for (int n = 0; n <= 5; ++n) {
        const xcIndexedImage image = screenshot(n);
        ASSERT_EQ(image.width, 640);
        hashes.push_back(viewHash(image));
        char line[64];
        std::snprintf(line, sizeof line, "shot %d %016llx\n", n, static_cast<unsigned long long>(hashes.back()));
        got += line;
    }
    for (size_t i = 0; i < hashes.size(); ++i)
        for (size_t j = i + 1; j < hashes.size(); ++j) EXPECT_NE(hashes[i], hashes[j]) << "shots " << i << " and " << j;
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/screens/golden/map_views.txt";
    if (std::getenv("VORN_UPDATE_GOLDEN") != nullptr) std::ofstream(path) << got;
    std::ifstream in(path);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << "the map views changed; VORN_UPDATE_GOLDEN=1 rewrites " << path;
}

TEST_F(MapScreen, APassOnlyHotSeatGameRunsToItsEnd) {
    startBastogne();
    // Every click is either the turn screen's (the phase starts) or End Turn's (the turn
    // passes); Race for Bastogne, the scenario the map tests start, has 14 turns of at most
    // three forces.
    for (int k = 0; k < 2 * 3 * 14 + 4; ++k) clickAt(next(600), 140 + 32, 2 + 9);
    EXPECT_EQ(runFor(next(2000)), 0);
    const tavik::gameState& s = tavik::gameModel().state;
    const std::string text = log();
    EXPECT_GT(s.turn, s.lastTurn) << text;
    EXPECT_EQ(s.endOfGameShown, 1);
    EXPECT_NE(text.find("map screen: the game is over"), std::string::npos);
    EXPECT_GE(tavik::mapScreenState().commandsRun[tavik::mapCommandPhaseStart], 2 * 14);
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());
}

// One hot-seat move as a person plays it: a click on an Axis unit selects its stack, a press and
// release two hexes away moves it (message 10), Undo takes it back (12) to the very state before
// it, the same click moves it again, and a click on another hex first makes that move final (11).
TEST_F(MapScreen, AClickSelectsAPressAndReleaseMovesAndUndoTakesItBack) {
    startBastogne();
    charAt(next(), ' '); // the Axis phase starts
    tavik::GameSession& session = tavik::gameSession();
    tavik::GameModel& m = session.model();
    struct Seen {
        int type;
        uint64_t hash;
        int col, row;  // the chosen unit's hex after the message
        int32_t undoButton;
    };
    std::vector<Seen> seen;
    // The state as each order is posted, before any machine applies it.
    struct HashAtPost final : tavik::GameMsgPort {
        tavik::GameModel* model = nullptr;
        std::vector<std::pair<int, uint64_t>> posted;
        void send(const tavik::gameMsg& msg, int) override { posted.emplace_back(msg.type, tavik::sharedStateHash(*model)); }
        void poll() override {}
        void pause(int) override {}
    } port;
    port.model = &m;
    ASSERT_EQ(session.dispatcher().port(), nullptr);
    session.dispatcher().setPort(&port);
    int unit = 0;
    tavik::HexCoord from{}, to{};
    // When the phase has started, the first Axis unit in view with an empty hex two away that
    // it can reach is chosen, and the clicks are queued at its hexes.
    const int observer = session.dispatcher().addObserver([&](const tavik::gameMsg& msg, int, bool) {
        const int32_t undoState = tavik::orderButtonState(8);
        const tavik::unitRecord* u = unit != 0 ? &m.unit(unit) : nullptr;
        seen.push_back({msg.type, tavik::sharedStateHash(m), u ? u->hexX : -1, u ? u->hexY : -1, undoState});
        if (msg.type != tavik::gmTurnScreenDone || unit != 0 || m.state.forceToMove != tavik::forceAxis) return;
        const tavik::MapView& v = tavik::mapScreenView();
        const int32_t c0 = v.originCol() + 2, c1 = v.originCol() + 12, r0 = v.originRow() + 2, r1 = v.originRow() + 8;
        for (int slot = 1; slot < tavik::unitCount && unit == 0; ++slot) {
            const tavik::unitRecord& a = m.unit(slot);
            int16_t stack[3];
            if (!tavik::onMapUnit(a) || a.force() != tavik::forceAxis || a.operationPoints() == 0) continue;
            if (a.hexX < c0 || a.hexX > c1 || a.hexY < r0 || a.hexY > r1) continue;
            if (tavik::listStackAtHex(m, stack, 0, a.hexX, a.hexY) != 1) continue;
            // Far from the enemy, so that the zones of control the phase start draws change no cost.
            bool enemyNear = false;
            for (int e = 1; e < tavik::unitCount; ++e) {
                const tavik::unitRecord& b = m.unit(e);
                enemyNear |= tavik::onMapUnit(b) && b.side() == tavik::sideAllied && tavik::hexDistance(a.hexX, a.hexY, b.hexX, b.hexY) <= 6;
            }
            if (enemyNear) continue;
            // The tables of the phase that is starting, as the selection will see them.
            tavik::buildMoveTables(m);
            tavik::floodFromUnit(m, slot, a.operationPoints(), false);
            for (int32_t c = c0; c <= c1 && unit == 0; ++c)
                for (int32_t r = r0; r <= r1 && unit == 0; ++r) {
                    const int cost = tavik::distanceAt(m, c, r) - tavik::floodStartValue;
                    int16_t list[3];
                    if (tavik::hexDistance(a.hexX, a.hexY, c, r) != 2 || cost < 0 || cost > a.operationPoints() ||
                        tavik::listStackAtHex(m, list, 0, c, r) != 0 || tavik::sideOnHex(m, c, r, tavik::sideAllied))
                        continue;
                    unit = slot;
                    from = {a.hexX, a.hexY};
                    to = {c, r};
                }
        }
        if (unit == 0) return;
        auto centre = [&](tavik::HexCoord h, int32_t& x, int32_t& y) {
            x = tavik::hexScreenX(h.col, v.originCol()) + 19;
            y = tavik::hexScreenY(h.col, h.row, v.originRow()) + 16;
        };
        int32_t fx, fy, tx, ty;
        centre(from, fx, fy);
        centre(to, tx, ty);
        uint64_t t = clock.nowMs64() + 1000;
        clickAt(t, fx, fy);              // select the stack
        clickAt(t += 700, tx, ty);       // move it (10)
        clickAt(t += 700, 586 + 26, 434 + 10);  // Undo (12)
        clickAt(t += 700, tx, ty);       // the same move again (10)
        clickAt(t += 700, fx, fy);       // back where it came from: the first move is final (11, 10)
    });
    EXPECT_EQ(runFor(next(8000)), 0);
    session.dispatcher().removeObserver(observer);
    session.dispatcher().setPort(nullptr);
    ASSERT_NE(unit, 0) << "no Axis unit in view with a hex two away it can reach";

    std::vector<int> orders;
    size_t firstMove = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].type < tavik::gmMoveOrder || seen[i].type > tavik::gmMoveUndo) continue;
        if (firstMove == seen.size()) firstMove = i;
        orders.push_back(seen[i].type);
    }
    EXPECT_EQ(orders, (std::vector<int>{10, 12, 10, 11, 10})) << log();
    ASSERT_GT(firstMove, 0u);
    ASSERT_LT(firstMove + 1, seen.size());
    const Seen& moved = seen[firstMove];
    const Seen& undone = seen[firstMove + 1];
    auto postedMove = std::find_if(port.posted.begin(), port.posted.end(), [](auto& p) { return p.first == tavik::gmMoveOrder; });
    ASSERT_NE(postedMove, port.posted.end());
    const uint64_t before = postedMove->second;
    EXPECT_EQ(moved.col, to.col);
    EXPECT_EQ(moved.row, to.row);
    EXPECT_NE(moved.hash, before);
    EXPECT_EQ(undone.type, tavik::gmMoveUndo);
    EXPECT_EQ(undone.hash, before);
    EXPECT_EQ(undone.col, from.col);
    EXPECT_EQ(undone.row, from.row);
    EXPECT_EQ(moved.undoButton, 0);
    EXPECT_EQ(undone.undoButton, 2);
    // The stack is still selected on its own hex, which the view marks.
    EXPECT_NE(m.order.selectionActive, 0);
    EXPECT_TRUE(m.cell(m.order.hexX, m.order.hexY).hasFlag(tavik::cellSelectedStack));
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());
}

// A hot-seat turn through window messages alone: Start, the turn screen's key, a click on an
// Axis unit, a press three hexes away and its release (the move), Undo, a move next to an
// enemy, a press on the enemy (the assault: the pending move is made final first and the
// assault screen opens), Add All and Execute on the assault screen, OK on the result, End
// Turn. The orders reach the dispatcher in that order; the undo brings back the very state before the move; the same
// messages on a headless machine of the game's composition give the same states; and the map
// view at five points of the turn matches its golden pictures.
TEST_F(MapScreen, AScriptedTurnMovesUndoesAssaultsAndEnds) {
    startBastogne();
    charAt(next(), ' ');  // the Axis phase starts
    tavik::GameSession& session = tavik::gameSession();
    tavik::GameModel& m = session.model();
    // Every message posted from the first move on, and the game as it was before it.
    struct Recorder final : tavik::GameMsgPort {
        tavik::GameModel* model = nullptr;
        std::unique_ptr<tavik::GameModel> before;
        uint64_t hashBefore = 0;
        std::vector<std::pair<tavik::gameMsg, int>> posted;
        void send(const tavik::gameMsg& msg, int length) override {
            if (msg.type == tavik::gmMoveOrder && !before) {
                before = std::make_unique<tavik::GameModel>(*model);
                hashBefore = tavik::sharedStateHash(*model);
            }
            if (before) posted.emplace_back(msg, length);
        }
        void poll() override {}
        void pause(int) override {}
    } port;
    port.model = &m;
    session.dispatcher().setPort(&port);
    std::vector<std::pair<int, uint64_t>> seen;  // every applied message and the hash after it
    int unit = 0;
    tavik::HexCoord from{}, three{}, nextTo{}, enemy{};
    const int observer = session.dispatcher().addObserver([&](const tavik::gameMsg& msg, int, bool) {
        seen.emplace_back(msg.type, tavik::sharedStateHash(m));
        if (msg.type != tavik::gmTurnScreenDone || unit != 0 || m.state.forceToMove != tavik::forceAxis) return;
        // The phase starts at the screen's next event; the units are chosen on a copy of the
        // game whose phase has started (the same composition gives the same phase).
        auto started = std::make_unique<tavik::GameModel>(m);
        tavik::HeadlessMachine ahead(*started);
        ahead.sequence().startPhase();
        tavik::GameModel& pm = *started;
        const tavik::MapView& v = tavik::mapScreenView();
        // The unit at least one hex inside the view's edges (selecting it scrolls nothing), the hexes
        // it goes to anywhere the view shows whole.
        const int32_t c0 = v.originCol(), c1 = v.originCol() + 14, r0 = v.originRow(), r1 = v.originRow() + 9;
        auto inView = [&](int32_t c, int32_t r) { return v.hexInView(c, r, true); };
        auto empty = [&](int32_t c, int32_t r) {
            for (int e = 1; e < tavik::unitCount; ++e) {
                const tavik::unitRecord& b = pm.unit(e);
                if (tavik::onMapUnit(b) && b.hexX == c && b.hexY == r) return false;
            }
            return tavik::isOnMap(pm, c, r);
        };
        auto alliedWithin = [&](int32_t c, int32_t r, int d, bool hiddenOnly) {
            for (int e = 1; e < tavik::unitCount; ++e) {
                const tavik::unitRecord& b = pm.unit(e);
                if (tavik::onMapUnit(b) && b.side() == tavik::sideAllied && tavik::hexDistance(c, r, b.hexX, b.hexY) <= d &&
                    (!hiddenOnly || b.hiddenLevel() == 3))
                    return true;
            }
            return false;
        };
        tavik::buildMoveTables(pm);
        for (int slot = 1; slot < tavik::unitCount && unit == 0; ++slot) {
            const tavik::unitRecord& a = pm.unit(slot);
            int16_t stack[3];
            const int points = a.operationPoints();
            if (!tavik::onMapUnit(a) || a.force() != tavik::forceAxis || points < 12 || !a.hasFlag(tavik::unitReady) ||
                a.attackAtStep() == 0 || !inView(a.hexX, a.hexY) || tavik::listStackAtHex(pm, stack, 0, a.hexX, a.hexY) != 1)
                continue;
            // A move that sights a hidden enemy is final at once: no hidden enemy near.
            if (alliedWithin(a.hexX, a.hexY, 5, true)) continue;
            tavik::floodFromUnit(pm, slot, points, false);
            auto cost = [&](int32_t c, int32_t r) { return tavik::distanceAt(pm, c, r) - tavik::floodStartValue; };
            tavik::HexCoord h3{-1, -1}, ha{-1, -1}, en{-1, -1};
            for (int32_t c = c0; c <= c1; ++c)
                for (int32_t r = r0; r <= r1; ++r) {
                    const int d = tavik::hexDistance(a.hexX, a.hexY, c, r);
                    if (h3.col < 0 && d == 3 && empty(c, r) && !alliedWithin(c, r, 1, false) && cost(c, r) >= 0 &&
                        cost(c, r) <= points - 2)
                        h3 = {c, r};
                    const int top = static_cast<int>(pm.cell(c, r).topUnit());
                    if (en.col < 0 && d == 2 && top > 0 && pm.unit(top).side() == tavik::sideAllied) {
                        for (int k = 0; k < 6; ++k) {
                            const tavik::HexXY n = tavik::neighbourOf(a.hexX, a.hexY, k);
                            if (tavik::hexDistance(n.x, n.y, c, r) != 1 || !empty(n.x, n.y) || cost(n.x, n.y) < 0 ||
                                cost(n.x, n.y) > points / 2)
                                continue;
                            en = {c, r};
                            ha = {n.x, n.y};
                            break;
                        }
                    }
                }
            if (h3.col < 0 || en.col < 0) continue;
            unit = slot;
            from = {a.hexX, a.hexY};
            three = h3;
            nextTo = ha;
            enemy = en;
        }
        if (unit == 0) return;
        auto centre = [&](tavik::HexCoord h) {
            return std::pair<int32_t, int32_t>{tavik::hexScreenX(h.col, v.originCol()) + 19,
                                               tavik::hexScreenY(h.col, h.row, v.originRow()) + 16};
        };
        auto& events = platform.nullEvents();
        uint64_t t = clock.nowMs64() + 1000;
        auto move = [&](tavik::HexCoord h) {
            const auto [x, y] = centre(h);
            events.pushAt(t, WindowMessage::mouse(MessageKind::MouseMove, x, y, 0));
        };
        auto down = [&](tavik::HexCoord h) {
            const auto [x, y] = centre(h);
            events.pushAt(t += 50, WindowMessage::mouse(MessageKind::LeftButtonDown, x, y, 1));
        };
        auto up = [&](tavik::HexCoord h) {
            const auto [x, y] = centre(h);
            events.pushAt(t += 50, WindowMessage::mouse(MessageKind::LeftButtonUp, x, y, 0));
        };
        auto key = [&](uint32_t c) { events.pushAt(t += 300, WindowMessage::keyMessage(MessageKind::Char, c)); };
        // The assault's roll is the same on every run.
        vorn::globalDice().setSeed(1944);
        move(from), down(from), up(from);         // select the unit
        key(19);                                  // shot 0: selected
        t += 500, move(three), down(three);       // the destination three away
        key(19);                                  // shot 1: the path and its cost while held
        up(three);                                // the move (10)
        key(19);                                  // shot 2: moved
        t += 500, clickAt(t, 586 + 26, 434 + 10); // Undo (12)
        t += 200, key(19);                        // shot 3: back
        t += 500, move(nextTo), down(nextTo), up(nextTo);  // next to the enemy (10)
        t += 500, move(enemy), down(enemy), up(enemy);     // the assault (11, 15)
        t += 500, clickAt(t, 516 + 56, 190 + 12); // Add All
        t += 500, clickAt(t, 516 + 56, 360 + 12); // Execute (19)
        t += 500, clickAt(t, 170 + 170 + 50, 165 + 116 + 11);  // OK on the result
        t += 200, key(19);                        // shot 4: after the assault
        t += 500, clickAt(t, 140 + 32, 2 + 9);    // End Turn (20)
    });
    EXPECT_EQ(runFor(next(12000)), 0);
    session.dispatcher().removeObserver(observer);
    session.dispatcher().setPort(nullptr);
    ASSERT_NE(unit, 0) << "no Axis unit in view with an empty hex three away and an enemy two away";

    // The orders, in the order the dispatcher handled them.
    std::vector<int> orders;
    size_t firstMove = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
        const int type = seen[i].first;
        if (type == tavik::gmMoveOrder && firstMove == seen.size()) firstMove = i;
        if (firstMove != seen.size() && type >= tavik::gmMoveOrder && type <= tavik::gmEndTurn) orders.push_back(type);
    }
    const std::string text = log();
    EXPECT_EQ(orders, (std::vector<int>{10, 12, 10, 11, 15, 19, 20})) << text;
    // The undo brings back the state from before the move.
    ASSERT_NE(port.before, nullptr);
    ASSERT_LT(firstMove + 1, seen.size());
    EXPECT_NE(seen[firstMove].second, port.hashBefore);
    EXPECT_EQ(seen[firstMove + 1].first, tavik::gmMoveUndo);
    EXPECT_EQ(seen[firstMove + 1].second, port.hashBefore);
    // The pointer each press and release saw, and what it did.
    auto said = [&](const char* what, tavik::HexCoord h, int pointer, const char* action) {
        char line[96];
        std::snprintf(line, sizeof line, "map %s at %d,%d pointer %d: %s", what, static_cast<int>(h.col),
                      static_cast<int>(h.row), pointer, action);
        EXPECT_NE(text.find(line), std::string::npos) << line;
    };
    said("release", from, 16, "select");
    said("press", three, 13, "retarget");
    said("release", three, 13, "execute");
    said("press", nextTo, 13, "retarget");
    said("press", enemy, 7, "assault");
    // The release over the enemy reaches the assault screen, which opened on the press.
    EXPECT_NE(text.find("assault screen: open on"), std::string::npos);
    EXPECT_NE(text.find("assault screen: the assault on"), std::string::npos);
    EXPECT_EQ(m.unit(unit).hexX, nextTo.col);
    EXPECT_EQ(m.unit(unit).hexY, nextTo.row);
    EXPECT_TRUE(platform.nullMessageBoxes().shown().empty());

    // The same orders on a headless machine give the same state after each.
    // (Messages the rules post while they apply these are posted there again by the rules.)
    tavik::HeadlessMachine replay(*port.before);
    size_t k = firstMove;
    int replayed = 0;
    for (const auto& [msg, length] : port.posted) {
        if (msg.type < tavik::gmMoveOrder || msg.type > tavik::gmEndTurn) continue;
        while (k < seen.size() && seen[k].first != msg.type) ++k;
        ASSERT_LT(k, seen.size()) << "message " << msg.type;
        replay.dispatcher().post(msg.type, msg.payload, length);
        EXPECT_EQ(tavik::sharedStateHash(replay.model()), seen[k].second) << "after message " << msg.type;
        ++k;
        ++replayed;
    }
    EXPECT_EQ(replayed, 7);

    // The map view at the five points.
    std::string got;
    for (int n = 0; n <= 4; ++n) {
        const xcIndexedImage image = screenshot(n);
        ASSERT_EQ(image.width, 640);
        char line[64];
        std::snprintf(line, sizeof line, "shot %d %016llx\n", n, static_cast<unsigned long long>(viewHash(image)));
        got += line;
    }
    const std::string path = std::string(VORN_SOURCE_DIR) + "/tests/screens/golden/map_orders_turn.txt";
    if (std::getenv("VORN_UPDATE_GOLDEN") != nullptr) std::ofstream(path) << got;
    std::ifstream in(path);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << "the map views changed; VORN_UPDATE_GOLDEN=1 rewrites " << path;
}

} // namespace
} // namespace screentest
