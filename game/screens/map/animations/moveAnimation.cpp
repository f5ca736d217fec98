/*
 * Slides a moving stack's counter from hex to hex and holds the view on a combat of the computer.
 * The move rules call the installed hook for a step; it checks whether this machine shows the
 * move, scrolls the hex entered into view, draws the pictures in between and ends with an ordinary
 * redraw. Both displays run inside the call, pumping window messages as they wait, and stop early
 * once quit is seen.
 */
#include "game/screens/map/animations/moveAnimation.h"

#include "engine/core/xDebug.h"
#include "engine/window/xcVorn.h"
#include "game/model/rules/fogOfWar.h"
#include "game/model/session/gameSession.h"
#include "game/model/rules/moveOrders.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/animations/markerAnimation.h"
#include "platform/os/clock.h"

namespace tavik {

namespace {

uint32_t gAnimatedSteps = 0;

bool closing() { return xVorn != nullptr && xVorn->xQuitSeen(); }

} // namespace

MoveAnimationPace& moveAnimationPace() {
    static MoveAnimationPace pace;
    return pace;
}

bool moveIsAnimated(const GameModel& model, const moveOrder& order, bool mapOnTop) {
    if (!mapOnTop) return false;
    const gameState& s = model.state;
    if (s.phaseFogLevel == 2 || s.viewingForce == order.force) return true;
    for (int16_t unit : order.moving) {
        if (unit <= 0 || unit >= unitCount) continue;
        // One unit with a level other than 3 is enough: levels 3, 3, 1 animate the move, 3, 3, 3
        // do not.
        if (hiddenLevelSeenBy(model, unit, s.viewingSide) != 3) return true;
    }
    return false;
}

HexCoord originKeepingInView(const MapView& view, int32_t col, int32_t row) {
    const MapBounds& b = view.bounds();
    int32_t oc = view.originCol(), orow = view.originRow();
    // A hex is at least one inside when oc + 1 <= col <= oc + cols - 2 (rows alike).
    for (int guard = 0; guard < 128; ++guard) {
        const bool colIn = col >= oc + 1 && col <= oc + mapViewCols - 2;
        const bool rowIn = row >= orow + 1 && row <= orow + mapViewRows - 2;
        if (colIn && rowIn) break;
        if (!colIn) oc += col < oc + 1 ? -1 : 1;
        if (!rowIn) orow += row < orow + 1 ? -1 : 1;
    }
    return {b.clampCol(oc), b.clampRow(orow)};
}

void animateMoveStep(const moveOrder& order, HexCoord from, HexCoord to) {
    GameModel& m = gameSession().model();
    if (closing() || !moveIsAnimated(m, order, mapScreenIsTop())) return;
    MapView& view = mapScreenView();
    // Set before anything is drawn, so the redraw below leaves the moving stack out. From here
    // each way out has to clear the sliding units again.
    view.setSlidingUnits(order.moving);
    const int32_t unit = view.slidingCounterUnit(m);
    if (unit == 0) {
        view.clearSlidingUnits();
        return;
    }
    ++gAnimatedSteps;
    // The selection's marker waits while the stack slides, so it leaves no ring behind.
    const bool markerWasOn = programMarkerAnimation().on();
    if (markerWasOn) setMarkerAnimation(false);
    const HexCoord origin = originKeepingInView(view, to.col, to.row);
    if (origin.col != view.originCol() || origin.row != view.originRow()) scrollMapViewTo(origin.col, origin.row);
    // The hex left shows what stays there, the hex entered what stood there before.
    view.redraw(m, false);
    const MoveAnimationPace& pace = moveAnimationPace();
    vorn::os::Clock& clock = vorn::os::currentClock();
    // part runs from 0 to framesPerHex - 1; the arrival itself is shown by the redraw after the
    // loop.
    for (int32_t part = 0; part < pace.framesPerHex && !closing(); ++part) {
        if (view.drawSlidingCounter(m, unit, from, to, part, pace.framesPerHex)) showMapViewNow();
        // The counter is taken off again before the next picture, or it would leave a trail in the
        // view.
        view.takeBackSlidingCounter();
        pumpWindowMsgs();
        if (pace.frameMs > 0) clock.sleepMs(static_cast<uint32_t>(pace.frameMs));
    }
    view.clearSlidingUnits();
    view.redraw(m, false);
    showMapViewNow();
    // Only a marker that was on comes back, so a step during the computer's turn does not switch
    // it on.
    if (markerWasOn) setMarkerAnimation(true);
}

void showComputerCombat(HexCoord target) {
    GameModel& m = gameSession().model();
    if (closing() || !mapScreenIsTop() || !onGrid(target.col, target.row)) return;
    MapView& view = mapScreenView();
    const HexCoord origin = originKeepingInView(view, target.col, target.row);
    if (origin.col != view.originCol() || origin.row != view.originRow()) scrollMapViewTo(origin.col, origin.row);
    view.redraw(m, false);
    showMapViewNow();
    const MoveAnimationPace& pace = moveAnimationPace();
    vorn::os::Clock& clock = vorn::os::currentClock();
    // With the default pace this makes 60 waits of 20 ms. Short waits keep the window answering
    // and let a quit end the hold soon.
    for (int32_t waited = 0; waited < pace.combatMs && !closing(); waited += pace.frameMs) {
        pumpWindowMsgs();
        // A pace of 0 would never advance `waited`, so the loop ends after one pump.
        if (pace.frameMs <= 0) break;
        clock.sleepMs(static_cast<uint32_t>(pace.frameMs));
    }
}

void installMoveAnimation(MoveRules& moves) {
    moves.stepTaken = [](const moveOrder& order, int fromX, int fromY, int toX, int toY) {
        animateMoveStep(order, HexCoord{fromX, fromY}, HexCoord{toX, toY});
    };
}

uint32_t animatedMoveSteps() { return gAnimatedSteps; }

} // namespace tavik
