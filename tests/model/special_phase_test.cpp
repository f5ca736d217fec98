// Special-phase messages on two machines: replacement steps, truck supply and markers are
// applied alike, refused when the unit or slot cannot take them, and taken back by undo.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "game/model/messages/GameDispatcher.h"
#include "game/harness/GameMsgBus.h"
#include "game/harness/fixtureModel.h"
#include "game/model/rules/ruleHandlers.h"
#include "game/model/rules/specialPhase.h"
#include "game/model/messages/stateHash.h"
#include "game/model/rules/zones.h"

using namespace tavik;

namespace {

// Both models are built the same way and each sits behind its own dispatcher, with the bus
// carrying messages between the two. Members are destroyed in reverse order of declaration, so the
// bus goes first, then the dispatchers built on the models, then the models.
struct PhaseMachines {
    std::unique_ptr<GameModel> models[2];
    std::unique_ptr<GameDispatcher> machines[2];
    ModelRules rules[2];
    std::unique_ptr<GameMsgBus> bus;

    // The adjust function runs on both models and has to change them alike, or the first hash
    // comparison already fails. It runs before the zones are rebuilt, so that they are computed
    // from the adjusted units and hexes.
    explicit PhaseMachines(const std::function<void(GameModel&)>& adjust) {
        for (int p = 0; p < 2; ++p) {
            models[p] = std::make_unique<GameModel>();
            buildFixtureModel(*models[p]);
            adjust(*models[p]);
            rebuildZones(*models[p], false);
            machines[p] = std::make_unique<GameDispatcher>(*models[p]);
            rules[p] = registerModelRules(*machines[p]);
        }
        bus = std::make_unique<GameMsgBus>(*machines[0], *machines[1]);
    }
    // Sends from machine 1 and lets the bus deliver everything before the hashes are compared. The
    // hash returned is that of machine 0, the receiver: a test sees a refusal as an unchanged hash
    // and an undo as a return to an earlier one.
    uint64_t post(int type, const void* payload, int length) {
        machines[1]->post(type, payload, length);
        bus->deliverAll();
        EXPECT_EQ(sharedStateHash(*models[0]), sharedStateHash(*models[1])) << "after message " << type;
        return sharedStateHash(*models[0]);
    }
    GameModel& model() { return *models[0]; }
};

// Message 12 carries the poster's selection; any stack of the force to move will do.
moveOrder undoPayload() {
    moveOrder o{};
    o.hexX = 8;
    o.hexY = 5;
    o.force = forceAxis;
    return o;
}

phaseAction action(int kind, int unit, int x, int y, int slot = 0) {
    phaseAction a{};
    a.kind = static_cast<uint8_t>(kind);
    a.unit = static_cast<int16_t>(unit);
    a.hexX = static_cast<int16_t>(x);
    a.hexY = static_cast<int16_t>(y);
    a.markerSlot = static_cast<uint8_t>(slot);
    return a;
}

} // namespace

TEST(SpecialPhase, ReplacementStepAndItsUndo) {
    // Raising the highest step to 2 leaves room for exactly one replacement: the first action
    // brings unit 5 to step 2, and the second, with the same payload, is refused.
    PhaseMachines t([](GameModel& m) { m.unit(5).highestStep = 2; });
    const uint64_t before = sharedStateHash(t.model());
    const phaseAction a = action(actionInfantryReplacement, 5, 8, 5);
    t.post(gmUnitAction, &a, sizeof(a));
    EXPECT_EQ(t.model().unit(5).step, 2);
    EXPECT_EQ(t.model().state.infantryReplacements[forceAxis], 1);
    EXPECT_FALSE(t.model().unit(5).hasFlag(unitReady));
    // At its highest step (and used) it can take no more.
    const uint64_t full = t.post(gmUnitAction, &a, sizeof(a));
    EXPECT_EQ(t.model().unit(5).step, 2);
    const moveOrder o = undoPayload();
    // Shows that the first action did change the state; otherwise the undo check below would also
    // hold if nothing had ever been applied.
    EXPECT_NE(full, before);
    EXPECT_EQ(t.post(gmMoveUndo, &o, sizeof(o)), before) << "a refused action does not replace the undo record";
}

TEST(SpecialPhase, UndoGivesTheAllotmentBack) {
    struct Case {
        int kind;
        std::function<void(GameModel&)> adjust;
    };
    const Case cases[] = {
        {actionInfantryReplacement, [](GameModel& m) { m.unit(5).highestStep = 2; }},
        {actionArmourReplacement, [](GameModel& m) {
             m.unit(5).highestStep = 2;
             m.unit(5).unitClass = classArmour;
         }},
        {actionSupply, [](GameModel& m) { m.unit(5).moveClass = 4; }},
    };
    for (const Case& c : cases) {
        PhaseMachines t(c.adjust);
        const uint64_t before = sharedStateHash(t.model());
        const phaseAction a = action(c.kind, 5, 8, 5);
        const uint64_t applied = t.post(gmUnitAction, &a, sizeof(a));
        EXPECT_NE(applied, before) << c.kind;
        const moveOrder o = undoPayload();
        EXPECT_EQ(t.post(gmMoveUndo, &o, sizeof(o)), before) << c.kind;
    }
    // The loop compares hashes only, so the supply action runs once more to look at the fields:
    // class 4 becomes 1, the truck flag is set and the force has no supply action left.
    PhaseMachines t([](GameModel& m) { m.unit(5).moveClass = 4; });
    const phaseAction a = action(actionSupply, 5, 8, 5);
    t.post(gmUnitAction, &a, sizeof(a));
    const unitRecord& u = t.model().unit(5);
    EXPECT_TRUE(u.hasFlag(unitTruckSupplied));
    EXPECT_EQ(u.moveClass, 1);
    EXPECT_EQ(t.model().state.supplyActions[forceAxis], 0);
}

TEST(SpecialPhase, MarkersPlacedCheckedAndTakenBack) {
    PhaseMachines t([](GameModel& m) { m.state.airSlots[0] = slotAvailable; });
    const uint64_t before = sharedStateHash(t.model());
    const phaseAction own = action(actionAirMarker, 0, 9, 4);   // an Axis hex
    EXPECT_EQ(t.post(gmAirMarker, &own, sizeof(own)), before) << "own hex refused";
    const phaseAction air = action(actionAirMarker, 0, 4, 4);
    t.post(gmAirMarker, &air, sizeof(air));
    EXPECT_EQ(t.model().state.airSlots[0], slotPlaced);
    EXPECT_TRUE(t.model().cell(4, 4).hasFlag(cellAirMarker));
    const uint64_t placed = sharedStateHash(t.model());
    EXPECT_EQ(t.post(gmAirMarker, &air, sizeof(air)), placed) << "slot already placed";
    // A Greif action sent as an air marker message: the kind in the payload does not fit the
    // message type, so the state has to stay as it was.
    const phaseAction wrongKind = action(actionGreifMarker, 0, 3, 3);
    EXPECT_EQ(t.post(gmAirMarker, &wrongKind, sizeof(wrongKind)), placed);
    const moveOrder o = undoPayload();
    // Two refused messages lie between the placing and this undo, and it is still the placed
    // marker that is taken back.
    t.post(gmMoveUndo, &o, sizeof(o));
    EXPECT_EQ(t.model().state.airSlots[0], slotAvailable);
    EXPECT_FALSE(t.model().cell(4, 4).hasFlag(cellAirMarker));
    // Greif: placed, then taken back by message 23; removing a free slot is refused.
    const phaseAction greif = action(actionGreifMarker, 0, 3, 3, 1);
    t.post(gmGreifMarker, &greif, sizeof(greif));
    EXPECT_TRUE(t.model().cell(3, 3).hasFlag(cellGreifMarker));
    // The payload of message 23 is the bare slot number in two bytes, not a phaseAction; 1 is the
    // marker slot used for the placing above.
    const int16_t slot = 1;
    t.post(gmGreifRemove, &slot, 2);
    EXPECT_FALSE(t.model().cell(3, 3).hasFlag(cellGreifMarker));
    EXPECT_EQ(t.model().state.greifSlots[1], slotAvailable);
    const uint64_t now = sharedStateHash(t.model());
    EXPECT_EQ(t.post(gmGreifRemove, &slot, 2), now);
}
