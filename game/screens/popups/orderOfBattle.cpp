/*
 * Shows one side's formations as a picture and, for the one picked, its names, unit counters,
 * commander's portrait and history file. The state lives in gView: openOrderOfBattle resets it and
 * opens the pop-up, selectFormation fills in what follows from a selection, and the drawing
 * functions read it back. Engine callbacks pass through kReport to the shared report functions,
 * which call drawAll, showHistory or onPicture here. Drawing goes to the screen stack's surface
 * first and is shown by a later xDrawDirty, which selectFormation leaves to its caller.
 */
#include "game/screens/popups/orderOfBattle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/display/xcPalette.h"
#include "engine/controls/xcScreen.h"
#include "game/model/records/fileBytes.h"
#include "game/model/records/lookupTables.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/reportCounters.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/common/textViewer.h"

namespace tavik::screens {

namespace {

using namespace orderOfBattleControl;
using namespace orderOfBattleLayout;

constexpr int32_t kViewBitmap = 43, kFrameBitmap = 44;

OrderOfBattleView gView;

// The drawing code asks this first because the selection can change while the pop-up is not the
// top screen; the uncovered phase then draws it whole. The stack reports stream numbers, so the
// pop-up number is converted before comparing.
bool isTop() {
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupOrderOfBattle);
}

const GameModel& model() { return gameModel(); }

// Source and destination are the same point, so the backdrop bitmap has to be laid out exactly
// like the pop-up.
void restoreBackdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (xcBmap* back = xFindBmap(ids::bitmapOrderOfBattleBackdrop)) back->xBlitScr(x, y, w, h, x, y);
}

// An empty path counts as absent, so callers may pass one for a formation without a history.
bool fileExists(const std::string& path) {
    // A read allowed no bytes tells a present file from a missing one without loading it.
    std::vector<uint8_t> bytes;
    return !path.empty() && gameFileStore().read(path, 0, bytes) != GameFileStore::ReadResult::missing;
}

// Composes the whole picture in the work bitmap and copies it over in one step, so a half-drawn
// picture does not appear. When the work surface is not valid, the copy is skipped.
void drawPicture() {
    const PixelSurface work = engineBitmapSurface(ids::bitmapOrderOfBattleWork);
    FormationArt art;
    art.view = engineBitmapSurface(kViewBitmap);
    art.parts = engineBitmapSurface(mapBitmap::parts);
    art.frames = engineBitmapSurface(kFrameBitmap);
    art.dim = xPalette != nullptr ? xPalette->xRemapTable1() : nullptr;
    composeOrderOfBattle(model(), gView.side, gView.selected, art, work);
    if (xcBmap* b = xFindBmap(ids::bitmapOrderOfBattleWork); b != nullptr && work.valid())
        b->xBlitScr(0, 0, orderOfBattleWidth, orderOfBattleHeight, pictureX, pictureY);
}

// The backdrop is restored and portraitSheet cleared before anything can fail, so each early
// return leaves an empty portrait area and a sheet of 0. The sheet number is stored after the blit
// has been made.
void drawPortrait() {
    restoreBackdrop(portraitX, portraitY, portraitSize, portraitSize);
    gView.portraitSheet = 0;
    const PortraitCell cell = portraitCell(gView.portrait);
    if (cell.sheet == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "popups\\b-gen%d", cell.sheet);
    xcBmap* sheet = xFindBmap(kPortraitBitmap);
    // One bitmap serves all the portrait sheets, so its file is reassigned when the wanted sheet
    // differs. Two portraits on the same sheet, such as 13 and 20, keep the assignment.
    if (sheet != nullptr && std::strcmp(sheet->xGetName(), name) != 0) xBmapSetFile(kPortraitBitmap, name, 0);
    // A missing or short sheet shows nothing.
    if (sheet == nullptr || sheet->xLoad(0) != xk_OK || !sheet->xContains(cell.x, cell.y, portraitSize, portraitSize)) return;
    sheet->xBlitScr(cell.x, cell.y, portraitSize, portraitSize, portraitX, portraitY);
    gView.portraitSheet = cell.sheet;
}

void drawUnits() {
    // Clears both rows at once by the length of the longer second one: 30 * 10 + 4 = 304 wide and
    // 39 + 32 = 71 high. Counters left from a formation with more units go with it.
    restoreBackdrop(unitsX - 4, firstRowY - 4, unitStep * secondRowUnits + 4, secondRowY - firstRowY + 32);
    for (int k = 0; k < gView.unitCount; ++k) {
        const bool first = k < firstRowUnits;
        // Units 0 to 5 fill the first row and the rest continue in the second: unit 7 goes to x =
        // 151 + 30 * (7 - 6) = 181, y = 339.
        const int32_t x = unitsX + unitStep * (first ? k : k - firstRowUnits), y = first ? firstRowY : secondRowY;
        const int slot = gView.units[static_cast<size_t>(k)];
        drawReportCounter(slot, x, y, !unitHasEnteredPlay(model().unit(slot)));
    }
}

void drawSelection() {
    const GameModel& m = model();
    const FormationRef& f = gView.selected;
    xLabelSetText(shortName, formationShortName(m, f.kind, f.index).c_str());
    xLabelSetText(longName, formationLongName(m, f.kind, f.index).c_str());
    drawUnits();
    drawPortrait();
    // The button gets state 2 when there is no history file, the same condition under which
    // showHistory does nothing.
    xControlSetState(history, gView.history.empty() ? 2 : 0);
}

void drawAll() {
    if (!isTop()) return;
    xControlSetState(close, 0);
    xControlSetState(picture, 0);
    drawPicture();
    drawSelection();
    xScreenStack->xDrawDirty();
}

void showHistory() {
    if (gView.history.empty()) return;
    setTextDocument(gView.history, static_cast<int16_t>(formationForce(model(), gView.selected.kind, gView.selected.index)));
    openTextViewer();
}

void onPicture(const xcEvent& event) {
    if (event.kind != xk_EVENT_DRAG_START) return;
    // The right button, Ctrl or Shift asks for help instead.
    if (event.flags != 0) {
        showControlHelp(&event);
        return;
    }
    // selectFormation returns false for a point without a selectable formation or for the current
    // one, so such a press causes no screen update.
    if (selectFormation(formationAtPoint(model(), gView.side, event.x2, event.y2)) && isTop()) xScreenStack->xDrawDirty();
}

// Serves as both onClose and onUnloading, so it may run twice for one closing. The rest of gView
// stays as it was until the next opening.
void markClosed() { gView.open = false; }

constexpr ReportPopup kReport{.popup = ids::popupOrderOfBattle, .closeControl = close, .drawAll = drawAll,
                              .onClose = markClosed, .onUnloading = markClosed,
                              .onClick = [](int32_t code) { if (code == history) showHistory(); },
                              .onDragStart = [](const xcEvent& event) { if (event.code == picture) onPicture(event); }};

} // namespace

// Cells run left to right, then down, then on to the next sheet. Portrait 14 gives k = 13: sheet
// 13 / 12 + 1 = 2, x = 132 * 1 + 1 = 133, y = 132 * (1 / 4) + 1 = 1. Portrait 96 ends on sheet 8
// at 397, 265.
PortraitCell portraitCell(int n) {
    if (n < 1 || n > kPortraitSheets * kPortraitsPerSheet) return {};
    const int k = n - 1;
    return {k / kPortraitsPerSheet + 1, 132 * (k % 4) + 1, 132 * (k % kPortraitsPerSheet / 4) + 1};
}

const OrderOfBattleView& orderOfBattleView() { return gView; }

void openOrderOfBattle(int side) {
    if (xScreenStack == nullptr || (side != sideAllied && side != sideAxis)) return;
    gView = OrderOfBattleView{};
    gView.side = side;
    // The two sides share one bitmap number, so the side's picture is assigned before the pop-up
    // opens and drawAll composes from it.
    xBmapSetFile(kViewBitmap, side == sideAllied ? "views\\aldob" : "views\\axsob", 0);
    if (xScreenStack->xOpenPopup(ids::popupOrderOfBattle, orderOfBattleEvent, orderOfBattleRedraw, setPointerForControls,
                                 orderOfBattlePhase, nullptr) != 0) {
        xDebugPrintf(0, "order of battle: the pop-up did not open\n");
        return;
    }
    // Set after the opening has succeeded; a failed opening leaves a fresh view with open false.
    gView.open = true;
    drawAll();
}

bool selectFormation(FormationRef formation) {
    const GameModel& m = model();
    if (!formationHasIcon(m, gView.side, formation.kind, formation.index)) return false;
    if (formation.kind == gView.selected.kind && formation.index == gView.selected.index) return false;
    gView.selected = formation;
    const std::vector<int> units = formationUnits(m, formation.kind, formation.index);
    // A formation may have more units than the array holds; the surplus is left out, and unitCount
    // bounds what drawUnits reads.
    gView.unitCount = static_cast<int>(std::min(units.size(), gView.units.size()));
    std::copy_n(units.begin(), gView.unitCount, gView.units.begin());
    const int key = formationKey(m, formation.kind, formation.index);
    gView.portrait = generalPortraitOf(key);
    const std::string path = formationHistoryPath(formation.kind, key);
    // The file is looked for once, here; afterwards an empty string is all that drawSelection and
    // showHistory need to test.
    gView.history = fileExists(path) ? path : std::string();
    if (isTop()) {
        drawPicture();
        drawSelection();
    }
    return true;
}

int16_t orderOfBattleEvent(const xcEvent* event) { return reportPopupEvent(kReport, event); }
void orderOfBattleRedraw(xcElementList*) { reportPopupRedraw(kReport); }
void orderOfBattlePhase(int32_t phase) { reportPopupPhase(kReport, phase); }

} // namespace tavik::screens
