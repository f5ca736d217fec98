/*
 * Pictures reach the screen in two steps: pixels are copied from the sheets into the panel
 * picture, then showPanelRect is called for the rectangles that changed. The turn and weather
 * labels go another way, through the elements of the base screen. drawSidePanel and
 * drawSidePanelBeforePhase share the picture step and differ in the texts, the second working on a
 * copy of the state that has the scheduled weather. A minimap rebuild is only requested along the
 * way; showMinimap does the refresh and copies the result.
 */
#include "game/screens/map/panels/sidePanel.h"

#include <cstdio>

#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcLabel.h"
#include "engine/controls/xcScreen.h"
#include "game/model/rules/forceTurn.h"
#include "game/model/session/gameSession.h"
#include "game/screens/map/view/counterSheet.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/panels/panelPicture.h"
#include "game/screens/map/panels/panelReport.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/stackPanel.h"

namespace tavik {

int supplyOverlayLevel(int supplyLevel) {
    if (supplyLevel <= 0) return 0;
    // Levels 1 to 3 pass through and higher ones share the last picture: 7 gives 4, which
    // drawSidePanelPictures reads at y 188 + 33 * 3 = 287.
    return supplyLevel > 3 ? 4 : supplyLevel;
}

bool drawSidePanelPictures(MapSheets& sheets, int force, int supplyLevel, const PixelSurface& target) {
    if (force < forceUS || force > forceAxis) return false;
    const PixelSurface panel = sheets.surface(panelBitmap::sidePanel);
    if (!panel.valid()) return false;
    // k counts the source pictures as U.S. 0, British 1, Axis 2, so the British strip is read at x
    // 402 and the British box at y 233.
    const int k = force == forceUS ? 0 : force == forceBritish ? 1 : 2;
    copyRect(panel, 369 + 33 * k, 0, forceStripWidth, forceStripHeight, target, forceStripX, forceStripY, CopyMode::opaque);
    copyRect(panel, 480, 200 + 33 * k, statusBoxWidth, statusBoxHeight, target, statusBoxX, statusBoxY, CopyMode::opaque);
    const int s = supplyOverlayLevel(supplyLevel);
    // The overlay goes over the box just copied and is keyed to let it show through, so it has to
    // come second.
    if (s > 0)
        copyRect(panel, 320, 188 + 33 * (s - 1), statusBoxWidth, statusBoxHeight, target, statusBoxX, statusBoxY,
                 CopyMode::keyed);
    return true;
}

TurnStatusTexts turnStatusTexts(const gameState& s) {
    // Even two ints of 11 characters in "Turn %d of %d" take 32 bytes with the terminator.
    char text[48];
    TurnStatusTexts t;
    // The last turn itself is still in play: with lastTurn 10, turn 10 gives "Turn 10 of 10" and
    // turn 11 gives "Turn 11".
    if (s.turn > s.lastTurn) {
        std::snprintf(text, sizeof text, "Turn %d", s.turn);
        t.turn = text;
        t.weather = "Game is Over";
        return t;
    }
    std::snprintf(text, sizeof text, "Turn %d of %d", s.turn, s.lastTurn);
    t.turn = text;
    static const char* const names[4] = {"", "Clear", "Overcast", "Bleak"};
    // The code indexes names directly, so it is checked first; the empty entry 0 puts code 1 on
    // "Clear".
    if (validWeatherCode(s.weatherCode)) {
        std::snprintf(text, sizeof text, "Weather is %s", names[s.weatherCode]);
        t.weather = text;
    }
    return t;
}

TurnStatusTexts turnStatusTextsBeforePhase(const GameModel& model) {
    // A copy takes the scheduled weather, so the model keeps the code it has until something else
    // changes it.
    gameState coming = model.state;
    coming.weatherCode = static_cast<int16_t>(scheduledWeather(model, coming.turn));
    return turnStatusTexts(coming);
}

void rebuildCountersForViewer(const GameModel& model, CounterSheet& counters, MapSheets& sheets) {
    const PixelSurface parts = sheets.surface(mapBitmap::parts), sheet = sheets.surface(mapBitmap::counters);
    // The same viewing force goes into all three passes, so one call brings every force's counters
    // to one viewer.
    for (int force : {forceAxis, forceUS, forceBritish})
        counters.rebuildCounterSheet(model, force, model.state.viewingForce, parts, sheet);
}

// ---- the program's side panel ----------------------------------------------------------------

namespace {

GameModel& model() { return gameSession().model(); }

// The map screen's own label, also while a pop-up covers it; drawn again even when its text
// stays, since the panel under it may have been given back from the backdrop.
void setBaseLabel(int32_t id, const char* text) {
    // The ids are looked up in the base screen, so the map has to be that screen.
    if (!mapScreenIsBase()) return;
    // The cast also gives null for an element that is not a text label, and such an id is passed
    // over.
    if (auto* l = dynamic_cast<xcTextLabel*>(xScreenStack->xBase().xFindElement(id))) {
        l->xSetText(text);
        l->xMarkRedraw();
    }
}

void (*gTurnStatusPanel)() = nullptr;

} // namespace

void setTurnStatusPanelDrawer(void (*draw)()) { gTurnStatusPanel = draw; }

Minimap& programMinimap() {
    // Built on the first call, so mapScreenSheets() is not asked during static initialisation.
    static Minimap minimap(mapScreenSheets());
    return minimap;
}

namespace {

// The force strip and status box of the force to move, and the minimap asked to follow.
void drawForcePictures() {
    const gameState& s = model().state;
    const int force = s.forceToMove;
    // The range test guards the array index; a force outside 0-3 takes level 0 and is then turned
    // down by drawSidePanelPictures.
    const int supply = force >= 0 && force <= 3 ? s.supplyLevel[force] : 0;
    if (drawSidePanelPictures(mapScreenSheets(), force, supply, panelPictureSurface())) {
        showPanelRect(forceStripX, forceStripY, forceStripWidth, forceStripHeight);
        showPanelRect(statusBoxX, statusBoxY, statusBoxWidth, statusBoxHeight);
    }
    // Asked for even when no strip or box was drawn.
    requestMinimapRebuild();
}

void showTurnStatusTexts(const TurnStatusTexts& t) {
    setBaseLabel(mapControl::turnText, t.turn.c_str());
    setBaseLabel(mapControl::weatherText, t.weather.c_str());
    // With another screen on top the labels are only changed and marked, not drawn from here.
    if (mapScreenIsTop()) xScreenStack->xDrawDirty();
}

}  // namespace

void drawTurnStatus(int) {
    if (gTurnStatusPanel != nullptr) gTurnStatusPanel();
    showTurnStatusTexts(turnStatusTexts(model().state));
}

void drawSidePanel() {
    drawForcePictures();
    drawTurnStatus(0);
}

void drawSidePanelBeforePhase() {
    drawForcePictures();
    // drawTurnStatus would not do here: it runs the special-phase drawer and reads the weather
    // stored in the state.
    showTurnStatusTexts(turnStatusTextsBeforePhase(model()));
}

void clearPanelAreas() {
    // The report ends before its pixels go; if panelReportOn() stayed true, drawStackPanel would
    // go on skipping an empty selection.
    clearPanelReport();
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    // The first block (y 165 to 404) holds the status box, the second (y 406 to 477) all four
    // stack slots. The force strip ends at y 162 and is left alone.
    copyRect(backdrop, 477, 165, 162, 240, picture, 477, 165, CopyMode::opaque);
    copyRect(backdrop, 2, 406, 474, 72, picture, 2, 406, CopyMode::opaque);
    showPanelRect(477, 165, 162, 240);
    showPanelRect(2, 406, 474, 72);
}

void requestMinimapRebuild() {
    programMinimap().requestRebuild();
    requestMinimapRefresh();
}

void showMinimap() {
    const MapView& view = mapScreenView();
    Minimap& minimap = programMinimap();
    // On false, both the panel picture and the screen keep what they have. The origin goes in
    // because the frame follows the view.
    if (!minimap.refresh(model(), view.display().flags[5], view.originCol(), view.originRow())) return;
    const PixelSurface sheet = mapScreenSheets().surface(ids::bitmapMinimap);
    copyRect(sheet, 0, 0, minimapWidth, minimapHeight, panelPictureSurface(), minimapScreenX, minimapScreenY,
             CopyMode::opaque);
    showPanelRect(minimapScreenX, minimapScreenY, minimapWidth, minimapHeight);
}

void centreOnMinimapPoint(int32_t x, int32_t y, bool drag) {
    MapView& view = mapScreenView();
    const HexCoord o = minimapCentringOrigin(view, x, y);
    // A drag that stays on the same origin hex ends here, without a jump or a new minimap copy.
    if (o.col == view.originCol() && o.row == view.originRow()) return;
    if (drag) jumpMapViewTo(o.col, o.row);
    else scrollMapViewTo(o.col, o.row);
    // The frame follows at once (nothing is shown before the first rebuild request).
    showMinimap();
}

// ---- the whole panel picture ----

void resetPanelPicture() {
    clearPanelReport();
    const PixelSurface picture = panelPictureSurface(), backdrop = mapBackdropSurface();
    // The report is cleared even when this returns; the backdrop's own size sets the rectangle
    // below.
    if (!picture.valid() || !backdrop.valid()) return;
    copyRect(backdrop, 0, 0, backdrop.width, backdrop.height, picture, 0, 0, CopyMode::opaque);
}

// Nothing is drawn here, so the panel picture has to be up to date before the call.
void showPanels() {
    for (int slot = 0; slot < 3; ++slot) showPanelRect(stackSlotX[slot], stackPanelTop, stackSlotWidth, stackSlotHeight);
    showPanelRect(stackSlotX[summarySlot] - 2, stackPanelTop, stackSlotWidth + 2, stackSlotHeight);
    showPanelRect(forceStripX, forceStripY, forceStripWidth, forceStripHeight);
    showPanelRect(statusBoxX, statusBoxY, statusBoxWidth, statusBoxHeight);
    showPanelRect(minimapScreenX, minimapScreenY, minimapWidth, minimapHeight);
    if (panelReportOn()) showPanelRect(panelReportX, panelReportY, panelReportWidth, panelReportHeight);
}

} // namespace tavik
