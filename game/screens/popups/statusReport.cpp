/*
 * Shows how both sides stand in victory points, with either the places that score for one side or
 * the enemy units it destroyed. openStatusReport works out the totals, the list of places and
 * which sides have destroyed units, and showStatusView then picks side and view and draws. Clicks,
 * list presses and map presses change the shared gState and end in drawView, which repaints the
 * whole view from it. Side, selected place and remembered views outlive the pop-up, until
 * resetStatusReport clears them. The kReport table connects these functions to the common report
 * pop-up handling.
 */
#include "game/screens/popups/statusReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/xDebug.h"
#include "engine/display/xDraw.h"
#include "engine/xEngineObjects.h"
#include "engine/xVornCalls.h"
#include "engine/display/xcBmap.h"
#include "engine/display/xcBmapList.h"
#include "engine/controls/xcScreen.h"
#include "game/model/rules/victoryPoints.h"
#include "game/screens/common/cursors.h"
#include "game/screens/map/view/engineSurface.h"
#include "game/screens/map/view/mapServices.h"
#include "game/screens/map/view/mapView.h"
#include "game/screens/common/messageBox.h"
#include "game/screens/map/view/miniMap.h"
#include "game/screens/map/view/reportCounters.h"
#include "game/screens/popups/reportPopup.h"
#include "game/screens/common/resourceIds.h"
#include "game/screens/map/panels/sidePanel.h"

namespace tavik::screens {

namespace {

using namespace statusControl;
using namespace statusLayout;

// Kept between openings: the totals, places and destroyed flags are renewed by each opening, while
// the side, the place and the remembered views carry over.
StatusReportState gState;

// The parts sheet: column heading, row cell, holder pictures, place marks and arrows.
constexpr int32_t kPartsBitmap = 42, kEmblemBitmap = 5, kFlagBitmap = 54;
constexpr int32_t kHeadingX = 312, kHeadingY = 336, kCellX = 383, kCellY = 120;
constexpr int32_t kHolderAlliedX = 387, kHolderAxisX = 453, kHolderY = 10, kHolderWidth = 33, kHolderHeight = 101;
constexpr int32_t kMarkAlliedX = 486, kMarkAxisX = 490, kMarkSelectedX = 494, kMarkSize = 4;
constexpr int32_t kArrowUpX = 0, kArrowDownX = 15, kArrowWidth = 15, kArrowHeight = 25;
constexpr uint8_t kInk = 16, kPaper = 26, kWhite = 15, kHighlight = 20, kPlate = 12, kLossRed = 17, kSupplyFace = 27;

// Index into the two-element arrays of gState; any value other than the Axis falls into slot 0.
int sideSlot(int side) { return side == sideAxis ? 1 : 0; }
int otherSide(int side) { return side == sideAxis ? sideAllied : sideAxis; }

const GameModel& model() { return gameModel(); }

void restoreBackdrop(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Source and target coordinates are the same, so the backdrop bitmap is laid out like the
    // pop-up and any part of it can be put back by its screen position.
    if (xcBmap* back = xFindBmap(ids::bitmapStatusBackdrop)) back->xBlitScr(x, y, w, h, x, y);
}

void setNumber(int32_t id, int value) {
    if (value == 0) xLabelSetText(id, "-");
    else xLabelPrintf(id, "%d", value);
}

std::string placeName(int city) {
    // A city of -1, meaning no selection, gives an empty name instead of reading outside the
    // table.
    if (city < 0 || city >= cityCount) return "";
    const char* name = model().cities[city].name;
    // The length is bounded by the field, so a name that fills it without a terminator is still
    // read correctly.
    return std::string(name, ::strnlen(name, sizeof model().cities[city].name));
}

// A text cut to the room it has.
std::string fitted(std::string text, int32_t font, int32_t room) {
    while (!text.empty() && xTextWidth(text.c_str(), font) > room) text.pop_back();
    return text;
}

void drawRightAligned(int32_t right, int32_t y, const char* text) {
    // The width is measured in the small font, so the caller has to set that font before calling,
    // or the right edges will not line up.
    xTextDraw(right - xTextWidth(text, ids::fontSmall), y, text);
}

int placeIndex(int city) {
    // A linear search; -1 is returned both for a city that is not listed and for no selection.
    const auto at = std::find(gState.places.begin(), gState.places.end(), city);
    return at == gState.places.end() ? -1 : static_cast<int>(at - gState.places.begin());
}

// ---- both sides' points -----------------------------------------------------------------------

int lossPointsOf(const sideTally& t) {
    // The loss points are spread over four consecutive words of the tally, which are added up
    // here.
    return t.word[tallyLossPoints] + t.word[tallyLossPoints + 1] + t.word[tallyLossPoints + 2] + t.word[tallyLossPoints + 3];
}

void drawTotals() {
    const sideTally& allied = gState.victory.tallyOf(sideAllied);
    const sideTally& axis = gState.victory.tallyOf(sideAxis);
    setNumber(alliedCity, allied.word[tallyCityPoints]);
    // Losses are crossed over: a tally holds the points of that side's own losses, and its enemy
    // scores them. The Allied line therefore reads the Axis tally, and the Axis line below the
    // Allied one.
    setNumber(alliedLosses, lossPointsOf(axis));
    setNumber(alliedTotal, allied.word[tallyCurrent]);
    setNumber(axisCity, axis.word[tallyCityPoints]);
    setNumber(axisLosses, lossPointsOf(allied));
    setNumber(axisTotal, axis.word[tallyCurrent]);
}

// The button of the view drawn is shown pressed; a units button of a side that has destroyed
// nothing is disabled.
void drawViewButtons() {
    struct Button {
        int32_t id;
        int side, view;
    };
    const Button buttons[] = {{alliedPlaces, sideAllied, statusViewPlaces},
                              {alliedUnits, sideAllied, statusViewUnits},
                              {axisPlaces, sideAxis, statusViewPlaces},
                              {axisUnits, sideAxis, statusViewUnits}};
    for (const Button& b : buttons) {
        int16_t state = 0;
        // Disabled is tested before pressed, so a side without destroyed units never shows its
        // units button as pressed.
        if (b.view == statusViewUnits && !gState.destroyed[sideSlot(b.side)]) state = 2;
        else if (b.side == gState.side && b.view == gState.view) state = 1;
        xControlSetState(b.id, state);
    }
    xControlSetState(close, 0);
}

// ---- units view -------------------------------------------------------------------------------

const char* columnHeading(int column, int losingSide) {
    // Chosen by the side that lost the units, not by the side that scores. The two lists differ
    // from the third column on: armour shares it with supply for Axis losses but has its own
    // fourth column for Allied losses.
    static const char* const axisLosses[statusColumns] = {"Mech.", "Foot", "Armour/Sup.", ""};
    static const char* const alliedLosses[statusColumns] = {"Mech.", "Foot", "Supply", "Armour"};
    return (losingSide == sideAxis ? axisLosses : alliedLosses)[column];
}

// The side shown's fourth column stays blank when its enemy has no unit of that group (the
// Axis has none); a loss there is always shown.
bool columnIsBlank(int column) { return column == 3 && gState.side == sideAllied && gState.columns.count(3) == 0; }

void drawSupplyCounter(int32_t x, int32_t y) {
    xFillRectScr(x, y, 24, 24, kSupplyFace);
    xRectScr(x, y, 24, 24, kInk);
    xTextSetStyle(ids::fontTiny, kInk, 0, 0, 0);
    xTextDrawCentred(x + 12, y + 7, "SUP");
}

void drawUnitCell(const DestroyedCell& cell, int32_t x, int32_t y) {
    // Slot 0 stands for a supply loss, which has no unit record; it gets a drawn counter and,
    // below, a single step.
    if (cell.slot != 0) drawReportCounter(cell.slot, x + 1, y + 1, false);
    else drawSupplyCounter(x + 1, y + 1);
    // The steps the loss took off, one pip each.
    const int steps = cell.slot != 0 ? unitLossSteps(model().unit(cell.slot)) : 1;
    // The pips are 4 pixels wide and 6 apart: two steps are drawn at 28 and 34 from the cell's
    // left edge.
    for (int k = 0; k < steps; ++k) xFillRectScr(x + 28 + 6 * k, y + 18, 4, 4, kLossRed);
    char value[16];
    std::snprintf(value, sizeof value, "%2d", cell.value);
    xTextSetStyle(ids::fontMedium, kInk, 0, 0, 0);
    xTextDrawCentred(x + 59, y + 2, value);
}

void drawUnitsView() {
    restoreBackdrop(viewX, viewY, viewWidth, viewHeight);
    // Collected again at each drawing, and before the loop, because columnIsBlank and the scroll
    // limit both read the result.
    gState.columns = destroyedUnitsOf(model(), gState.victory, otherSide(gState.side));
    const int longest = gState.columns.longest();
    // The columns scroll together, so the longest sets the limit. With 20 units in it and 12 rows
    // the highest top is 8; with 12 or fewer it is 0.
    gState.unitsTop = std::clamp(gState.unitsTop, 0, std::max(0, longest - rows));
    xcBmap* parts = xFindBmap(kPartsBitmap);
    for (int c = 0; c < statusColumns; ++c) {
        if (columnIsBlank(c)) continue;
        const int32_t x = columnX + columnStep * c;
        if (parts != nullptr) parts->xBlitScr(kHeadingX, kHeadingY, cellWidth, headingHeight, x, headingY);
        xTextSetStyle(ids::fontSmall, kPaper, 0, 0, 0);
        xTextDrawCentred(x + cellWidth / 2, headingY, columnHeading(c, otherSide(gState.side)));
        const auto& cells = gState.columns.cells[c];
        // Rows before the scroll position are skipped; the next twelve fill the column from the
        // bottom, and the rest wait for the scroll.
        for (int row = 0; row < rows; ++row) {
            // Row 0 is the bottom row, and each further row lies one cell height higher.
            const int32_t y = bottomRowY - cellHeight * row;
            if (parts != nullptr) parts->xBlitScr(kCellX, kCellY, cellWidth, cellHeight, x, y);
            const size_t k = static_cast<size_t>(gState.unitsTop + row);
            // A shorter column runs out first; its remaining cells keep their empty background.
            if (k < cells.size()) drawUnitCell(cells[k], x, y);
        }
        // An empty column shows its cells but no count and no points.
        if (cells.empty()) continue;
        char text[16];
        xTextSetStyle(ids::fontSmall, kPaper, 0, 0, 0);
        // Counts the whole column, including units scrolled out of sight, as do the points beside
        // it.
        std::snprintf(text, sizeof text, "%d", static_cast<int>(cells.size()));
        drawRightAligned(x + 24, totalsY, text);
        std::snprintf(text, sizeof text, "%d VP", gState.columns.total[c]);
        drawRightAligned(x + cellWidth - 2, totalsY, text);
    }
    // With 20 units and 12 rows, Down stays enabled until the top reaches 8. A column set that
    // fits disables both arrows.
    xControlSetState(down, gState.unitsTop + rows < longest ? 0 : 2);
    xControlSetState(up, gState.unitsTop > 0 ? 0 : 2);
}

// ---- places view ------------------------------------------------------------------------------

void keepSelectionInList() {
    // Scrolls the list by the least amount that brings the selected place into view. Without a
    // selection the position is merely kept within bounds.
    const int i = placeIndex(gState.place);
    const int n = static_cast<int>(gState.places.size());
    if (i >= 0) {
        if (i < gState.listTop) gState.listTop = i;
        // A selection below the window becomes its last row.
        if (i >= gState.listTop + listRows) gState.listTop = i - listRows + 1;
    }
    // Prevents blank rows at the end of a list longer than the window, and holds a shorter list at
    // the top.
    gState.listTop = std::clamp(gState.listTop, 0, std::max(0, n - listRows));
}

void drawPlaceList() {
    xBevelBoxScr(listX - 2, listTopY - 2, listWidth + 4, listRows * listRowHeight + 4, 10, 22);
    xFillRectScr(listX, listTopY, listWidth, listRows * listRowHeight, kPaper);
    xcBmap* flags = xFindBmap(kFlagBitmap);
    for (int r = 0; r < listRows; ++r) {
        const size_t i = static_cast<size_t>(gState.listTop + r);
        // Rows past the last place keep the plain paper drawn above.
        if (i >= gState.places.size()) break;
        const int city = gState.places[i];
        const int32_t y = listTopY + listRowHeight * r;
        if (city == gState.place) xFillRectScr(listX, y, listWidth, listRowHeight, kHighlight);
        if (flags != nullptr) flags->xBlitScr(placeHolder(model(), city) == sideAxis ? 37 : 13, 106, 11, 11, listX + 1, y);
        xTextSetStyle(ids::fontSmall, kInk, 0, 0, 0);
        // The name starts 15 pixels in, to the right of the flag, and is cut 2 pixels short of the
        // list's edge.
        xTextDraw(listX + 15, y - 1, fitted(placeName(city), ids::fontSmall, listWidth - 17).c_str());
    }
}

// The small map with a mark per listed place, the selected one last with its arrow: below the
// mark pointing up in the upper half, above it pointing down in the lower half, leaning
// inwards from the side the place lies on.
void drawSmallMap() {
    // One strip covers both the holder's picture and the map, so a picture from the previous
    // selection cannot remain when the new place has no holder.
    restoreBackdrop(holderX, mapY, mapX + mapWidth - holderX, mapHeight);
    const PixelSurface work = engineBitmapSurface(ids::bitmapStatusWork);
    const PixelSurface parts = engineBitmapSurface(kPartsBitmap);
    // Without a work bitmap large enough for the map, the area stays bare backdrop.
    if (!work.holds(0, 0, mapWidth, mapHeight)) return;
    fillRect(work, 0, 0, mapWidth, mapHeight, 10);
    programMinimap().blitMinimap(model(), work, 0, 0, mapScreenView().display().flags[5]);
    const GameModel& m = model();
    // Stays at -1 when the selected place is not in the list, and then neither its mark nor an
    // arrow is drawn.
    HexCoord selected{-1, -1};
    for (int city : gState.places) {
        const cityRecord& c = m.cities[city];
        const HexCoord p = minimapPixelOf(c.hexX, c.hexY);
        if (city == gState.place) {
            selected = p;
            // Put off until the loop is over, so that no neighbouring mark can cover the selected
            // one.
            continue;
        }
        const int32_t from = placeHolder(m, city) == sideAxis ? kMarkAxisX : kMarkAlliedX;
        // The mark is 4 x 4 and starts one pixel up and left of the place, so it lies around the
        // place's pixel.
        copyRect(parts, from, 0, kMarkSize, kMarkSize, work, p.col - 1, p.row - 1, CopyMode::opaque);
    }
    if (selected.col >= 0) {
        copyRect(parts, kMarkSelectedX, 0, kMarkSize, kMarkSize, work, selected.col - 1, selected.row - 1, CopyMode::opaque);
        const bool upper = selected.row < mapHeight / 2, left = selected.col < mapWidth / 2;
        // In the left half the arrow spans from 3 pixels left of the place to 11 right of it, and
        // in the right half the reverse, so it leans towards the middle of the map.
        const int32_t ax = selected.col + (left ? -3 : -kArrowWidth + 4);
        // For a place at row 20 the mark covers rows 19 to 22 and an arrow below it starts at 24.
        // An arrow above ends 4 rows over the place, which also leaves the mark uncovered.
        const int32_t ay = upper ? selected.row + 4 : selected.row - kArrowHeight - 3;
        copyRect(parts, upper ? kArrowUpX : kArrowDownX, 0, kArrowWidth, kArrowHeight, work, ax, ay, CopyMode::keyed);
    }
    // The finished map goes to the screen in one blit, so the marks are never seen being added.
    if (xcBmap* b = xFindBmap(ids::bitmapStatusWork)) b->xBlitScr(0, 0, mapWidth, mapHeight, mapX, mapY);
    const int holder = placeHolder(m, gState.place);
    if (xcBmap* p = xFindBmap(kPartsBitmap); p != nullptr && holder != 0)
        p->xBlitScr(holder == sideAxis ? kHolderAxisX : kHolderAlliedX, kHolderY, kHolderWidth, kHolderHeight, holderX, holderY);
}

void drawPlaceDetail() {
    const GameModel& m = model();
    const int city = gState.place;
    const int holder = placeHolder(m, city);
    xBevelBoxScr(plateX, plateY, plateWidth, plateHeight, 22, 10);
    xFillRectScr(plateX + 1, plateY + 1, plateWidth - 2, plateHeight - 2, kPlate);
    if (city < 0) {
        // The label ids from turnsHeld to the third window are consecutive, which this loop
        // depends on. They are emptied so that no figures of an earlier selection remain.
        for (int32_t id = turnsHeld; id <= firstWindow + 2; ++id) xLabelSetText(id, "");
        return;
    }
    if (xcBmap* emblems = xFindBmap(kEmblemBitmap); emblems != nullptr && holder != 0)
        emblems->xTransScr(holder == sideAxis ? 0 : 70, 98, 35, 43, plateX + 3, plateY + 2);
    xTextSetStyle(ids::fontHeading, kWhite, 0, 0, 0);
    xTextDraw(plateX + 44, plateY + 12, fitted(placeName(city), ids::fontHeading, plateWidth - 48).c_str());
    // Turns and points are those of the side whose view is shown, which need not be the holder:
    // the same place can read differently under the two places buttons.
    xLabelPrintf(turnsHeld, "Turns held [ %d ]", placeTurnsHeld(m, city, gState.side));
    xLabelPrintf(pointsGained, "Points gained [ %d ]", placePointsGained(m, city, gState.side));
    for (int w = 0; w < 3; ++w) xLabelSetText(firstWindow + w, placeWindowText(m.victory.cities[city], gState.side, w).c_str());
}

void drawPlacesView() {
    restoreBackdrop(viewX, viewY, viewWidth, viewHeight);
    // The first drawing without a selection settles on the first place. It has to happen before
    // the list, map and detail are drawn, since each of them reads gState.place.
    if (gState.place < 0 && !gState.places.empty()) gState.place = gState.places.front();
    keepSelectionInList();
    drawPlaceList();
    drawSmallMap();
    drawPlaceDetail();
    const int i = placeIndex(gState.place);
    const int n = static_cast<int>(gState.places.size());
    xControlSetState(up, i > 0 || gState.listTop > 0 ? 0 : 2);
    // Down follows the selection and not the scroll position: it is disabled on the last place and
    // when nothing is selected.
    xControlSetState(down, i >= 0 && i + 1 < n ? 0 : 2);
}

// ---- the view ---------------------------------------------------------------------------------

void drawView() {
    // A redraw that arrives while the pop-up is opening finds no view chosen and draws nothing;
    // showStatusView makes the first real drawing.
    if (!statusReportIsOpen() || gState.view == statusViewNone) return;
    const bool units = gState.view == statusViewUnits;
    const bool allied = gState.side == sideAllied;
    // The view area is drawn afresh over the backdrop, which takes the labels' texts with it:
    // they are emptied first so that they are drawn again. An emptied label puts the backdrop
    // back where its text was when it is drawn, so that happens now, before the view is drawn
    // over it, and not at the end, where it would cut dark holes into the units' cells.
    for (int32_t id = turnsHeld; id <= caption; ++id) xLabelSetText(id, "");
    if (units) {
        // The map and the list belong to the places view, so their controls are hidden before the
        // units are drawn over the same area.
        xControlHide(smallMap);
        xControlHide(list);
    }
    xScreenStack->xDrawDirty();
    if (units) {
        xLabelSetText(caption, allied ? "Axis units destroyed by the Allies" : "Allied units destroyed by the Axis");
        drawUnitsView();
    } else {
        // Brings back the two controls that a units view hides.
        xControlSetState(smallMap, 0);
        xControlSetState(list, 0);
        xLabelSetText(caption, allied ? "Places held, Allied scoring" : "Places held, Axis scoring");
        drawPlacesView();
    }
    drawTotals();
    drawViewButtons();
    // The captions, figures and totals were set as label texts above; this second pass draws them
    // over the finished view.
    xScreenStack->xDrawDirty();
}

void stepUnits(int delta) {
    // Uses the columns of the last drawing, that is, those on the screen. At either end the
    // clamped value is unchanged and no redraw follows.
    const int top = std::clamp(gState.unitsTop + delta, 0, std::max(0, gState.columns.longest() - rows));
    if (top == gState.unitsTop) return;
    gState.unitsTop = top;
    drawView();
}

void stepPlace(int delta) {
    // The list does not wrap: a step beyond the first or last place is ignored.
    const int i = placeIndex(gState.place) + delta;
    if (i < 0 || i >= static_cast<int>(gState.places.size())) return;
    selectStatusPlace(gState.places[static_cast<size_t>(i)]);
}

// A press on the list picks the row under the pointer; the first row is at the top.
void pressList(int32_t x, int32_t y) {
    const int32_t height = listRows * listRowHeight;
    // The coordinates are relative to the list control. Presses outside it are dropped before the
    // division, so the row is within the window.
    if (x < 0 || x >= listWidth || y < 0 || y >= height) return;
    const int row = y / listRowHeight;
    const size_t i = static_cast<size_t>(gState.listTop + row);
    // A press on the blank part below the last place keeps the selection.
    if (i >= gState.places.size()) return;
    selectStatusPlace(gState.places[i]);
}

// A press on the small map picks the nearest listed place near the hex under the pointer.
void pressSmallMap(int32_t x, int32_t y) {
    if (x < 0 || x >= mapWidth || y < 0 || y >= mapHeight) return;
    const int col = x / 2;
    // A hex takes 2 x 2 pixels, with even columns one pixel lower. At y 10, x 7 is column 3, row
    // 5, while x 8 is column 4, row 4.
    const int row = std::max(0, y - ((col & 1) == 0 ? 1 : 0)) / 2;
    const int city = nearestPlace(model(), gState.places, col, row);
    // A negative answer means that no listed place is near enough, and the selection stays.
    if (city >= 0) selectStatusPlace(city);
}

void onPicture(const xcEvent& event) {
    // A press acts once, at the start of the drag, and is ignored in the units view, which has no
    // list or map.
    if (event.kind != xk_EVENT_DRAG_START || gState.view != statusViewPlaces) return;
    // The right button, Ctrl or Shift asks for help instead.
    if (event.flags != 0) {
        showControlHelp(&event);
        return;
    }
    if (event.code == list) pressList(event.x2, event.y2);
    if (event.code == smallMap) pressSmallMap(event.x2, event.y2);
}

// Used on closing and unloading. Clearing the view stops drawView from drawing and makes the next
// showStatusView draw, even for the same side and view.
void forgetView() { gState.view = statusViewNone; }

void onClick(int32_t id) {
    switch (id) {
    case alliedPlaces: showStatusView(sideAllied, statusViewPlaces); break;
    case alliedUnits: showStatusView(sideAllied, statusViewUnits); break;
    case axisPlaces: showStatusView(sideAxis, statusViewPlaces); break;
    case axisUnits: showStatusView(sideAxis, statusViewUnits); break;
    case down:
        // The arrows scroll the columns in the units view but move the selection in the places
        // view, where the list follows it.
        if (gState.view == statusViewUnits) stepUnits(1);
        else stepPlace(1);
        break;
    case up:
        if (gState.view == statusViewUnits) stepUnits(-1);
        else stepPlace(-1);
        break;
    default: break;
    }
}

// The callbacks the common pop-up code works with; the three functions at the end of the file pass
// this table on with each event, redraw and phase.
constexpr ReportPopup kReport{.popup = ids::popupStatusReport, .closeControl = close, .drawAll = drawView, .onClose = forgetView,
                              .onUnloading = forgetView, .onClick = onClick, .onDragStart = onPicture};

} // namespace

const StatusReportState& statusReportState() { return gState; }

// Also forgets the selected place and both remembered views, so the next opening starts from the
// defaults.
void resetStatusReport() { gState = StatusReportState{}; }

bool statusReportIsOpen() {
    // Counts as open only while it is the current screen; covered by another pop-up it answers
    // false, and drawing is skipped.
    return xScreenStack != nullptr && xScreenStack->xCurrentScreenId() == ids::streamOfPopup(ids::popupStatusReport);
}

void openStatusReport() {
    if (xScreenStack == nullptr || statusReportIsOpen()) return;
    const GameModel& m = model();
    // The totals as they stand, worked out on a copy: the report changes nothing in the game.
    gState.victory = m.victory;
    // Must precede the search for destroyed units below, which reads the totals computed here.
    computeVictoryTotalsInto(m, gState.victory);
    gState.places = statusPlaces(m);
    // A selection from an earlier opening is kept if the place is still listed; otherwise the
    // places view will choose the first one.
    if (placeIndex(gState.place) < 0) gState.place = -1;
    for (int side : {static_cast<int>(sideAllied), static_cast<int>(sideAxis)})
        gState.destroyed[sideSlot(side)] = sideHasDestroyedUnits(m, gState.victory, side);
    // When no valid side has been shown yet, the report starts with the Axis.
    if (gState.side != sideAllied && gState.side != sideAxis) gState.side = sideAxis;
    // Set before opening, so that redraws during the opening draw nothing and showStatusView at
    // the end does not take the view for one already on the screen.
    gState.view = statusViewNone;
    if (xScreenStack->xOpenPopup(ids::popupStatusReport, statusReportEvent, statusReportRedraw, setPointerForControls,
                                 statusReportPhase, nullptr) != 0) {
        xDebugPrintf(0, "status report: the pop-up did not open\n");
        return;
    }
    // The view is remembered by the side to move, while the side shown is common to both. The
    // reference lets the correction below be stored.
    int& remembered = gState.remembered[sideSlot(m.state.sideToMove)];
    if (remembered == statusViewUnits && !gState.destroyed[sideSlot(m.state.sideToMove)]) remembered = statusViewPlaces;
    // The side last shown keeps its place; a units view it has nothing for becomes its places.
    const int view = remembered == statusViewUnits && gState.destroyed[sideSlot(gState.side)] ? statusViewUnits : statusViewPlaces;
    showStatusView(gState.side, view);
}

bool showStatusView(int side, int view) {
    if (!statusReportIsOpen() || (side != sideAllied && side != sideAxis)) return false;
    if (view != statusViewUnits && view != statusViewPlaces) return false;
    if (view == statusViewUnits && !gState.destroyed[sideSlot(side)]) return false;
    // The view is already on the screen: this counts as success, without drawing it again or
    // losing the scroll position.
    if (side == gState.side && view == gState.view) return true;
    gState.side = side;
    gState.view = view;
    // Stored under the side to move, not under the side whose view is shown, to match what
    // openStatusReport reads.
    gState.remembered[sideSlot(model().state.sideToMove)] = view;
    // The other side's columns may be shorter, so a new view starts from the first row.
    gState.unitsTop = 0;
    drawView();
    return true;
}

bool selectStatusPlace(int city) {
    // False means that nothing changed: the place is already selected or is not in the list.
    if (city == gState.place || placeIndex(city) < 0) return false;
    gState.place = city;
    keepSelectionInList();
    // The selection is stored even if the pop-up is closed or shows units, and appears with the
    // next places view.
    if (statusReportIsOpen() && gState.view == statusViewPlaces) drawView();
    return true;
}

int16_t statusReportEvent(const xcEvent* event) { return reportPopupEvent(kReport, event); }
void statusReportRedraw(xcElementList*) { reportPopupRedraw(kReport); }
void statusReportPhase(int32_t phase) { reportPopupPhase(kReport, phase); }

} // namespace tavik::screens
