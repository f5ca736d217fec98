// The special-phase panel on two machines of a network game (the test bus): the U.S. player
// (the host) places and takes back air-interdiction markers and spends replacements and truck
// supply through messages 21-25, and both machines end up with the same game; the rows show
// what is left and which kinds no unit may take; and the panel in the program's map screen.
#include "game/screens/map/orders/specialPanel.h"

#include "tests/screens/gameDataFixture.h"

#include "engine/controls/xcControl.h"
#include "engine/controls/xcScreen.h"
#include "game/harness/GameMsgBus.h"
#include "game/model/session/gameSession.h"
#include "game/model/files/scenarioFiles.h"
#include "game/model/rules/specialPhase.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/orders/mapOrders.h"
#include "game/harness/fixtureModel.h"
#include "game/harness/headlessPlay.h"
#include "game/model/messages/stateHash.h"
#include "game/screens/map/orders/mapPointer.h"
#include "game/screens/play/mapScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tavik;
using namespace tavik::specialPanelPlace;

TEST(AllotmentRow, DrawsWhatFitsAndCountsTheRest) {
    struct Case {
        int kind, count, icons, beyond;
    };
    const Case cases[] = {
        {actionInfantryReplacement, 0, 0, 0},  {actionInfantryReplacement, -3, 0, 0},
        {actionInfantryReplacement, 7, 7, 0},  {actionInfantryReplacement, 8, 6, 2},
        {actionArmourReplacement, 40, 6, 34},  {actionArmourReplacement, 32767, 6, 32761},
        {actionSupply, 4, 4, 0},               {actionSupply, 9, 6, 0},
    };
    for (const Case& c : cases) {
        const AllotmentRowLook look = allotmentRowLook(c.kind, c.count);
        EXPECT_EQ(look.icons, c.icons) << c.kind << " " << c.count;
        EXPECT_EQ(look.beyond, c.beyond) << c.kind << " " << c.count;
        // Icons and the number stay inside the row, left of the mark.
        EXPECT_LE(iconX + iconPitch * look.icons, beyondX);
    }
}

// The fixture game on the bus with the U.S. force to move on the host: four air markers this
// turn, a reduced U.S. infantry unit (slot 1 at 3,3) for the foot replacements, a foot-moving
// U.S. unit (slot 2 at 5,5, beside slot 3; six more stand in column 1) for the truck supply, and no armour for the armour
// replacement.
class SpecialPanelBus : public ::testing::Test {
protected:
    void SetUp() override {
        buildFixtureModel(*hostModel);
        GameModel& m = *hostModel;
        for (scheduleEntry& e : m.block.schedule)
            if (e.turn() == 1 && e.force() == forceUS) e.setMarkerCount(4);
        m.unit(1).highestStep = 2;
        m.unit(2).moveClass = 4;
        // With more than five foot-moving units the U.S. get a truck action.
        for (int k = 0; k < 6; ++k) {
            placeFixtureUnit(m, 10 + k, forceUS, 1, 1 + k);
            m.unit(10 + k).moveClass = 4;
        }
        *guestModel = *hostModel;
        hostMachine = std::make_unique<HeadlessMachine>(*hostModel);
        guestMachine = std::make_unique<HeadlessMachine>(*guestModel);
        bus = std::make_unique<GameMsgBus>(host().dispatcher(), guest().dispatcher());
        for (int p = 0; p < 2; ++p) {
            panels[p] = std::make_unique<SpecialPanel>(machine(p).session(), modes[p]);
            machine(p).dispatcher().addObserver([this, p](const gameMsg& msg, int, bool here) {
                if (here) posted[p].push_back(msg.type);
            });
        }
        host().startNewGame();
        guest().startNewGame();
        playPhaseStart(guest());  // the Axis
        guest().passTurn();
        bus->deliverAll();
        host().runQueuedCommands();
        guest().runQueuedCommands();
        bus->deliverAll();
        playPhaseStart(host());   // the U.S.
        ASSERT_EQ(hostModel->state.forceToMove, forceUS);
        ASSERT_TRUE(host().localPlayerMayAct());
        ASSERT_TRUE(panels[0]->mayAct());
        ASSERT_FALSE(panels[1]->mayAct());
        posted[0].clear();
        posted[1].clear();
    }
    // The turn screen's handshake, the acting player's key and the phase start on both.
    void playPhaseStart(HeadlessMachine& actor) {
        for (int round = 0; round < 2; ++round) {
            host().turnScreenTick();
            bus->deliverAll();
            guest().turnScreenTick();
            bus->deliverAll();
        }
        actor.turnScreenKey();
        bus->deliverAll();
        host().runQueuedCommands();
        guest().runQueuedCommands();
        bus->deliverAll();
    }
    HeadlessMachine& host() { return *hostMachine; }
    HeadlessMachine& guest() { return *guestMachine; }
    HeadlessMachine& machine(int p) { return p == 0 ? host() : guest(); }
    void expectSameGame() {
        EXPECT_EQ(sharedStateHash(*hostModel), sharedStateHash(*guestModel));
        EXPECT_EQ(host().dispatcher().refusedCount(), 0u);
        EXPECT_EQ(guest().dispatcher().refusedCount(), 0u);
    }
    static int32_t slotX(int n) { return airSlotX + airSlotPitch * n + airSlotW / 2; }
    static constexpr int32_t kSlotY = airSlotY + airSlotH / 2;

    std::unique_ptr<GameModel> hostModel = std::make_unique<GameModel>();
    std::unique_ptr<GameModel> guestModel = std::make_unique<GameModel>();
    std::unique_ptr<HeadlessMachine> hostMachine, guestMachine;
    std::unique_ptr<GameMsgBus> bus;
    MapPointerModes modes[2];
    std::unique_ptr<SpecialPanel> panels[2];
    std::vector<int> posted[2];
};

TEST_F(SpecialPanelBus, AnAirMarkerGoesOnAnEnemyHexOnBothMachinesAndCtrlClickTakesItBack) {
    SpecialPanel& panel = *panels[0];
    ASSERT_EQ(panel.mode(), 1);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(panel.slotState(n), slotAvailable) << n;
    // The watching machine cannot choose.
    EXPECT_FALSE(panels[1]->onSpecialPanelClick(mapControl::markerSlots, slotX(0), kSlotY, false));
    EXPECT_EQ(panels[1]->chosenSlot(), -1);

    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::markerSlots, slotX(1), kSlotY, false));
    EXPECT_EQ(panel.slotState(1), slotChosen);
    EXPECT_TRUE(modes[0].markerPickMode);
    EXPECT_EQ(mapPointerAt(*hostModel, modes[0], MapPoint{true, 9, 3, false, true}), mapPointer::airMarker);
    // The other machine shows the slot as available: the choice is this machine's own.
    EXPECT_EQ(panels[1]->slotState(1), slotAvailable);
    // A hex the Allies hold is refused and the choice stays.
    EXPECT_FALSE(panel.onTargetClick(3, 3));
    EXPECT_EQ(panel.chosenSlot(), 1);
    ASSERT_TRUE(panel.onTargetClick(9, 3));
    bus->deliverAll();
    EXPECT_EQ(posted[0], (std::vector<int>{gmAirMarker}));
    EXPECT_FALSE(modes[0].markerPickMode);
    for (GameModel* m : {hostModel.get(), guestModel.get()}) {
        EXPECT_EQ(m->state.airSlots[1], slotPlaced);
        EXPECT_EQ(m->state.airHexes[1].x, 9);
        EXPECT_EQ(m->state.airHexes[1].y, 3);
        EXPECT_TRUE(m->cell(9, 3).hasFlag(cellAirMarker));
    }
    EXPECT_EQ(panels[1]->slotState(1), slotPlaced);
    expectSameGame();

    // A second marker on the same hex is refused before anything is posted.
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::markerSlots, slotX(0), kSlotY, false));
    EXPECT_FALSE(panel.onTargetClick(9, 3));
    // Another click on the panel only cancels the choice.
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::footSteps, rowX + 5, rowY[0] + 5, false));
    EXPECT_EQ(panel.chosenSlot(), -1);
    EXPECT_FALSE(panel.row(actionInfantryReplacement).pending);
    EXPECT_FALSE(modes[0].markerPickMode);

    // A plain click on the placed slot only centres the view on its hex.
    std::vector<std::pair<int, int>> centred;
    panel.hooks.centreOn = [&](int32_t c, int32_t r) { centred.emplace_back(c, r); };
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::markerSlots, slotX(1), kSlotY, false));
    EXPECT_EQ(centred, (std::vector<std::pair<int, int>>{{9, 3}}));
    EXPECT_EQ(panel.chosenSlot(), -1);
    // Ctrl takes it back on both machines.
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::markerSlots, slotX(1), kSlotY, true));
    bus->deliverAll();
    // The placement was the pending undoable action: it becomes final first (11).
    EXPECT_EQ(posted[0], (std::vector<int>{gmAirMarker, gmMoveCommit, gmAirRemove}));
    for (GameModel* m : {hostModel.get(), guestModel.get()}) {
        EXPECT_EQ(m->state.airSlots[1], slotAvailable);
        EXPECT_FALSE(m->cell(9, 3).hasFlag(cellAirMarker));
    }
    expectSameGame();
    EXPECT_TRUE(posted[1].empty());
}

TEST_F(SpecialPanelBus, ReplacementAndSupplyPicksSpendAllotmentsThroughMessage21) {
    SpecialPanel& panel = *panels[0];
    const AllotmentRowState foot = panel.row(actionInfantryReplacement);
    EXPECT_EQ(foot.count, 2);
    EXPECT_EQ(foot.eligible, 1);
    EXPECT_TRUE(foot.enabled);
    EXPECT_FALSE(foot.noEligibleMark);
    // Allotments left and no unit to take them: disabled, with the mark.
    const AllotmentRowState armour = panel.row(actionArmourReplacement);
    EXPECT_EQ(armour.count, 1);
    EXPECT_EQ(armour.eligible, 0);
    EXPECT_FALSE(armour.enabled);
    EXPECT_TRUE(armour.noEligibleMark);
    EXPECT_FALSE(panel.onSpecialPanelClick(mapControl::armourSteps, rowX + 5, rowY[1] + 5, false));
    EXPECT_FALSE(modes[0].armourReplacementPick);
    // The watching machine sees the same counts but may not spend them.
    EXPECT_EQ(panels[1]->row(actionInfantryReplacement).count, 2);
    EXPECT_FALSE(panels[1]->row(actionInfantryReplacement).enabled);

    // Foot replacements: the row, then the unit's hex twice (the first picks the stack up).
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::footSteps, rowX + 5, rowY[0] + 5, false));
    EXPECT_TRUE(modes[0].footReplacementPick);
    EXPECT_TRUE(hostModel->cell(3, 3).hasFlag(cellHighlighted));
    EXPECT_FALSE(hostModel->cell(5, 5).hasFlag(cellHighlighted));
    EXPECT_FALSE(panel.onMapPick(5, 5));  // not marked
    EXPECT_TRUE(panel.onMapPick(3, 3));
    EXPECT_TRUE(posted[0].empty());
    EXPECT_EQ(hostModel->order.selectionActive, 1);
    ASSERT_TRUE(panel.onMapPick(3, 3));
    bus->deliverAll();
    EXPECT_EQ(posted[0], (std::vector<int>{gmUnitAction}));
    EXPECT_FALSE(modes[0].footReplacementPick);
    EXPECT_FALSE(hostModel->cell(3, 3).hasFlag(cellHighlighted));
    for (GameModel* m : {hostModel.get(), guestModel.get()}) {
        EXPECT_EQ(m->state.infantryReplacements[forceUS], 1);
        EXPECT_EQ(m->unit(1).step, 2);
    }
    expectSameGame();
    // One left and nobody to take it.
    EXPECT_TRUE(panel.row(actionInfantryReplacement).noEligibleMark);
    EXPECT_FALSE(panel.row(actionInfantryReplacement).enabled);

    // Truck supply: the row, the stack of slots 2 and 3, then slot 0 of the stack panel.
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::supplyActions, rowX + 5, rowY[2] + 5, false));
    EXPECT_TRUE(modes[0].supplyPick);
    ASSERT_TRUE(panel.onMapPick(5, 5));
    ASSERT_EQ(hostModel->order.units[0], 2);
    ASSERT_EQ(hostModel->order.units[1], 3);
    EXPECT_FALSE(panel.onPanelSlotPick(1));  // slot 3 moves by wheel: not eligible
    EXPECT_FALSE(panel.onPanelSlotPick(2));  // empty
    EXPECT_TRUE(modes[0].supplyPick);
    const int pointsBefore = hostModel->unit(2).phasePoints;
    ASSERT_TRUE(panel.onPanelSlotPick(0));
    bus->deliverAll();
    EXPECT_EQ(posted[0], (std::vector<int>{gmUnitAction, gmMoveCommit, gmUnitAction}));
    for (GameModel* m : {hostModel.get(), guestModel.get()}) {
        const unitRecord& u = m->unit(2);
        EXPECT_EQ(m->state.supplyActions[forceUS], 0);
        EXPECT_TRUE(u.hasFlag(unitTruckSupplied));
        EXPECT_EQ(u.moveClass, 1);
        // Three hexes from the Axis at 8,5: the bonus of 3 is halved twice to nothing.
        EXPECT_EQ(u.phasePoints, pointsBefore);
    }
    expectSameGame();
    const AllotmentRowState supply = panel.row(actionSupply);
    EXPECT_EQ(supply.count, 0);
    EXPECT_FALSE(supply.enabled);
    EXPECT_FALSE(supply.noEligibleMark);
    EXPECT_TRUE(posted[1].empty());
}

TEST_F(SpecialPanelBus, APendingPickEndsWithTheTurnAndLeavesNoHighlight) {
    SpecialPanel& panel = *panels[0];
    ASSERT_TRUE(panel.onSpecialPanelClick(mapControl::footSteps, rowX + 5, rowY[0] + 5, false));
    ASSERT_TRUE(hostModel->cell(3, 3).hasFlag(cellHighlighted));
    host().passTurn();
    bus->deliverAll();
    EXPECT_FALSE(panel.anythingPending());
    EXPECT_FALSE(modes[0].special());
    for (int x = 1; x <= fixtureColumns; ++x)
        for (int y = 1; y <= fixtureRows; ++y) EXPECT_FALSE(hostModel->cell(x, y).hasFlag(cellHighlighted)) << x << "," << y;
    expectSameGame();
}

} // namespace

// The panel in the program: on the Bastogne game's first Axis phase a press on the supply row
// (control 23) switches the map pointer to the supply pick, the first release on a highlighted
// hex picks its stack up and the second gives the truck action to its one eligible unit
// (message 21 through the program's session); the armour row, with no armour to take a step,
// stays disabled.
namespace screentest {
namespace {

using namespace tavik;

class SpecialPanelOnMap : public GameDataTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(bootWithScenario("bastogne"));
        doMapScreen(mapStartNew);
        event();  // the start kind
        event();  // the turn screen
        event(xk_EVENT_KEY, ' ');
        event();  // the phase start and the side panel
        ASSERT_TRUE(mapScreenIsTop());
    }
    void TearDown() override {
        if (xScreenStack != nullptr) {
            xScreenStack->xCloseAllPopups();
            xScreenStack->xCloseScreen();
        }
        GameDataTest::TearDown();
    }
    void event(int32_t kind = xk_EVENT_TICK, int32_t code = 0, int32_t flags = 0, int32_t x = 0, int32_t y = 0) {
        xScreenStack->xDispatchEvent(xcEvent::make(kind, code, flags, x, y, x, y));
    }
    static int32_t controlState(int32_t id) {
        auto* c = dynamic_cast<xcControl*>(xScreenStack->xBase().xFindElement(id));
        return c != nullptr ? c->xGetState() : -1;
    }
};

TEST_F(SpecialPanelOnMap, TheSupplyRowThenTwoClicksOnAUnitSpendATruckAction) {
    GameModel& m = gameModel();
    ASSERT_EQ(m.state.forceToMove, forceAxis);
    const int before = m.state.supplyActions[forceAxis];
    ASSERT_GT(before, 0);
    EXPECT_EQ(controlState(mapControl::supplyActions), 0);
    EXPECT_EQ(controlState(mapControl::armourSteps), specialPanel().row(actionArmourReplacement).enabled ? 0 : 2);
    std::vector<int> posted;
    const int observer = gameDispatcher().addObserver([&](const gameMsg& msg, int, bool here) {
        if (here) posted.push_back(msg.type);
    });
    event(xk_EVENT_DRAG_START, mapControl::supplyActions, 0, rowX + 10, rowY[2] + 10);
    EXPECT_TRUE(mapOrdersState().modes.supplyPick);
    // A highlighted hex in view whose stack holds exactly one unit that may take the action.
    const MapView& v = mapScreenView();
    HexCoord target{0, 0};
    for (int32_t c = v.originCol() + 1; c < v.originCol() + 14 && target.col == 0; ++c)
        for (int32_t r = v.originRow() + 1; r < v.originRow() + 10 && target.col == 0; ++r) {
            if (!isOnMap(m, c, r) || !m.cell(c, r).hasFlag(cellHighlighted)) continue;
            int16_t stack[3];
            const int n = listStackAtHex(m, stack, 0, c, r);
            int eligible = 0;
            for (int i = 0; i < n; ++i) eligible += canReceiveAllotment(m, stack[i], actionSupply);
            if (eligible == 1) target = {c, r};
        }
    ASSERT_NE(target.col, 0) << "no highlighted stack in view";
    const int32_t x = hexScreenX(target.col, v.originCol()) + 19, y = hexScreenY(target.col, target.row, v.originRow()) + 16;
    for (int click = 0; click < 2; ++click) {
        event(xk_EVENT_DRAG_START, mapControl::map, 0, x, y);
        event(xk_EVENT_DRAG_END, mapControl::map, 0, x, y);
    }
    gameDispatcher().removeObserver(observer);
    EXPECT_EQ(posted, (std::vector<int>{gmUnitAction})) << log();
    EXPECT_EQ(m.state.supplyActions[forceAxis], before - 1);
    EXPECT_FALSE(mapOrdersState().modes.supplyPick);
    EXPECT_FALSE(m.cell(target.col, target.row).hasFlag(cellHighlighted));
    // The unit that took it is selected and carries the trucks.
    ASSERT_EQ(m.order.selectionActive, 1);
    EXPECT_TRUE(m.unit(m.order.units[0]).hasFlag(unitTruckSupplied));
}

} // namespace
} // namespace screentest
