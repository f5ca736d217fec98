/*
 * Holds the map screen's shared state and its one map view, with the calls that change or show
 * them. Requests are recorded in gState as a redraw level, a command bit or a refresh flag, while
 * the redraw and scroll calls act at once: the view is redrawn, copyViewToScreen blits its bitmap
 * to the screen and presentNow shows the result. When the map screen is open but not on top, the
 * blit and the scroll bars are marked pending instead. Bitmaps, text and the dimming table reach
 * the view through EngineMapSheets.
 */
#include "game/screens/map/view/mapServices.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/display/xDrawScreen.h"
#include "engine/window/xShellHooks.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcButton.h"
#include "engine/display/xcDirectDraw.h"
#include "engine/input/xcEventRing.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/window/xcVorn.h"
#include "game/model/records/hexGeometry.h"
#include "game/model/rules/moveOrders.h"
#include "game/model/rules/movement.h"
#include "game/model/session/gameSession.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/common/optionsFile.h"
#include "game/screens/common/resourceIds.h"
#include "platform/os/clock.h"

namespace tavik {

namespace {

using namespace mapControl;
using namespace mapParts;

// ---- the engine's bitmaps as the view's sheets ---------------------------------------------

class EngineMapSheets final : public MapSheets {
public:
    PixelSurface surface(int32_t id) override { return engineBitmapSurface(id); }
    // Null while there is no palette; the remapped copy modes draw nothing when given a null
    // table.
    const uint8_t* dimTable() override { return xPalette != nullptr ? xPalette->xRemapTable1() : nullptr; }
    int32_t labelTextWidth(const char* name) override { return xTextWidth(name, ids::fontSmall); }
    void drawLabelName(int city, const char* name) override {
        xTextSetStyle(ids::fontSmall, 15, 0, 0, 1);
        // Names lie three to a row in cells of 180 x 12, set in by 2 pixels: city 7 is column 1,
        // row 2, so its text starts at (182, 24).
        xTextDrawBmap(mapBitmap::labelSheet, (city % 3) * 180 + 2, (city / 3) * 12, name);
    }
    void drawCostText(const char* text) override {
        xTextSetStyle(ids::fontSmall, 15, 0, 0, 2);
        xTextDrawBmap(mapBitmap::parts, 266, 297, text);
    }
    void drawPanelNumber(int32_t x, int32_t y, const char* text) override {
        xTextSetStyle(ids::fontSmall, 15, 0, 0, 2);
        xTextDrawBmap(panelBitmap::parts, x, y, text);
    }
};

EngineMapSheets& sheets() {
    static EngineMapSheets s;
    return s;
}

MapScreenState gState;

GameModel& model() { return gameSession().model(); }

// The budget bounds the sleeping, not the drawing: 18 pauses of 16 ms make 288, and a 19th would
// make 304, so later steps of a long path follow without a pause.
constexpr int32_t kStepPacingMs = 16, kScrollBudgetMs = 300;
constexpr int32_t kEscape = 27;

bool gEscapeSeen = false;

void (*gAfterViewShown)() = nullptr;

} // namespace

// ---- shared with the map screen's own code --------------------------------------------------

namespace mapParts {

// Map-screen code addresses the map screen's own elements, never those of a pop-up over it.
xcElement* element(int32_t id) { return gState.open && xScreenStack != nullptr ? xScreenStack->xBase().xFindElement(id) : nullptr; }

void setState(int32_t id, int32_t state) {
    // The cast gives null for a missing element as well as for one that is no control, so both are
    // ignored.
    if (auto* c = dynamic_cast<xcControl*>(element(id))) c->xSetState(state);
}

void drawDirty() {
    if (mapScreenIsTop()) xScreenStack->xDrawDirty();
}

void presentNow() {
    if (xcDirectDraw* display = xScreenDisplay()) xPresentScreen(display->xPresenter());
}

void copyViewToScreen() {
    if (!mapScreenIsTop()) {
        gState.viewCopyPending = true;
        return;
    }
    if (xcBmap* view = xFindBmap(mapBitmap::view))
        view->xBlitScrAbs(viewBitmapVisibleX, viewBitmapVisibleY, mapViewWidth, mapViewHeight, mapViewScreenX, mapViewScreenY);
    gState.viewCopyPending = false;
    if (gAfterViewShown != nullptr) gAfterViewShown();
}

// The flat calls reach the topmost screen, so the bars follow the view once the map screen is
// uncovered again (until then they are neither seen nor used).
void updateMapScrollBars() {
    if (!mapScreenIsTop()) {
        // A covered map screen owes its bars an update; a closed one has none to owe, so the flag
        // takes the value of open.
        gState.scrollBarsPending = gState.open;
        return;
    }
    gState.scrollBarsPending = false;
    MapView& v = mapScreenView();
    const MapBounds& b = v.bounds();
    // The bars' page step is a tenth of their range.
    xScrollSetRange(hScroll, b.minCol, b.maxOriginCol());
    xScrollSetValue(hScroll, v.originCol());
    // With one possible origin row there is nothing to scroll, so the bar is disabled rather than
    // given an empty range. Bounds of rows 1 to 49 with 11 rows in view give origins 1 to 39.
    if (b.maxOriginRow() == b.minRow) {
        xScrollDisable(vScroll);
    } else {
        xScrollEnable(vScroll);
        xScrollSetRange(vScroll, b.minRow, b.maxOriginRow());
        xScrollSetValue(vScroll, v.originRow());
    }
    drawDirty();
}

void syncDisplayWithOptions() {
    MapView& v = mapScreenView();
    const screens::gameOptionsInUse& o = screens::optionsInUse();
    v.display().grid = static_cast<int16_t>(o.gridOption != 0 ? 1 : 0);
    v.display().labels = o.labelsOption != 0;
    v.display().detailed = o.reducedGraphics == 0;
    // Choice 0 shows insignia and 2 the alternative symbols; any other value leaves both off.
    CounterChoice choice;
    choice.showInsignia = o.counterChoice == 0;
    choice.altSymbols = o.counterChoice == 2;
    v.counters().setChoice(choice);
}

} // namespace mapParts

using namespace mapParts;

// ---- public --------------------------------------------------------------------------------

MapScreenState& mapScreenState() { return gState; }

MapSheets& mapScreenSheets() { return sheets(); }

MapView& mapScreenView() {
    static MapView view(sheets());
    // A static initialiser runs once, so the two callbacks are set on the first call and later
    // calls just return the view.
    static const bool hooked = [] {
        view.costMarkerValue = costMarkerValue;
        view.selectionBlockedAt = selectionBlockedAt;
        return true;
    }();
    (void)hooked;
    return view;
}

bool mapScreenIsBase() {
    return gState.open && xScreenStack != nullptr && xScreenStack->xBase().xStreamId() == ids::streamOfScreen(ids::screenMap);
}

bool mapScreenIsTop() {
    // Depth 0 means no pop-up lies over the base screen; the screen id is compared too, since
    // another screen may be the base.
    return gState.open && xScreenStack != nullptr && xScreenStack->xDepth() == 0 &&
           xScreenStack->xCurrentScreenId() == ids::streamOfScreen(ids::screenMap);
}

void requestMapRedraw(int16_t level) {
    if (level == 0) return;
    // On equal magnitude the later request wins. With -19 waiting, -17 is dropped and -21 replaces
    // it; level 0 was turned away above, so a request cannot cancel a waiting redraw.
    if (std::abs(level) >= std::abs(gState.redrawLevel)) gState.redrawLevel = level;
}

int queueMapCommand(int command) {
    // Found before the new bit is set, so the answer tells what was already waiting: with 3 and 5
    // pending, queueing 2 answers 3.
    int before = 0;
    for (int c = 1; c <= 7; ++c)
        if ((gState.pendingCommands & (1u << c)) != 0) {
            before = c;
            break;
        }
    // Restart sets no bit in pendingCommands; it re-arms the start kind instead, so it does not
    // show up in later answers of this method.
    if (command == mapCommandRestart) {
        gState.startPending = 1;
        gState.startJustRan = 0;
    } else if (command >= 1 && command <= 7) {
        gState.pendingCommands = static_cast<uint16_t>(gState.pendingCommands | (1u << command));
    }
    return before;
}

void queueWithdrawalNotice(int units) {
    if (units <= 0) return;
    // The count adds up while the command's bit is simply set again, so two notices of 2 and 3
    // units become one command telling 5.
    gState.withdrawalUnits += units;
    queueMapCommand(mapCommandWithdrawals);
}

int takeWithdrawalNoticeUnits() {
    const int units = gState.withdrawalUnits;
    gState.withdrawalUnits = 0;
    return units;
}

void requestRescrollAfterLoad(int32_t col, int32_t row, bool otherScenario) {
    gState.rescrollX = static_cast<int16_t>(col);
    gState.rescrollY = static_cast<int16_t>(row);
    requestMapRedraw(otherScenario ? mapRedrawRescroll : mapRedrawRescrollSmooth);
}

void setMapRefreshFlags(int flag) {
    if (flag == 2) gState.refreshSelectNext = true;
    else if (flag == 3) gState.refreshView = true;
    else if (flag == 4) gState.refreshSidePanel = true;
}

void pumpWindowMsgs() {
    static bool busy = false;
    // Messages handed on by the flush may lead back here; the flag makes such a nested call return
    // at once instead of flushing again.
    if (busy) return;
    busy = true;
    // Drops the input that waited, hands the window's messages on (a close, a repaint, the timers)
    // and drops what they queued; an Escape among the dropped keys is remembered.
    xFlushEvents(&noteDroppedEscape);
    xShellHooks().mediaTick();
    presentNow();
    busy = false;
}

void showMapViewNow() {
    copyViewToScreen();
    presentNow();
}

void forceMapDraw() {
    redrawMapView(mapRedrawAll);
    presentNow();
}

void redrawMapView(int16_t level) {
    MapView& v = mapScreenView();
    // The bounds are read from the game state again on each redraw, so a loaded game's rectangle
    // applies before anything is drawn.
    v.setBounds(boundsFromState(model().state.viewBounds));
    // Levels are negative, so this is a full redraw for -19, -20 and -21 and a partial one for
    // -17.
    v.redraw(model(), level <= mapRedrawAll);
    copyViewToScreen();
    requestMinimapRefresh();
}

void scrollMapViewTo(int32_t col, int32_t row) {
    MapView& v = mapScreenView();
    // A negative coordinate keeps the current origin on that axis.
    const HexCoord target{col < 0 ? v.originCol() : col, row < 0 ? v.originRow() : row};
    const std::vector<HexCoord> path = v.smoothScrollPath(target);
    if (path.empty()) return;
    vorn::os::Clock& clock = vorn::os::currentClock();
    int32_t waited = 0;
    for (const HexCoord& step : path) {
        v.moveOrigin(step.col, step.row);
        v.redraw(model(), false);
        copyViewToScreen();
        // Each step is shown; the whole scroll takes at most about 0.3 s.
        presentNow();
        // The last step is told by its address and gets no pause, as nothing follows it.
        if (waited + kStepPacingMs <= kScrollBudgetMs && &step != &path.back()) {
            clock.sleepMs(kStepPacingMs);
            waited += kStepPacingMs;
        }
    }
    updateMapScrollBars();
    requestMinimapRefresh();
}

void jumpMapViewTo(int32_t col, int32_t row) {
    MapView& v = mapScreenView();
    // When the view reports no move, the redraw, the copy and the minimap request are all spared.
    if (!v.moveOrigin(col, row)) return;
    v.redraw(model(), false);
    copyViewToScreen();
    updateMapScrollBars();
    requestMinimapRefresh();
}

void applyMapDisplayOptions(bool rebuildCounters) {
    syncDisplayWithOptions();
    // The new choice is already set by the sync above, so counters composed after this use it.
    if (rebuildCounters) mapScreenView().counters().forgetAll();
    requestMapRedraw(mapRedrawAll);
}

void requestMinimapRefresh() { gState.refreshMinimap = true; }

void setAfterMapViewShown(void (*hook)()) { gAfterViewShown = hook; }

int32_t costMarkerValue(int32_t col, int32_t row) {
    const GameModel& m = model();
    const moveOrder& o = m.order;
    if (o.selectionActive == 0 || !isOnMap(m, col, row)) return -1;
    const int d = distanceAt(m, col, row);
    // Distances are stored raised by floodStartValue, which is taken off to get the cost; 0 or 110
    // and above counts as a cost of 99. With 12 movement left, a stored floodStartValue + 5 gives
    // 7, and an unreached hex gives 12 - 99 = -87.
    return o.movementLeft - (d > 0 && d < 110 ? d - floodStartValue : 99);
}

bool selectionBlockedAt(int32_t col, int32_t row) {
    int over = 0;
    // Blocked either when the move is refused or when it is allowed but reports an excess through
    // over.
    return gameSession().moves().canMoveSelectionTo(col, row, &over) == 0 || over != 0;
}

void noteDroppedEscape(const xcEvent& dropped) {
    // Keys dropped while the computer is not busy are ignored, so an Escape from the player's own
    // turn does not set the flag.
    if (gameSession().model().machine.computerBusy && dropped.kind == xk_EVENT_KEY && dropped.code == kEscape)
        gEscapeSeen = true;
}

bool& droppedEscapeSeen() { return gEscapeSeen; }

} // namespace tavik
