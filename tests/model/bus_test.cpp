// Two machines on the test bus stay in step, and the state hash sees only shared state.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/records/GameModel.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/messages/stateHash.h"
#include "msgTestSupport.h"

using namespace tavik;
using namespace tavik::test;

namespace {

// Stand-ins for the rules, registered alike on both machines. The poster's machine also
// writes its local state (selection, viewer, path marks) as the real rules do, and posts a
// follow-up message from inside a handler.
void installStandInRules(GameDispatcher& d) {
    d.setHandler(GameHandler::setup, [](GameDispatcher& disp, const gameMsg& msg, int) {
        disp.model().state.timeLimit = payloadWord(msg, 0);
    });
    d.setHandler(GameHandler::move, [](GameDispatcher& disp, const gameMsg& msg, int) {
        GameModel& m = disp.model();
        moveOrder o;
        // The payload is raw bytes, so it is copied into a typed record instead of being read
        // through a cast pointer, which could break alignment and aliasing rules.
        std::memcpy(&o, msg.payload, sizeof(o));
        // True on the machine whose own player sent the message. Both machines run this handler
        // for the same message, and this is what tells them apart.
        const bool poster = disp.isLocalPlayer(msg.sender) != 0;
        for (int i = 0; i < 3; ++i) {
            if (o.moving[i] == 0) continue;
            unitRecord& u = m.unit(o.moving[i]);
            int x = u.hexX, y = u.hexY;
            // The unit leaves the count of its starting hex here and joins that of its final hex
            // after the loop. The hexes in between are passed through and their counts do not
            // change.
            m.cell(x, y).setUnitsInHex(m.cell(x, y).unitsInHex() - 1);
            for (int s = 0; s < o.pathLength && o.path[s] != 0; ++s) {
                // Path entries are direction plus one, so that 0 can end the path. An entry of 1
                // is direction 0, north, and 5 is direction 4, south-west. A step that cannot be
                // made ends the move at the hex reached so far.
                if (stepHex(x, y, o.path[s] - 1) == 0) break;
                m.cell(x, y).setOwner(static_cast<unsigned>(u.side()));
                // Path marks are local, so writing them on one machine alone must not disturb the
                // hash.
                if (poster) m.cell(x, y).setOverlayMarker(31);
                --u.phasePoints;
            }
            u.hexX = static_cast<uint8_t>(x);
            u.hexY = static_cast<uint8_t>(y);
            u.setFlag(unitMoved, true);
            m.cell(x, y).setUnitsInHex(m.cell(x, y).unitsInHex() + 1);
            if (poster) {
                // From here the two machines differ on purpose: the poster marks its selection and
                // the other sets a hidden level. The final hash comparison would fail if any of
                // these fields were counted as shared.
                u.setFlag(unitVisited, true);
                u.destX = static_cast<uint8_t>(x);
                u.setStackGroup(4);
                m.cell(x, y).setFlag(cellSelectedStack, true);
            } else {
                u.setHiddenLevel(2);
            }
        }
        // The follow-up is posted by the poster alone. If both machines did so, one move would be
        // committed twice.
        if (poster) {
            const int16_t flag = 1;
            disp.post(gmMoveCommit, &flag, 2);
        }
    });
    d.setHandler(GameHandler::undo, [](GameDispatcher& disp, const gameMsg&, int) {
        // Counts the commits in a shared field, under the force to move. The test reads these
        // counters to show that a message posted from inside a handler reached both machines.
        ++disp.model().state.airStrike[disp.model().state.forceToMove];
    });
    d.setHandler(GameHandler::specialPhase, [](GameDispatcher& disp, const gameMsg& msg, int) {
        phaseAction a;
        std::memcpy(&a, msg.payload, sizeof(a));
        GameModel& m = disp.model();
        m.state.greifSlots[a.markerSlot] = slotPlaced;
        m.state.greifHexes[a.markerSlot] = hexPoint32{a.hexX, a.hexY};
        // One call sets a shared flag, the Greif marker, together with a local one, the redraw
        // request. The hash has to tell them apart within the same cell.
        m.cell(a.hexX, a.hexY).setFlag(cellGreifMarker | cellRedraw, true);
    });
    d.setHandler(GameHandler::turn, [](GameDispatcher& disp, const gameMsg& msg, int) {
        gameState& s = disp.model().state;
        // The turn passes from the Axis to the US, then to the British and back to the Axis, so
        // three accepted end-of-turn messages make a full round.
        s.forceToMove = static_cast<int16_t>(s.forceToMove == forceAxis ? forceUS : (s.forceToMove == forceUS ? forceBritish : forceAxis));
        s.sideToMove = sideOfForce(s.forceToMove);
        if (disp.isLocalPlayer(msg.sender) != 0) {
            s.viewingForce = s.forceToMove;
            s.viewingSide = s.sideToMove;
        }
    });
}

moveOrder orderFor(int unit, int x, int y, int force, std::initializer_list<int> path) {
    moveOrder o{};
    o.units[0] = static_cast<int16_t>(unit);
    o.moving[0] = static_cast<int16_t>(unit);
    o.hexX = static_cast<int16_t>(x);
    o.hexY = static_cast<int16_t>(y);
    o.force = static_cast<int16_t>(force);
    int n = 0;
    // The caller gives directions already raised by one, as the move handler expects them: {4, 4}
    // means two steps south.
    for (int d : path) o.path[n++] = static_cast<uint8_t>(d);
    o.pathLength = static_cast<int16_t>(n);
    return o;
}

} // namespace

TEST(TestBus, TwoMachinesFedOneStreamEndEqual) {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    for (int p = 0; p < 2; ++p) {
        models[p] = std::make_unique<GameModel>();
        buildFixtureModel(*models[p]);
        machines[p] = std::make_unique<GameDispatcher>(*models[p]);
        installStandInRules(*machines[p]);
    }
    GameMsgBus bus(*machines[0], *machines[1]);
    // Both machines must start from the same hash, or the equality at the end would prove nothing.
    const uint64_t start = sharedStateHash(*models[0]);
    ASSERT_EQ(sharedStateHash(*models[1]), start);

    // A recorded game: each message is posted by the machine of its sender. Player 0 plays
    // the Allied side, player 1 the Axis, which moves first.
    const std::vector<Msg> stream = {
        words(gmTimeLimit, 0, {5}),
        words(gmTimeLimit, 1, {9}),                                          // refused: set-up from the guest
        record(gmMoveOrder, 1, orderFor(5, 8, 5, forceAxis, {1, 5})),        // north, then south-west
        record(gmMoveOrder, 0, orderFor(1, 3, 3, forceUS, {4})),             // refused: the Allies may not act
        record(gmGreifMarker, 1, fixtureAction(actionGreifMarker, 0)),
        words(gmEndTurn, 1, {0}),
        record(gmMoveOrder, 0, orderFor(1, 3, 3, forceUS, {4, 4})),
        words(gmWeatherRoll, 1, {2, 3}),                                     // refused: only the host rolls
        words(gmWeatherRoll, 0, {2, 3}),
        words(gmReinforceDelay, 0, {9, 4}),
        words(gmEndTurn, 1, {0}),                                            // refused: the guest may not act
        words(gmEndTurn, 0, {0}),
        words(gmEndTurn, 0, {0}),
        record(gmMoveOrder, 1, orderFor(6, 9, 2, forceAxis, {4, 4, 3})),
    };
    for (const Msg& m : stream) {
        machines[m.msg.sender]->post(m.msg.type, m.msg.payload, m.length);
        // The bus is emptied after each message, so a move's commit is handled before the next
        // message is posted. Otherwise the turn could pass first and the commit would be counted
        // for the wrong force.
        bus.deliverAll();
    }
    // The stream marks four messages as refused. Both machines count all four, so the sender's own
    // machine refuses a bad message too and does not apply it alone.
    EXPECT_EQ(machines[0]->refusedCount(), 4u);
    EXPECT_EQ(machines[1]->refusedCount(), 4u);
    EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1]));
    EXPECT_NE(sharedStateHash(*models[0]), start);
    // What the stream did, on both machines.
    for (int p = 0; p < 2; ++p) {
        const GameModel& m = *models[p];
        // The guest's later value of 9 was refused, so the host's 5 stands.
        EXPECT_EQ(m.state.timeLimit, 5);
        EXPECT_EQ(m.unit(5).hexX, 7);
        // Unit 1 goes from row 3 to row 5 with its accepted order of two steps south. Had the
        // earlier, refused order been applied as well, it would stand one row further.
        EXPECT_EQ(m.unit(1).hexY, 5);
        EXPECT_EQ(m.state.greifSlots[0], slotPlaced);
        EXPECT_EQ(m.block.weather[2].code(), 3u);
        EXPECT_EQ(m.unit(9).arrivalCountdown, 4);
        // Three of the four end-of-turn messages are accepted, which brings the turn round to the
        // Axis again.
        EXPECT_EQ(m.state.forceToMove, forceAxis);
        EXPECT_EQ(m.state.airStrike[forceAxis], 1 + 2) << "each move's commit, posted from its handler";
        EXPECT_EQ(m.state.airStrike[forceUS], 1);
    }
    // Their local states differ, as they should.
    EXPECT_NE(models[0]->unit(1).destX, models[1]->unit(1).destX);
    EXPECT_NE(models[0]->unit(5).hiddenLevel(), models[1]->unit(5).hiddenLevel());
}

TEST(StateHash, SeesSharedFieldsOnly) {
    auto base = std::make_unique<GameModel>();
    buildFixtureModel(*base);
    const uint64_t h = sharedStateHash(*base);
    // The shared flag says whether the change must alter the hash. A new field of the model
    // deserves a case here: a shared field left out of the hash hides a divergence, and a local
    // one taken in reports a false one.
    struct Case {
        const char* name;
        bool shared;
        std::function<void(GameModel&)> change;
    };
    // Some fields are shared in part. A Greif slot counts when placed but not when merely chosen,
    // and among the history values 0x3000 must go unnoticed while 0x0045 must be seen.
    const Case cases[] = {
        {"viewing side", false, [](GameModel& m) { m.state.viewingSide = sideAllied; m.state.viewingForce = forceUS; }},
        {"e-mail marker", false, [](GameModel& m) { m.state.emailMarker = 101; }},
        {"last save slot", false, [](GameModel& m) { m.state.lastSaveSlot = 4; }},
        {"slot chosen here", false, [](GameModel& m) { m.state.greifSlots[1] = slotChosen; }},
        {"shown unit and stack picture", false, [](GameModel& m) { m.cell(3, 3).setTopUnit(2); m.cell(3, 3).setStackPicture(5); }},
        {"path marks", false, [](GameModel& m) { m.cell(4, 4).setOverlayMarker(12); }},
        {"selected, highlighted, redraw", false, [](GameModel& m) { m.cell(4, 4).setFlag(cellSelectedStack | cellHighlighted | cellRedraw | cellShaded, true); }},
        {"label width", false, [](GameModel& m) { m.cities[1].labelWidth = 40; }},
        {"hidden level and stack group", false, [](GameModel& m) { m.unit(5).setHiddenLevel(3); m.unit(5).setStackGroup(9); }},
        {"visited and group marks", false, [](GameModel& m) { m.unit(5).setFlag(unitVisited | unitGroupMarks | unitInSupportRange, true); }},
        {"selection record", false, [](GameModel& m) { m.order.units[0] = 5; m.order.selectionActive = 1; }},
        {"options", false, [](GameModel& m) { m.options.grid = 1; }},
        {"history level", false, [](GameModel& m) { m.history.block[0][0][5] = 0x3000; m.history.viewedTurn = 4; }},
        {"unit hex", true, [](GameModel& m) { m.unit(5).hexY = 6; }},
        {"unit moved", true, [](GameModel& m) { m.unit(5).setFlag(unitMoved, true); }},
        {"eliminated", true, [](GameModel& m) { m.unit(5).setEliminated(true); }},
        {"owner", true, [](GameModel& m) { m.cell(4, 4).setOwner(sideAxis); }},
        {"unit count", true, [](GameModel& m) { m.cell(4, 4).setUnitsInHex(1); }},
        {"Greif marker", true, [](GameModel& m) { m.cell(4, 4).setFlag(cellGreifMarker, true); }},
        {"slot placed", true, [](GameModel& m) { m.state.greifSlots[1] = slotPlaced; }},
        {"weather", true, [](GameModel& m) { m.block.weather[1].setCode(3); }},
        {"victory points", true, [](GameModel& m) { m.victory.alliedHistory[3] = 7; }},
        {"history position", true, [](GameModel& m) { m.history.block[1][0][5] = 0x0045; }},
        {"turn", true, [](GameModel& m) { m.state.turn = 2; }},
    };
    for (const Case& c : cases) {
        // Every case starts from a new copy of the base, so changes do not add up and a failure
        // points to the one field named.
        auto changed = std::make_unique<GameModel>(*base);
        c.change(*changed);
        if (c.shared) {
            EXPECT_NE(sharedStateHash(*changed), h) << c.name;
        } else {
            EXPECT_EQ(sharedStateHash(*changed), h) << c.name;
        }
    }
}
