#include "game/screens/popups/turnHistory.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/core/xDebug.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "engine/controls/xcScrollBar.h"
#include "engine/input/xcTimer.h"
#include "game/model/messages/GameDispatcher.h"
#include "game/model/rules/victoryPoints.h"
#include "game/model/session/gameSession.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/mapGeometry.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/overviewMarkers.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"

namespace tavik::screens {

namespace {

using namespace historyControl;

constexpr int32_t kOverviewMap = 34;
// The overview's well in the backdrop and where the overview map is copied from and to.
constexpr int32_t kWellX = 8, kWellY = 8, kWellWidth = 496, kWellHeight = 410;
constexpr int32_t kEmblemX = 512, kEmblemY = 7;
constexpr int32_t kLegendX = 14, kLegendStep = 82, kLegendY = 444;
// Waits in tenths of a second: a combat site, a turn of the replay.
constexpr int16_t kSiteWait = 3, kTurnWait = 8;

TurnHistoryView gView;
OverviewStamps gStamps;

bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupTurnHistory);
}

GameModel& model() { return gameModel(); }

xcBmap* loadedBitmap(int32_t id) {
    xcBmap* b = xFindBmap(id);
    return b != nullptr && b->xLoad(0) == 0 && b->xSurface() != nullptr ? b : nullptr;
}

ScreenOverviewPainter& painter() {
    static ScreenOverviewPainter p(ids::bitmapHistoryWork);
    return p;
}

// The turns the history can show: 1 to the current turn.
int lastTurnShown() { return std::max(1, static_cast<int>(model().state.turn)); }

bool mayAct() {
    const GameModel& m = model();
    return !m.machine.networkGame || gameDispatcher().mayPlayerAct(m.machine.localPlayer) != 0;
}

xcScrollBar* turnScrollBar() { return dynamic_cast<xcScrollBar*>(xScreenStack->xFindElement(turnBar)); }

// The history view for a turn shown: the present one is the recording itself.
void viewTurn(int turn) {
    GameModel& m = model();
    if (turn >= m.state.turn) setHistoryView(m, -1, -1);
    else setHistoryView(m, -1, turn);
}

void updateControls() {
    if (!isTop()) return;
    const bool act = mayAct() && !gView.replaying;
    const int last = lastTurnShown();
    xControlSetState(close, gView.replaying ? 2 : 0);
    xControlSetState(previous, act && gView.turnShown > 1 ? 0 : 2);
    xControlSetState(next, act && gView.turnShown < last ? 0 : 2);
    xControlSetState(replay, act && last > 1 ? 0 : 2);
    xControlSetState(combats, act && !overviewCombatSites(model()).empty() ? 0 : 2);
    // The bar stays on during a replay, where it shows the turn replayed.
    if (last > 1) xScrollEnable(turnBar);
    else xScrollDisable(turnBar);
}

void drawEmblem(int force) {
    if (xcBmap* back = loadedBitmap(ids::bitmapHistoryWork))
        back->xBlitScr(kEmblemX, kEmblemY, overviewSheet::emblemWidth, overviewSheet::emblemHeight, kEmblemX, kEmblemY);
    if (xcBmap* sheet = loadedBitmap(overviewSheet::bitmap))
        sheet->xTransScr(overviewSheet::emblemX(force), overviewSheet::emblemY, overviewSheet::emblemWidth,
                         overviewSheet::emblemHeight, kEmblemX, kEmblemY);
}

// Labels 1, 3, 4 and the scroll bar for the turn shown.
void drawTurnTexts(int turn) {
    const TurnHistoryTexts t = turnHistoryTexts(model(), turn);
    xLabelSetText(turnLabel, t.turn.c_str());
    xLabelSetText(alliedPoints, t.allied.c_str());
    xLabelSetText(axisPoints, t.axis.c_str());
    if (xcScrollBar* bar = turnScrollBar()) {
        bar->xSetRange(1, std::max(2, lastTurnShown()), 1);
        bar->xSetValue(turn);
    }
}

void drawMarkers() {
    const GameModel& m = model();
    drawOverviewMarkers(m, gStamps, painter(), historyIsCurrent(m), mapScreenView().display().flags[5]);
}

// The whole pop-up for the turn shown; after an uncovering the markers are drawn anew.
void drawAll(bool afresh) {
    if (!isTop()) return;
    viewTurn(gView.turnShown);
    if (afresh) gStamps.clear();
    drawTurnTexts(gView.turnShown);
    drawEmblem(model().state.forceToMove);
    updateControls();
    xScreenStack->xDrawDirty();
    drawMarkers();
}

// One sample of each marker beside its caption in the legend strip of the work bitmap.
void drawLegend(xcBmap& work) {
    xcBmap* sheet = loadedBitmap(overviewSheet::bitmap);
    if (sheet == nullptr) return;
    const int32_t pictures[6][2] = {{7 * 1 + 123, 0}, {7 * 1 + 123, 14}, {7 * 16 + 123, 14}, {249, 14}, {100, 0}, {27, 1}};
    for (int k = 0; k < 6; ++k)
        sheet->xTransBlit(pictures[k][0], pictures[k][1], k == 4 ? 8 : 7, k == 4 ? 8 : 7, work, kLegendX + kLegendStep * k, kLegendY);
}

// The pop-up's backdrop: the plate, the overview map in its well with what lies outside the
// play area dimmed, and the legend. False when the backdrop cannot be had.
bool composeBackdrop() {
    xcBmap* work = loadedBitmap(ids::bitmapHistoryWork);
    xcBmap* plate = loadedBitmap(ids::bitmapHistoryBackdrop);
    if (work == nullptr || plate == nullptr) return false;
    plate->xBlit(0, 0, std::min(plate->xGetWidth(), work->xGetWidth()), std::min(plate->xGetHeight(), work->xGetHeight()), *work, 0, 0);
    if (xcBmap* overview = loadedBitmap(kOverviewMap)) {
        overview->xBlit(kWellX, kWellY, kWellWidth, kWellHeight, *work, kWellX, kWellY);
        xRemapRect(ids::bitmapHistoryWork, kWellX, kWellY, kWellWidth, kWellHeight);
        const MapBounds b = boundsFromState(model().state.viewBounds);
        const OverviewPoint topLeft = overviewPlaceOf(b.minCol, b.minRow);
        const int32_t x0 = std::max(kWellX, topLeft.x), y0 = std::max(kWellY, topLeft.y - (b.minCol % 2 == 0 ? 4 : 0));
        const int32_t x1 = std::min(kWellX + kWellWidth, 8 * b.maxCol + 11), y1 = std::min(kWellY + kWellHeight, 8 * b.maxRow + 14);
        if (x1 > x0 && y1 > y0) overview->xBlit(x0, y0, x1 - x0, y1 - y0, *work, x0, y0);
    }
    drawLegend(*work);
    return true;
}

// Waits up to n tenths of a second while the engine's messages are pumped; true when a key, a
// click or a close request came.
bool waitOrStop(int16_t tenths) {
    if (xTimer == nullptr) return true;
    const std::optional<xcEvent> event = xTimer->xWaitOrInput(tenths, 0);
    return event.has_value() || xTimer->xQuitting();
}

void onClick(int32_t code) {
    if (code == previous) showHistoryTurn(gView.turnShown - 1);
    else if (code == next) showHistoryTurn(gView.turnShown + 1);
    else if (code == replay && mayAct()) replayTurns();
    else if (code == combats && mayAct()) {
        animateCombatMarks();
        updateControls();
    }
}

void onScroll(const xcEvent& event) {
    if (event.code == turnBar && !gView.replaying)
        if (xcScrollBar* bar = turnScrollBar()) showHistoryTurn(bar->xValue());
}

void onUnloading() {
    gView.open = false;
    gView.replaying = false;
    gStamps.freeOverviewStamps();
    setHistoryView(model(), -1, -1);
}

// No click counts while a replay runs.
constexpr ReportPopup kReport{.popup = ids::popupTurnHistory, .closeControl = close, .drawAll = [] { drawAll(true); },
                              .onUnloading = onUnloading, .onClick = onClick, .onScroll = onScroll,
                              .clicksHeld = [] { return gView.replaying; }};

} // namespace

const TurnHistoryView& turnHistoryView() { return gView; }

TurnHistoryTexts turnHistoryTexts(const GameModel& m, int turnShown) {
    TurnHistoryTexts t;
    char text[32];
    if (turnShown > m.state.lastTurn) t.turn = "-";
    else {
        std::snprintf(text, sizeof text, "Turn %d", turnShown);
        t.turn = text;
    }
    int allied = 0, axis = 0;
    if (turnShown >= m.state.turn || turnShown > m.state.lastTurn || turnShown < 0 || turnShown >= maxTurns) {
        // The present totals, worked out on a copy: the screen writes nothing of the game.
        victoryBlock v = m.victory;
        computeVictoryTotalsInto(m, v);
        allied = v.tallyOf(sideAllied).word[tallyCurrent];
        axis = v.tallyOf(sideAxis).word[tallyCurrent];
    } else {
        allied = m.victory.alliedHistory[turnShown];
        axis = m.victory.axisHistory[turnShown];
    }
    auto points = [&text](int value) -> std::string {
        if (value == 0) return "-";
        std::snprintf(text, sizeof text, "%d", value);
        return text;
    };
    t.allied = points(allied);
    t.axis = points(axis);
    return t;
}

void openTurnHistory() {
    if (xScreenStack == nullptr || gView.open) return;
    if (!composeBackdrop()) {
        xDebugPrintf(0, "turn history: the backdrop cannot be had\n");
        return;
    }
    gView = TurnHistoryView{};
    gView.stampsMissing = !gStamps.allocOverviewStamps();
    if (gView.stampsMissing) xDebugPrintf(0, "turn history: no memory for the markers\n");
    gView.turnShown = lastTurnShown();
    if (xScreenStack->xOpenPopup(ids::popupTurnHistory, turnHistoryEvent, turnHistoryRedraw, setPointerForControls,
                                 turnHistoryPhase, nullptr) != 0) {
        xDebugPrintf(0, "turn history: the pop-up did not open\n");
        gStamps.freeOverviewStamps();
        return;
    }
    gView.open = true;
    xDebugPrintf(1, "turn history: opened on turn %d\n", gView.turnShown);
    drawAll(true);
}

bool showHistoryTurn(int turn) {
    if (!gView.open || turn < 1 || turn > lastTurnShown()) return false;
    if (turn == gView.turnShown) return true;
    gView.turnShown = turn;
    if (!isTop()) return true;
    viewTurn(turn);
    drawTurnTexts(turn);
    updateControls();
    xScreenStack->xDrawDirty();
    drawMarkers();
    return true;
}

bool animateCombatMarks(bool wholeTurn) {
    gView.sitesAnimated = 0;
    if (!isTop()) return false;
    drawMarkers();
    xcBmap* sheet = loadedBitmap(overviewSheet::bitmap);
    bool stopped = false;
    for (const OverviewSite& site : overviewCombatSites(model(), wholeTurn)) {
        // The pop-up may have been closed during a wait (the turn clock closes pop-ups).
        if (!isTop()) return true;
        // The burst stands a hex up and left of the site, its 24 x 24 kept to put back.
        const OverviewPoint p = overviewPlaceOf(site.col, site.row);
        const int32_t bx = p.x - 8, by = p.y - 8;
        const bool burst = sheet != nullptr && bx >= 0 && by >= 0;
        if (burst) {
            sheet->xGrabScr(bx, by, overviewSheet::burstSize, overviewSheet::burstSize, overviewSheet::saveX, overviewSheet::saveY);
            sheet->xTransScr(overviewSheet::burstX, overviewSheet::burstY, overviewSheet::burstSize, overviewSheet::burstSize, bx, by);
        }
        ++gView.sitesAnimated;
        stopped = waitOrStop(kSiteWait);
        if (!isTop()) return true;
        if (burst)
            sheet->xBlitScr(overviewSheet::saveX, overviewSheet::saveY, overviewSheet::burstSize, overviewSheet::burstSize, bx, by);
        painter().combatMark(site.col, site.row);
        gStamps.set(site.col, site.row, overviewStamp::combat);
        if (stopped) break;
    }
    return stopped;
}

bool replayTurns() {
    if (!isTop()) return false;
    GameModel& m = model();
    gView.replaying = true;
    gView.replayTurnsShown = 0;
    updateControls();
    // After the last turn both sides' phases are shown; during the game only the side recorded.
    const bool over = m.state.turn > m.state.lastTurn;
    const int last = std::min(lastTurnShown(), maxTurns - 1);
    bool stopped = false;
    xDebugPrintf(1, "turn history: replay of turns 1-%d\n", last);
    for (int t = 1; t <= last && !stopped; ++t) {
        for (int n : {1, 0}) {
            if (!over && n == 0) break;
            if (!isTop()) {
                stopped = true;
                break;
            }
            setHistoryView(m, over ? n : -1, t);
            if (!historyHasUnits(m)) continue;
            drawTurnTexts(t);
            drawEmblem(m.history.viewedSide == 1 ? forceAxis : forceUS);
            xScreenStack->xDrawDirty();
            ++gView.replayTurnsShown;
            stopped = animateCombatMarks(!over) || waitOrStop(kTurnWait);
            if (stopped) break;
        }
    }
    xDebugPrintf(1, "turn history: replay %s after %d turns\n", stopped ? "stopped" : "ended", gView.replayTurnsShown);
    setHistoryView(m, -1, -1);
    gView.replaying = false;
    gView.turnShown = lastTurnShown();
    drawAll(false);
    return stopped;
}

int16_t turnHistoryEvent(const xcEvent* event) { return reportPopupEvent(kReport, event); }
void turnHistoryRedraw(xcElementList*) { reportPopupRedraw(kReport); }
void turnHistoryPhase(int32_t phase) { reportPopupPhase(kReport, phase); }

} // namespace tavik::screens
