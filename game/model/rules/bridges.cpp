/*
 * Carries a bridge order from the selected stack to the map. canBuildFrom and canBlowFrom decide
 * what a stack may do and highlight its targets. The order functions copy the selection in
 * model.order into a bridgeOrder and post it. The registered content check and handler then test
 * the record, and one of the apply functions changes the hexsides, road links and flags. Dice are
 * drawn when a blow is posted and travel in the record, so applying it draws none. Direction loops
 * and slot loops in the apply functions run from high to low, which decides which unit acts first.
 */
#include "game/model/rules/bridges.h"

#include <cstdio>
#include <cstring>

#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/combatSetup.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/records/modelDice.h"
#include "game/model/records/deterministic.h"

namespace tavik {

namespace {

bool isBlown(unsigned f) { return f == hexsideRiverBlown || f == hexsideMajorRiverBlown; }
// Relies on the numeric order of the hexside features: whatever lies from hexsideCrossing through
// hexsideMajorRiver counts, so a new feature value placed inside that range would become blowable.
bool isIntactCrossing(unsigned f) { return f >= hexsideCrossing && f <= hexsideMajorRiver; }

// Derives the answer from the hexsides themselves rather than from cellBlownBridgeEnd, so
// applyBuildBridge can recompute that flag after one of several blown bridges has been restored.
bool hasBlownHexside(const GameModel& model, int x, int y) {
    for (int d = 0; d < 6; ++d) {
        if (isBlown(model.cell(x, y).hexsideFeature(d))) return true;
    }
    return false;
}

// Road links hold one bit per direction, and the other bits are kept. Links 5 (directions 0 and 2)
// with d = 2 switched off become 1. This edits one hex, so callers repeat it on the neighbour with
// the opposite direction.
void setRoadLink(mapCell& c, int d, bool on) {
    unsigned links = c.roadLinks();
    links = on ? (links | (1u << d)) : (links & ~(1u << d));
    c.setRoadLinks(links);
}

// Excludes the closed range classArtillery to classSupply, so it depends on the order of the class
// values; classes numbered above classSupply pass.
bool canBlowClass(int unitClass) { return unitClass < classArtillery || unitClass > classSupply; }

// The first valid slot decides for the whole stack. An empty stack falls back to the side to move,
// so enemyAdjacent still gets a side to compare with.
int sideOfUnits(const GameModel& model, const int16_t units[3]) {
    for (int i = 0; i < 3; ++i) {
        if (units[i] > 0 && validUnitSlot(units[i])) return model.unit(units[i]).side();
    }
    return model.sideToMove();
}

bool isNeighbour(int x, int y, int tx, int ty) { return hexDistance(x, y, tx, ty) == 1; }

// The caller must have tested blowableCrossing first, because the neighbour's cell is written
// without a map check. Bridge state 1 means blown here and 0 means rebuilt in applyBuildBridge.
// Features, links and flags have to change together on both hexes, since the later tests read them
// from either end.
void blowCrossing(GameModel& model, int x, int y, int d) {
    const HexXY n = neighbourOf(x, y, d);
    const int back = oppositeDirection(d);
    model.cell(x, y).setFlag(cellBlownBridgeEnd, true);
    model.cell(n.x, n.y).setFlag(cellBlownBridgeEnd, true);
    setHexsideBridgeState(model, x, y, d, 1);
    setHexsideBridgeState(model, n.x, n.y, back, 1);
    setRoadLink(model.cell(x, y), d, false);
    setRoadLink(model.cell(n.x, n.y), back, false);
}

} // namespace

// Answers 1 or 0 rather than a bool, and looks at the hex itself before its neighbours. Any `side`
// other than sideAxis is treated as facing the Axis.
int enemyAdjacent(const GameModel& model, int x, int y, int side) {
    const int other = side == sideAxis ? sideAllied : sideAxis;
    if (sideOnHex(model, x, y, other)) return 1;
    return sideNextTo(model, x, y, other) ? 1 : 0;
}

// A river feature is not enough: a road must lead across it as well. One marked end does not rule
// the crossing out, because that hex may be the end of a different blown bridge; two marked ends
// do.
bool blowableCrossing(const GameModel& model, int x, int y, int d) {
    const HexXY n = neighbourOf(x, y, d);
    if (!isOnMap(model, n.x, n.y)) return false;
    const mapCell& c = model.cell(x, y);
    if (!isIntactCrossing(c.hexsideFeature(d)) || !c.hasRoadToward(d)) return false;
    return !(c.hasFlag(cellBlownBridgeEnd) && model.cell(n.x, n.y).hasFlag(cellBlownBridgeEnd));
}

int canBuildFrom(GameModel& model, int x, int y, const int16_t units[3], bool mark) {
    if (!isOnMap(model, x, y)) return 0;
    bool engineer = false;
    for (int i = 0; i < 3; ++i) {
        // The sign is tested before the slot is used as an index; 0 stands for an empty place in
        // the stack.
        if (units[i] <= 0 || !validUnitSlot(units[i])) continue;
        const unitRecord& u = model.unit(units[i]);
        if (u.unitClass == classEngineer && u.hasFlag(unitReady)) engineer = true;
    }
    // The && terms bind tighter than ?:, so the whole conjunction is turned into 1 or 0.
    const int can = model.cell(x, y).hasFlag(cellBlownBridgeEnd) && enemyAdjacent(model, x, y, sideOfUnits(model, units)) == 0 &&
                    engineer ? 1 : 0;
    if (mark) {
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(x, y, d);
            // Tests the grid, not the map, so a highlight can be cleared on any cell that exists.
            // When `can` is 0 the pass still runs and removes the old highlights.
            if (!onGrid(n.x, n.y)) continue;
            const bool target = can != 0 && model.cell(n.x, n.y).hasFlag(cellBlownBridgeEnd) &&
                                isBlown(model.cell(x, y).hexsideFeature(d));
            model.cell(n.x, n.y).setFlag(cellHighlighted, target);
        }
    }
    return can;
}

int canBlowFrom(GameModel& model, int x, int y, const int16_t units[3], bool mark) {
    if (!isOnMap(model, x, y)) return 0;
    bool actor = false;
    int force = forceNone;
    for (int i = 0; i < 3; ++i) {
        if (units[i] <= 0 || !validUnitSlot(units[i])) continue;
        const unitRecord& u = model.unit(units[i]);
        // The force comes from the first valid unit even if that unit is not ready, while the
        // acting unit may be any other in the stack.
        if (force == forceNone) force = static_cast<int>(u.force());
        if (u.hasFlag(unitReady) && canBlowClass(u.unitClass)) actor = true;
    }
    bool any = false;
    for (int d = 0; d < 6; ++d) any = any || blowableCrossing(model, x, y, d);
    // The range test on `force` stands before the array access, so an empty stack with forceNone
    // is turned down without reading releaseTurn. The comparison is strict: with a release turn of
    // 3 the first blow is possible on turn 4.
    const bool released = force >= forceUS && force <= forceAxis && model.state.turn > model.state.releaseTurn[force];
    const int can = released && actor && any && enemyAdjacent(model, x, y, sideOfUnits(model, units)) == 0 ? 1 : 0;
    if (mark) {
        for (int d = 0; d < 6; ++d) {
            const HexXY n = neighbourOf(x, y, d);
            if (!onGrid(n.x, n.y)) continue;
            model.cell(n.x, n.y).setFlag(cellHighlighted, can != 0 && blowableCrossing(model, x, y, d));
        }
    }
    return can;
}

// Tests the form of an order and who owns the units, but not whether there is a bridge or a ready
// unit; checkBridgeClaims adds those. The first failing test gives the reason, and nothing is
// changed.
const char* checkBridgeOrder(const GameModel& model, const bridgeOrder& o, bool blow) {
    if (!isOnMap(model, o.stackX, o.stackY) || !isOnMap(model, o.targetX, o.targetY)) return "hex not on the map";
    if (!isNeighbour(o.stackX, o.stackY, o.targetX, o.targetY)) return "target not next to the stack";
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        const int slot = o.units[i];
        if (slot == 0) continue;
        if (slot < 0 || !validUnitSlot(slot)) return "unit slot out of range";
        // Compares with earlier slots only, so a repeat is reported at its second place. Empty
        // slots were skipped above and may occur more than once.
        for (int j = 0; j < i; ++j) {
            if (o.units[j] == slot) return "unit listed twice";
        }
        const unitRecord& u = model.unit(slot);
        if (static_cast<int>(u.force()) != model.state.forceToMove) return "unit not of the force to move";
        if (!u.hasFlag(unitOnMap) || u.hexX != o.stackX || u.hexY != o.stackY) return "unit not on the stack hex";
        // Rolls matter for a blow only; a build order leaves them at 0, and the rolls of empty
        // slots are not looked at.
        if (blow && (o.rolls[i] < 1 || o.rolls[i] > 100)) return "roll out of range";
        ++count;
    }
    if (count == 0) return "no unit";
    const int force = model.state.forceToMove;
    // The exact opposite of the release test in canBlowFrom, with the force range again checked
    // before it indexes releaseTurn. Keep the two in step, or stacks would be offered blows that
    // are then refused.
    if (blow && (force < forceUS || force > forceAxis || model.state.turn <= model.state.releaseTurn[force])) {
        return "before the release turn";
    }
    return nullptr;
}

const char* checkBridgeClaims(const GameModel& model, const bridgeOrder& o, bool blow) {
    if (const char* why = checkBridgeOrder(model, o, blow)) return why;
    const int x = o.stackX;
    const int y = o.stackY;
    // The order names a target hex, while features and links are stored by direction, so the
    // direction is worked out here.
    int toward = -1;
    for (int d = 0; d < 6; ++d) {
        const HexXY n = neighbourOf(x, y, d);
        if (n.x == o.targetX && n.y == o.targetY) toward = d;
    }
    if (toward < 0) return "target not next to the stack";
    if (enemyAdjacent(model, x, y, model.sideToMove()) != 0) return "the other side stands next to the stack";
    bool actor = false;
    for (int i = 0; i < 3; ++i) {
        if (o.units[i] <= 0) continue;
        const unitRecord& u = model.unit(o.units[i]);
        if (!u.hasFlag(unitReady)) continue;
        // Blowing takes any class canBlowClass admits, building an engineer only. One ready unit
        // is enough; the others in the stack may be used up.
        if (blow ? canBlowClass(u.unitClass) : u.unitClass == classEngineer) actor = true;
    }
    if (!actor) return blow ? "no ready unit that can blow a bridge" : "no ready engineer";
    if (blow) {
        if (!blowableCrossing(model, x, y, toward)) return "no crossing to blow toward the target";
        return nullptr;
    }
    const mapCell& there = model.cell(o.targetX, o.targetY);
    // These are the conditions applyBuildBridge sets before it restores a hexside, so an order
    // that passes finds its bridge as long as the board has not changed in between.
    if (!model.cell(x, y).hasFlag(cellBlownBridgeEnd) || !there.hasFlag(cellBlownBridgeEnd) || there.owner() == sideNone ||
        !isBlown(model.cell(x, y).hexsideFeature(toward))) {
        return "no blown bridge toward the target";
    }
    return nullptr;
}

// Slots are used as indexes after a test for > 0 only, so the order must have passed
// checkBridgeOrder. Both early returns come before a unit is spent.
int applyBuildBridge(GameModel& model, const bridgeOrder& o, const RuleHooks& hooks) {
    const int x = o.stackX;
    const int y = o.stackY;
    if (!model.cell(x, y).hasFlag(cellBlownBridgeEnd) || enemyAdjacent(model, x, y, model.sideToMove()) != 0) {
        return bridgeNothingTried;
    }
    int engineer = 0;
    // Searches from the last slot and stops at the first ready engineer. With engineers in slots 0
    // and 2, the one in slot 2 is spent and the other keeps its readiness.
    for (int i = 2; i >= 0 && engineer == 0; --i) {
        const int slot = o.units[i];
        if (slot > 0 && model.unit(slot).unitClass == classEngineer && model.unit(slot).hasFlag(unitReady)) engineer = slot;
    }
    if (engineer == 0) return bridgeNothingTried;
    markUnitUsed(model.unit(engineer));

    uint32_t marker = 0;
    for (int d = 5; d >= 0; --d) {
        const HexXY n = neighbourOf(x, y, d);
        if (!isOnMap(model, n.x, n.y) || n.x != o.targetX || n.y != o.targetY) continue;
        mapCell& there = model.cell(n.x, n.y);
        mapCell& here = model.cell(x, y);
        // Read before setHexsideBridgeState changes the feature, because the kind of river still
        // decides the penalty marker below.
        const unsigned blown = here.hexsideFeature(d);
        // Only a blown hexside is rebuilt: "repairing" an intact one would put a river there.
        if (there.owner() == sideNone || !there.hasFlag(cellBlownBridgeEnd) || !isBlown(blown)) continue;
        const int back = oppositeDirection(d);
        setRoadLink(here, d, true);
        setRoadLink(there, back, true);
        setHexsideBridgeState(model, x, y, d, 0);
        setHexsideBridgeState(model, n.x, n.y, back, 0);
        // A hex at the end of another blown bridge stays marked for that one.
        there.setFlag(cellBlownBridgeEnd, hasBlownHexside(model, n.x, n.y));
        // `marker` also records success: it stays 0 unless a hexside was rebuilt, and the return
        // value depends on that. A plain river gives cellPenaltyPhase2, a major one
        // cellPenaltyPhase1, on both hexes.
        marker = blown == hexsideRiverBlown ? cellPenaltyPhase2 : cellPenaltyPhase1;
        there.setFlag(marker, true);
    }
    mapCell& here = model.cell(x, y);
    if (marker != 0) here.setFlag(marker, true);
    here.setFlag(cellBlownBridgeEnd, hasBlownHexside(model, x, y));
    // The rebuilds come last so that they read the finished links, features and flags.
    runRebuildZones(hooks, model);
    runRebuildMoveTables(hooks, model);
    return marker != 0 ? bridgeBuilt : bridgeNothingTried;
}

// Units try one after another from slot 2 down, and the first success ends the attempt with lower
// slots unspent. Take rolls 40, 70, 55 with an engineer in slot 1 and other blowing units beside
// it: 55 fails against 50, 70 fails against 66, 40 succeeds, so all three are used.
int applyBlowBridge(GameModel& model, const bridgeOrder& o, const RuleHooks& hooks) {
    const int x = o.stackX;
    const int y = o.stackY;
    if (sideNextTo(model, x, y, model.sideNotToMove())) return bridgeNothingTried;
    bool attempted = false;
    for (int i = 2; i >= 0; --i) {
        const int slot = o.units[i];
        if (slot <= 0) continue;
        unitRecord& u = model.unit(slot);
        if (!u.hasFlag(unitReady) || !canBlowClass(u.unitClass)) continue;
        if (model.cell(x, y).roadLinks() == 0) continue;   // no road, nothing to blow
        attempted = true;
        markUnitUsed(u);
        const int threshold = u.unitClass == classEngineer ? engineerBlowThreshold : otherBlowThreshold;
        // A roll equal to the threshold succeeds, so 60 is enough for an engineer and too high for
        // another unit. A roll of 0 never succeeds.
        const bool success = o.rolls[i] >= 1 && o.rolls[i] <= threshold;
        if (success) {
            for (int d = 5; d >= 0; --d) {
                const HexXY n = neighbourOf(x, y, d);
                if (n.x != o.targetX || n.y != o.targetY || !blowableCrossing(model, x, y, d)) continue;
                blowCrossing(model, x, y, d);
            }
        }
        runRebuildZones(hooks, model);
        runRebuildMoveTables(hooks, model);
        if (success) return bridgeDestroyed;
    }
    // Separates a try that missed, which cost units their readiness, from an order in which no
    // unit could try.
    return attempted ? bridgeFailed : bridgeNothingTried;
}

bool orderBuildBridge(GameDispatcher& dispatcher, int x, int y, bool fromComputer) {
    const moveOrder& sel = dispatcher.model().order;
    bridgeOrder o{};
    o.stackX = sel.hexX;
    o.stackY = sel.hexY;
    o.targetX = static_cast<int16_t>(x);
    o.targetY = static_cast<int16_t>(y);
    o.fromComputer = fromComputer ? 1 : 0;
    // The copy is sized by the record, so sel.moving must hold at least as many slots of the same
    // type. The rolls stay 0 from the initialiser.
    std::memcpy(o.units, sel.moving, sizeof(o.units));
    return dispatcher.postRecord(gmBridgeBuild, o);
}

bool orderBlowBridge(GameDispatcher& dispatcher, int x, int y) {
    GameModel& model = dispatcher.model();
    const moveOrder& sel = model.order;
    bridgeOrder o{};
    o.stackX = sel.hexX;
    o.stackY = sel.hexY;
    o.targetX = static_cast<int16_t>(x);
    o.targetY = static_cast<int16_t>(y);
    std::memcpy(o.units, sel.moving, sizeof(o.units));
    // One roll is drawn per slot, empty or not, so the number drawn does not depend on the stack.
    // Machines applying the record read these values and reach the same result.
    for (int16_t& roll : o.rolls) roll = static_cast<int16_t>(rollPercent(model));
    return dispatcher.postRecord(gmBridgeBlow, o);
}

void registerBridgeHandlers(GameDispatcher& dispatcher, const RuleHooks& hooks) {
    // An order is taken only where this machine's rules would offer it: the stack's units,
    // their ready engineer or blowing unit, no enemy beside them and a bridge to build or blow.
    dispatcher.setContentCheck(GameHandler::bridge, [](const GameModel& model, const gameMsg& msg) {
        bridgeOrder o;
        // Copying the payload into a local record avoids reading it through a pointer of another
        // type or alignment.
        std::memcpy(&o, msg.payload, sizeof(o));
        return checkBridgeClaims(model, o, msg.type == gmBridgeBlow);
    });
    // `hooks` is captured by value, so the handler does not depend on the caller's object staying
    // alive.
    dispatcher.setHandler(GameHandler::bridge, [hooks](GameDispatcher& d, const gameMsg& msg, int) {
        bridgeOrder o;
        std::memcpy(&o, msg.payload, sizeof(o));
        const bool blow = msg.type == gmBridgeBlow;
        if (const char* why = checkBridgeOrder(d.model(), o, blow)) {
            logRefusal(d, msg.type, why);
            return;
        }
        // Runs after the refusal test, so a refused order leaves a pending undo alone, and before
        // the board changes. The hook may be unset.
        if (hooks.commitPendingUndo) hooks.commitPendingUndo(d.model());
        if (blow) applyBlowBridge(d.model(), o, hooks);
        else applyBuildBridge(d.model(), o, hooks);
    });
}

} // namespace tavik
